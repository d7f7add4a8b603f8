// The group that may write a real file, as the mode and this account's
// groups tell it.

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "teachers_group.h"
#include "temp_work_dir.h"

namespace nivara::check {
namespace {

using nivara::testing::TempWorkDir;

TEST(OwnWritersGroup, ByModeAndMembership) {
    TempWorkDir dir;
    const std::string file = dir / "order0.ini";
    TempWorkDir::WriteBytes(file, "off\r\n");
    const struct group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    const struct {
        mode_t mode;
        std::string group;
    } cases[] = {
        {0664, own->gr_name},  // owner and group write: the group this account is in
        {0666, ""},            // everyone writes
        {0644, ""},            // the group may not write
        {0646, ""},            // everyone but the group
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(OwnWritersGroup(file), c.group) << std::oct << c.mode;
    }
    EXPECT_EQ(OwnWritersGroup(dir / "missing"), "");
    // A group this account is not in, which only root can give a file.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        ASSERT_EQ(::chown(file.c_str(), 0, 65534), 0);
        EXPECT_EQ(OwnWritersGroup(file), "");
    }
}

}  // namespace
}  // namespace nivara::check
