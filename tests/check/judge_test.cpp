// The rights and the programs, judged by role from what the system said.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "processes_judge.h"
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

// The console refuses a link at an order file whatever the rights say; the
// room's reading names it, so the rights do not blame the account for it.
TEST(JudgeRights, ALinkAtAnOrderFileIsNoMissingRight) {
    RoomRights rights = Room(false, true, true, false);
    rights.orderFiles[3].mayWrite = false;
    rights.orderFiles[3].link = true;
    const Findings findings = JudgeRights(rights, Role::kTeacher, Language::kEnglish);
    EXPECT_EQ(StatusesOf(findings), std::vector<Status>{Status::kOk});
    rights.orderFiles[3].link = false;
    EXPECT_EQ(StatusesOf(JudgeRights(rights, Role::kTeacher, Language::kEnglish)), std::vector<Status>{Status::kFail});
}

// data and the folder reached through a link an administrator made: the
// rights are those of what the link leads to, and the link is named.
TEST(JudgeRights, ThroughALinkAtDataOrTheFolder) {
    RoomRights rights = Room(false, true, false, true);
    rights.data.link = true;
    rights.data.linkTarget = "/srv/open";
    rights.folder.link = true;
    rights.folder.linkTarget = "/srv/nivara-2027";
    rights.folderNamed = "/srv/nivara";
    std::vector<std::pair<Status, std::string>> found;
    for (const Finding& finding : JudgeRights(rights, Role::kSeat, Language::kEnglish)) {
        found.emplace_back(finding.status, finding.found);
    }
    const std::vector<std::pair<Status, std::string>> expected = {
        {Status::kOk, "/srv/nivara is a symbolic link to /srv/nivara-2027: its rights are judged there"},
        {Status::kOk, "data is a symbolic link to /srv/open: its rights are judged there"},
        {Status::kFail, "this account (student01) may write data"},
    };
    EXPECT_EQ(found, expected);
}

TEST(JudgeRunningPrograms, ByFolderAndRole) {
    const std::string folder = "/srv/nivara";
    const ProgramProcess here{"NivaraSeat", 41, "student01", folder};
    const ProgramProcess elsewhere{"NivaraSeat", 42, "student01", std::string("/home/student01")};
    const ProgramProcess hidden{"NivaraSeat", 43, "student02", std::nullopt};
    const ProgramProcess desk{"NivaraDesk", 44, "teacher", folder};
    const struct {
        const char* name;
        ProcessList running;
        Role role;
        std::vector<Status> statuses;
    } cases[] = {
        {"seat_here", {{here}}, Role::kSeat, {Status::kOk}},
        {"seat_elsewhere", {{here, elsewhere}}, Role::kSeat, {Status::kOk, Status::kFail}},
        {"seat_hidden", {{hidden}}, Role::kSeat, {Status::kWarn}},
        {"no_seat", {}, Role::kSeat, {Status::kWarn}},
        {"no_seat_on_the_teachers_machine", {{desk}}, Role::kTeacher, {Status::kOk}},
        {"console_elsewhere",
         {{{"NivaraDesk", 45, "teacher", std::string("/home/teacher")}}},
         Role::kTeacher,
         {Status::kFail}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusesOf(JudgeRunningPrograms(folder, c.running, c.role, Language::kEnglish)), c.statuses)
            << c.name;
    }
    const Findings elsewhereFound = JudgeRunningPrograms(folder, {{elsewhere}}, Role::kSeat, Language::kEnglish);
    EXPECT_EQ(elsewhereFound.front().found,
              "NivaraSeat (pid 42, account student01) runs in /home/student01, not in /srv/nivara");
}

// What cannot be seen is said so: never "no NivaraSeat runs" where other
// accounts' processes are hidden, each reason a working folder is not
// named told apart, and many seats of one other folder one finding.
TEST(JudgeRunningPrograms, SaysWhatItCannotSee) {
    const std::string folder = "/srv/nivara";
    const auto seat = [](long pid, const std::string& account, std::optional<std::string> workDir,
                         WorkDirUnseen unseen = WorkDirUnseen::kHidden) {
        return ProgramProcess{"NivaraSeat", pid, account, std::move(workDir), unseen};
    };
    ProcessList hidepid;
    hidepid.othersHiddenBy = "hidepid=invisible on /proc";
    ProcessList unnamed;
    unnamed.unnamed = 3;
    ProcessList ended{{seat(51, "student01", std::nullopt, WorkDirUnseen::kEnded)}};
    ProcessList tooLong{{seat(52, "student01", std::nullopt, WorkDirUnseen::kTooLong)}};
    ProcessList stray{{seat(61, "student01", "/tmp/x"), seat(62, "student02", "/tmp/x"),
                       seat(63, "student02", "/tmp/x"), seat(64, "student03", "/tmp/y")}};
    const struct {
        const char* name;
        ProcessList running;
        std::vector<std::pair<Status, std::string>> findings;
    } cases[] = {
        {"hidepid",
         hidepid,
         {{Status::kWarn,
           "whether a NivaraSeat runs on this machine cannot be told: other accounts' processes are hidden from this "
           "one (hidepid=invisible on /proc)"}}},
        {"names_refused",
         unnamed,
         {{Status::kWarn,
           "whether a NivaraSeat runs on this machine cannot be told: other accounts' processes are hidden from this "
           "one (3 processes whose name is hidden)"}}},
        {"ended_while_looked_at",
         ended,
         {{Status::kWarn, "NivaraSeat (pid 51, account student01) ended while the check looked at it"},
          {Status::kWarn, "no NivaraSeat runs on this machine"}}},
        {"folder_too_long",
         tooLong,
         {{Status::kWarn, "NivaraSeat (pid 52, account student01) runs in a folder too long for the system to name"}}},
        {"many_in_one_other_folder",
         stray,
         {{Status::kFail,
           "3 NivaraSeat processes (pids 61, 62, 63; accounts student01, student02) run in /tmp/x, not in "
           "/srv/nivara"},
          {Status::kFail, "NivaraSeat (pid 64, account student03) runs in /tmp/y, not in /srv/nivara"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<Status, std::string>> found;
        for (const Finding& finding : JudgeRunningPrograms(folder, c.running, Role::kSeat, Language::kEnglish)) {
            found.emplace_back(finding.status, finding.found);
        }
        EXPECT_EQ(found, c.findings) << c.name;
    }
}

TEST(JudgePrograms, TheStartEntryByFolderAndRole) {
    const std::string folder = "/srv/nivara";
    const StartEntry entry{"/etc/xdg/autostart/nivara-seat.desktop", folder};
    const StartEntry otherEntry{"/etc/xdg/autostart/nivara-seat.desktop", std::string("/mnt/room")};
    const StartEntry noPath{"/etc/xdg/autostart/nivara-seat.desktop", std::nullopt};
    const struct {
        const char* name;
        std::optional<StartEntry> entry;
        Role role;
        std::vector<Status> statuses;
    } cases[] = {
        {"entry_here", entry, Role::kSeat, {Status::kOk}},
        {"no_entry_on_the_teachers_machine", std::nullopt, Role::kTeacher, {}},
        {"entry_elsewhere", otherEntry, Role::kSeat, {Status::kWarn}},
        {"entry_without_path", noPath, Role::kSeat, {Status::kWarn}},
        {"no_entry_on_a_seat", std::nullopt, Role::kSeat, {Status::kWarn}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusesOf(JudgePrograms(folder, c.entry, c.role, Language::kEnglish)), c.statuses) << c.name;
    }
}

}  // namespace
}  // namespace nivara::check
