#pragma once

// A fresh work folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <filesystem>
#include <string>

namespace nivara::testing {

class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Creates the data folder and writes `bytes` into order N for every N in [first, last].
    void WriteOrders(int first, int last, const std::string& bytes) const;
    void MakeDataFolder() const;

    static void WriteBytes(const std::string& path, const std::string& bytes);
    static std::string ReadBytes(const std::string& path);

private:
    std::string path_;
};

}  // namespace nivara::testing
