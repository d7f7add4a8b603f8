// A room a group of teachers may write: judged as set up on purpose when
// the teacher is in the group, as a stranger's right otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rights.h"

namespace nivara::check {
namespace {

// The 21 order files and data: written by the owner and `group`, or by everyone.
RoomRights GroupRoom(const std::string& teachersGroup, bool everyoneWrites) {
    RoomRights rights;
    rights.account = "teacher2";
    rights.folder = {"/srv/nivara", true, false, false};
    rights.data = {"/srv/nivara/data", true, true, true, false, teachersGroup};
    for (int n = 0; n <= 20; ++n) {
        rights.orderFiles.push_back(
            {"/srv/nivara/data/order" + std::to_string(n) + ".ini", true, true, true, false, teachersGroup});
    }
    if (everyoneWrites) {
        rights.orderFiles[4].teachersGroup.clear();
    }
    return rights;
}

TEST(JudgeRights, AGroupOfTeachers) {
    const struct {
        const char* name;
        RoomRights rights;
        Role role;
        std::vector<Status> statuses;
        std::string lastFound;
    } cases[] = {
        {"teacher_in_the_group",
         GroupRoom("teachers", false),
         Role::kTeacher,
         {Status::kOk, Status::kOk},
         "the group teachers, which this account is in, may write data, all 21 order files too"},
        {"teacher_outside_the_group",
         GroupRoom("", false),
         Role::kTeacher,
         {Status::kOk, Status::kWarn},
         "the group or everyone may write data, all 21 order files"},
        {"one_file_everyone_writes",
         GroupRoom("teachers", true),
         Role::kTeacher,
         {Status::kOk, Status::kOk, Status::kWarn},
         "the group or everyone may write data/order4.ini"},
    };
    for (const auto& c : cases) {
        Findings findings = JudgeRights(c.rights, c.role, Language::kEnglish);
        std::vector<Status> statuses;
        for (const Finding& finding : findings) {
            statuses.push_back(finding.status);
        }
        EXPECT_EQ(statuses, c.statuses) << c.name;
        ASSERT_FALSE(findings.empty()) << c.name;
        EXPECT_EQ(findings.back().found, c.lastFound) << c.name;
    }
}

}  // namespace
}  // namespace nivara::check
