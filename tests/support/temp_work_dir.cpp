#include "temp_work_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "order_file.h"

namespace nivara::testing {

TempWorkDir::TempWorkDir() {
    const std::string base = (std::filesystem::temp_directory_path() / "nivara-test-XXXXXX").string();
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = name.data();
    ::chmod(path_.c_str(), 0755);  // a dropped-privilege child must be able to look inside
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempWorkDir::MakeDataFolder() const { std::filesystem::create_directories(*this / "data"); }

void TempWorkDir::WriteOrders(int first, int last, const std::string& bytes) const {
    MakeDataFolder();
    for (int n = first; n <= last; ++n) {
        WriteBytes(exchange::OrderPathFor(path_, n), bytes);
    }
}

void TempWorkDir::WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string TempWorkDir::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nivara::testing
