// The rights and the programs, judged by role from what the system said.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "rights.h"

namespace nivara::check {
namespace {

// Feeds hand-built facts and a role to JudgeRights and JudgePrograms and compares what comes back
// with tables of expected findings. Room() fills in the rights of a whole room, while the program
// test writes its processes and start entries itself. StatusesOf() keeps only the statuses, in the
// order of the findings, so a missing, extra or swapped finding fails a case just as a wrong
// status does. Wording is compared only for a first finding, and in English.
std::vector<Status> StatusesOf(const Findings& findings) {
    std::vector<Status> statuses;
    for (const Finding& finding : findings) {
        statuses.push_back(finding.status);
    }
    return statuses;
}

// A room of 21 order files; `mayWrite` and `othersMayWrite` for every path of it.
RoomRights Room(bool folderWritable, bool dataWritable, bool filesWritable, bool othersWrite, bool root = false) {
    RoomRights rights;
    // The last flag stays false whatever othersWrite says, so in these tests write access for
    // others comes from data and the order files alone.
    rights.folder = {"/srv/nivara", true, folderWritable, false};
    rights.data = {"/srv/nivara/data", true, dataWritable, othersWrite};
    // Both ends count: order0.ini to order20.ini make the 21 files that the expected texts name as
    // "all 21 order files".
    for (int n = 0; n <= 20; ++n) {
        rights.orderFiles.push_back(
            {"/srv/nivara/data/order" + std::to_string(n) + ".ini", true, filesWritable, othersWrite});
    }
    rights.administrator = root;
    rights.account = root ? "root" : "student01";
    return rights;
}

TEST(JudgeRights, ByRole) {
    // Writing is judged in opposite ways: a seat that may write data fails, a teacher who may not
    // write it fails. Root on a seat gets only a warning for its own access, but others' write
    // access adds a FAIL there and a mere warning for a teacher. In seat_writes_everything the
    // account itself may write all of it, and the single FAIL covers others' access too.
    const struct {
        const char* name;
        RoomRights rights;
        Role role;
        std::vector<Status> statuses;
        std::string firstFound;
    } cases[] = {
        {"seat_reads_only",
         Room(false, false, false, false),
         Role::kSeat,
         {Status::kOk},
         "this account (student01) may write neither the folder, data nor an order file"},
        {"seat_writes_data",
         Room(false, true, false, false),
         Role::kSeat,
         {Status::kFail},
         "this account (student01) may write data"},
        {"seat_writes_the_folder",
         Room(true, false, false, false),
         Role::kSeat,
         {Status::kFail},
         "this account (student01) may write /srv/nivara"},
        {"seat_writes_everything",
         Room(true, true, true, true),
         Role::kSeat,
         {Status::kFail},
         "this account (student01) may write /srv/nivara, data, all 21 order files"},
        {"seat_as_root",
         Room(true, true, true, false, true),
         Role::kSeat,
         {Status::kWarn},
         "run as root, who may write everything"},
        {"seat_as_root_others_write",
         Room(true, true, true, true, true),
         Role::kSeat,
         {Status::kWarn, Status::kFail},
         "run as root, who may write everything"},
        {"teacher_writes",
         Room(false, true, true, false),
         Role::kTeacher,
         {Status::kOk},
         "this account (student01) may create and write the order files"},
        {"teacher_cannot_write_data",
         Room(true, false, true, false),
         Role::kTeacher,
         {Status::kFail},
         "this account (student01) cannot write data"},
        {"teacher_cannot_write_files",
         Room(false, true, false, false),
         Role::kTeacher,
         {Status::kFail},
         "this account (student01) cannot write all 21 order files"},
        {"teacher_others_write",
         Room(false, true, true, true),
         Role::kTeacher,
         {Status::kOk, Status::kWarn},
         "this account (student01) may create and write the order files"},
    };
    for (const auto& c : cases) {
        const Findings findings = JudgeRights(c.rights, c.role, Language::kEnglish);
        EXPECT_EQ(StatusesOf(findings), c.statuses) << c.name;
        // front() of an empty list is undefined, so this has to stop the test before the next
        // line.
        ASSERT_FALSE(findings.empty()) << c.name;
        EXPECT_EQ(findings.front().found, c.firstFound) << c.name;
    }
}

TEST(JudgeRights, TheTeacherCreatesTheMissingDataFolderInTheFolder) {
    // Data is not writable here and stays so; the OK below can come only from the writable folder,
    // once data is marked as missing.
    RoomRights rights = Room(true, false, false, false);
    rights.data.exists = false;
    // A data folder that does not exist can hold no order files.
    rights.orderFiles.clear();
    EXPECT_EQ(StatusesOf(JudgeRights(rights, Role::kTeacher, Language::kEnglish)), std::vector<Status>{Status::kOk});
    // The one change from the OK above: without write access to the folder, data cannot be
    // created, and the same room fails.
    rights.folder.mayWrite = false;
    EXPECT_EQ(StatusesOf(JudgeRights(rights, Role::kTeacher, Language::kEnglish)), std::vector<Status>{Status::kFail});
}

TEST(JudgePrograms, ByFolderAndRole) {
    const std::string folder = "/srv/nivara";
    const ProgramProcess here{"NivaraSeat", 41, "student01", folder};
    const ProgramProcess elsewhere{"NivaraSeat", 42, "student01", std::string("/home/student01")};
    // No folder is known for this process, which is neither the right place nor a wrong one:
    // seat_hidden expects a warning, not a FAIL.
    const ProgramProcess hidden{"NivaraSeat", 43, "student02", std::nullopt};
    const ProgramProcess desk{"NivaraDesk", 44, "teacher", folder};
    const StartEntry entry{"/etc/xdg/autostart/nivara-seat.desktop", folder};
    const StartEntry otherEntry{"/etc/xdg/autostart/nivara-seat.desktop", std::string("/mnt/room")};
    const StartEntry noPath{"/etc/xdg/autostart/nivara-seat.desktop", std::nullopt};
    const struct {
        const char* name;
        std::vector<ProgramProcess> running;
        // Without a value there is no start entry at all, unlike noPath, an entry that names no
        // folder. On a seat both give a warning; the teacher cases have no finding for it.
        std::optional<StartEntry> entry;
        Role role;
        std::vector<Status> statuses;
    } cases[] = {
        {"seat_here", {here}, entry, Role::kSeat, {Status::kOk, Status::kOk}},
        {"seat_elsewhere", {here, elsewhere}, entry, Role::kSeat, {Status::kOk, Status::kFail, Status::kOk}},
        {"seat_hidden", {hidden}, entry, Role::kSeat, {Status::kWarn, Status::kOk}},
        {"no_seat", {}, entry, Role::kSeat, {Status::kWarn, Status::kOk}},
        {"no_seat_on_the_teachers_machine", {desk}, std::nullopt, Role::kTeacher, {Status::kOk}},
        {"console_elsewhere",
         {{"NivaraDesk", 45, "teacher", std::string("/home/teacher")}},
         std::nullopt,
         Role::kTeacher,
         {Status::kFail}},
        {"entry_elsewhere", {here}, otherEntry, Role::kSeat, {Status::kOk, Status::kWarn}},
        {"entry_without_path", {here}, noPath, Role::kSeat, {Status::kOk, Status::kWarn}},
        {"no_entry_on_a_seat", {here}, std::nullopt, Role::kSeat, {Status::kOk, Status::kWarn}},
    };
    // Findings for the processes come first, in the order of `running`, then the one for the start
    // entry: {here, elsewhere} with a good entry gives OK, FAIL, OK. With nothing running, a seat
    // still gets a warning in the processes' place.
    for (const auto& c : cases) {
        EXPECT_EQ(StatusesOf(JudgePrograms(folder, c.running, c.entry, c.role, Language::kEnglish)), c.statuses)
            << c.name;
    }
    // Only the stray process is passed, so that its finding is the first one.
    const Findings elsewhereFound = JudgePrograms(folder, {elsewhere}, entry, Role::kSeat, Language::kEnglish);
    EXPECT_EQ(elsewhereFound.front().found,
              "NivaraSeat (pid 42, account student01) runs in /home/student01, not in /srv/nivara");
}

}  // namespace
}  // namespace nivara::check
