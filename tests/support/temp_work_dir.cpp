/*
 * Creates a uniquely named work folder, fills it with order files and removes it again in the
 * destructor. The writing helpers work on exact bytes and throw on failure, so a broken setup
 * stops a test instead of misleading it.
 */
#include "temp_work_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "order_file.h"
#include "platform_support.h"

namespace nivara::testing {

TempWorkDir::TempWorkDir() {
    std::random_device random;
    // create_directory returns false when the name is already taken, which leads to another draw;
    // other errors throw at once.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = TemporaryFolder() / ("nivara-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // A child running as another user must be able to look inside.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, so the owner's are restored before the
    // removal. Errors go into ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// An existing folder is no error here, so WriteOrders can call this each time.
void TempWorkDir::MakeDataFolder() const { std::filesystem::create_directories(*this / "data"); }

void TempWorkDir::WriteOrders(int first, int last, const std::string& bytes) const {
    MakeDataFolder();
    // Both ends are included: 0 and 20 give 21 files.
    for (int n = first; n <= last; ++n) {
        WriteBytes(exchange::OrderPathFor(path_, n), bytes);
    }
}

void TempWorkDir::WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps "\r\n" as two bytes; text mode on Windows would add another CR.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing brings out write errors here, where they can be thrown; the stream's destructor
    // would swallow them. A failed open is caught here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string TempWorkDir::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened throws, while an empty one gives an empty string.
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nivara::testing
