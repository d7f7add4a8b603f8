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

// Makes `folder` the process's current directory, where the programs find
// their work folder, for as long as the object lives; the previous one comes
// back after. Declared after the TempWorkDir it enters, so it leaves first.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectoryScope() { std::filesystem::current_path(previous_); }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace nivara::testing
