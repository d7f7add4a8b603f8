// The room's summary in words, from the 21 files as the reading found them.

#include "room.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nivara::check {
namespace {

// One state per file: a word or line read, or a kind that was not read.
struct Entry {
    // Only kRegular goes with a line here; the cases pair every other kind with an empty `line`,
    // since nothing was read from such a file.
    FileKind kind;
    std::optional<std::string> line;
};

Entry Word(const std::string& line) { return {FileKind::kRegular, line}; }
const Entry kMissing{FileKind::kMissing, std::nullopt};

// The position in `entries` becomes the file's number: entry 7 stands for data/order7.ini. A case
// therefore lists its 21 entries in order, the missing files included.
std::vector<OrderFileState> Room(const std::vector<Entry>& entries) {
    std::vector<OrderFileState> files;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        OrderFileState file;
        file.number = static_cast<int>(n);
        // Both the name's own kind and the kind behind it get the same value. A case that needs
        // the two to differ changes one of them afterwards, as a_link_with_its_target does.
        file.facts.kind = file.facts.throughKind = entries[n].kind;
        file.facts.mayRead = true;
        file.line = entries[n].line;
        files.push_back(file);
    }
    return files;
}

// The room of `files` in a data folder this account may enter and list.
RoomSnapshot Snapshot(std::vector<OrderFileState> files) {
    RoomSnapshot room;
    room.folder.kind = room.folder.throughKind = FileKind::kFolder;
    // The copy is made before the rights are set, so only `data` gains them and `folder` keeps its
    // defaults.
    room.data = room.folder;
    // JudgeRoom reports each of these rights when it is missing. Without both, every case would
    // get a finding about data on top of the one it is meant to show.
    room.data.mayEnter = room.data.mayRead = true;
    room.files = std::move(files);
    return room;
}

// The account's name turns up in the findings as "this account (student01)", so the expected texts
// below depend on it.
Findings Judge(const std::vector<OrderFileState>& files) {
    return JudgeRoom(Snapshot(files), "student01", Language::kEnglish);
}

// Files FIRST ... LAST hold `entry`, on top of `entries`.
std::vector<Entry> With(std::vector<Entry> entries, int first, int last, const Entry& entry) {
    // Both ends are included: 0 to 6 changes seven entries. `last` must stay below the size, as
    // the index is not checked. `entries` is the caller's copy, so kAllOff stays as it is and
    // calls can be nested to lay one change over another.
    for (int n = first; n <= last; ++n) {
        entries[static_cast<std::size_t>(n)] = entry;
    }
    return entries;
}

const std::vector<Entry> kAllOff(21, Word("off"));

struct RoomCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores, or GoogleTest refuses it.
    const char* name;
    std::vector<Entry> entries;
    std::string words;
    std::vector<Status> statuses;  // the FAILs first, the summary last
};

// Serves the TEST_P only. The plain TESTs that share its name derive from ::testing::Test and get
// no parameter.
class RoomTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomTest, SaysWhatTheFilesHold) {
    const RoomCase& c = GetParam();
    const auto files = Room(c.entries);
    EXPECT_EQ(SummarizeWords(files, Language::kEnglish), c.words);
    std::vector<Status> statuses;
    // The findings' order and number are compared too: in link_and_fifo, files 7 and 9 must give
    // one FAIL each before the summary's WARN.
    for (const Finding& finding : Judge(files)) {
        statuses.push_back(finding.status);
    }
    EXPECT_EQ(statuses, c.statuses);
}

// Neighbouring files in the same state are told as one run. Exactly two runs starting with a word
// read as a click that stopped: "on" in 0 to 6 and "off" from 7 names file 7. More runs, as in
// mixed or one_missing, are only listed. Being alike is not enough for kOk: all_missing and
// long_line are uniform and still warn, as the files must hold a word that is known. Other
// contents are quoted, a long line cut short with "...".
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomTest,
    ::testing::Values(
        RoomCase{"all_off", kAllOff, "all 21 off", {Status::kOk}},
        RoomCase{"all_on", std::vector<Entry>(21, Word("on")), "all 21 on", {Status::kOk}},
        RoomCase{"stopped_at_7",
                 With(kAllOff, 0, 6, Word("on")),
                 "on in 0\u20136, off from 7: the last click stopped at file 7; click again",
                 {Status::kWarn}},
        RoomCase{"stopped_at_20",
                 With(kAllOff, 0, 19, Word("on")),
                 "on in 0\u201319, off from 20: the last click stopped at file 20; click again (seats read 0\u201319 "
                 "only, so they all see on)",
                 {Status::kWarn}},
        RoomCase{"first_click_stopped_at_3",
                 With(std::vector<Entry>(21, kMissing), 0, 2, Word("off")),
                 "off in 0\u20132, missing from 3: the last click stopped at file 3; click again",
                 {Status::kWarn}},
        RoomCase{"mixed",
                 With(With(kAllOff, 3, 4, Word("on")), 10, 10, Word("window on")),
                 "off in 0\u20132, on in 3\u20134, off in 5\u20139, window on in 10, off in 11\u201320",
                 {Status::kWarn}},
        RoomCase{"all_missing", std::vector<Entry>(21, kMissing), "all 21 missing", {Status::kWarn}},
        RoomCase{"one_missing",
                 With(kAllOff, 12, 12, kMissing),
                 "off in 0\u201311, missing in 12, off in 13\u201320",
                 {Status::kWarn}},
        RoomCase{"odd_contents",
                 With(With(kAllOff, 5, 5, Word("On")), 6, 6,
                      Word("\xEF\xBB\xBF"
                           "off\x01")),
                 "off in 0\u20134, \"On\" in 5, \"\xEF\xBB\xBF"
                 "off\x01\" in 6, off in 7\u201320",
                 {Status::kWarn}},
        RoomCase{"long_line",
                 std::vector<Entry>(21, Word(std::string(100, 'x'))),
                 "all 21 \"xxxxxxxxxxxxxxxxxxxxxxxx...\"",
                 {Status::kWarn}},
        RoomCase{"shutdown_everywhere", std::vector<Entry>(21, Word("shutdown")), "all 21 shutdown", {Status::kOk}},
        RoomCase{"link_and_fifo",
                 With(With(kAllOff, 7, 7, {FileKind::kLink, std::nullopt}), 9, 9, {FileKind::kFifo, std::nullopt}),
                 "off in 0\u20136, not a file in 7, off in 8, not a file in 9, off in 10\u201320",
                 {Status::kFail, Status::kFail, Status::kWarn}},
        RoomCase{
            "folder_and_device",
            With(With(kAllOff, 0, 0, {FileKind::kFolder, std::nullopt}), 20, 20, {FileKind::kDevice, std::nullopt}),
            "not a file in 0, off in 1\u201319, not a file in 20",
            {Status::kFail, Status::kFail, Status::kWarn}}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

TEST(RoomTest, NamesTheFileThatIsNoFile) {
    const auto files = Room(With(kAllOff, 7, 7, {FileKind::kLink, std::nullopt}));
    const Findings findings = Judge(files);
    // Stops the test here if nothing was found, because front() on an empty vector is undefined.
    ASSERT_FALSE(findings.empty());
    // FAILs come before the summary, so the link is in front. Room() gives no target, so the text
    // ends without the "to ..." that a_link_with_its_target expects.
    EXPECT_EQ(findings.front().found, "data/order7.ini is a symbolic link");
}

// What stands in the way of a seat's read, each told once with its cause:
// the file's numbers and the error's code and words, data's missing right
// without advice for the files in it, a link with its target, a hard link.
TEST(RoomTest, TellsWhatKeepsASeatFromReading) {
    const auto offRoom = [] {
        std::vector<OrderFileState> files = Room(kAllOff);
        return Snapshot(files);
    };
    const struct {
        const char* name;
        // Changes a room that is otherwise in order, so each finding but the summary comes from
        // this one change.
        std::function<void(RoomSnapshot&)> breakIt;
        std::vector<std::pair<Status, std::string>> findings;
    } cases[] = {
        {"one_file_seats_cannot_read",
         [](RoomSnapshot& room) {
             room.files[7].line.reset();
             // With no line, the error code decides: 5 makes the file "unreadable" and adds a
             // FAIL, while 32 further down makes it "being written" and adds none.
             room.files[7].errorCode = 5;
         },
         {{Status::kFail, "data/order7.ini cannot be read by this account (student01): error 5, access denied"},
          {Status::kWarn, "off in 0\u20136, unreadable in 7, off in 8\u201320"}}},
        {"two_errors_each_told_with_its_files",
         [](RoomSnapshot& room) {
             // Files with the same code share a finding: 3 and 9 have 234, 12 has 5, which makes
             // two FAILs. They follow the first file concerned, not the size of the code, so 234
             // comes before 5. The summary still names each file in its own place.
             for (int n : {3, 9, 12}) {
                 room.files[static_cast<std::size_t>(n)].line.reset();
                 room.files[static_cast<std::size_t>(n)].errorCode = n == 12 ? 5 : 234;
             }
         },
         {{Status::kFail,
           "data/order3.ini, data/order9.ini cannot be read by this account (student01): error 234, no line end "
           "within 4096 bytes"},
          {Status::kFail, "data/order12.ini cannot be read by this account (student01): error 5, access denied"},
          {Status::kWarn,
           "off in 0\u20132, unreadable in 3, off in 4\u20138, unreadable in 9, off in 10\u201311, unreadable in 12, "
           "off in 13\u201320"}}},
        {"a_writer_at_work_is_no_fault",
         [](RoomSnapshot& room) {
             room.files[4].line.reset();
             room.files[4].errorCode = 32;
         },
         {{Status::kWarn, "off in 0\u20133, being written in 4, off in 5\u201320"}}},
        {"data_cannot_be_entered",
         [](RoomSnapshot& room) {
             // All 21 files fail along with data, yet a single finding is expected: neither a FAIL
             // for each file nor a summary, since the cause lies in data itself.
             room.data.mayEnter = room.data.mayRead = false;
             for (OrderFileState& file : room.files) {
                 file.facts.kind = FileKind::kUnknown;
                 file.line.reset();
                 file.errorCode = 5;
             }
         },
         {{Status::kFail, "this account (student01) may not enter (x) or list (r) data"}}},
        {"data_cannot_be_listed",
         [](RoomSnapshot& room) { room.data.mayRead = false; },
         {{Status::kFail, "this account (student01) may not list (r) data"}, {Status::kOk, "all 21 off"}}},
        {"data_cannot_be_looked_at",
         [](RoomSnapshot& room) {
             // The files keep their "off" lines here, and still no summary is expected once data
             // itself could not be looked at.
             room.data.kind = room.data.throughKind = FileKind::kUnknown;
             room.data.lookError = 5;
         },
         {{Status::kFail, "data cannot be looked at by this account (student01): error 5, access denied"}}},
        {"a_link_with_its_target",
         [](RoomSnapshot& room) {
             // throughKind stays kRegular, so this is a link to an ordinary file. It must fail all
             // the same: the kind of the name itself counts.
             room.files[7].facts.kind = FileKind::kLink;
             room.files[7].facts.linkTarget = "/home/teacher/precious";
             room.files[7].line.reset();
         },
         {{Status::kFail, "data/order7.ini is a symbolic link to /home/teacher/precious"},
          {Status::kWarn, "off in 0\u20136, not a file in 7, off in 8\u201320"}}},
        {"a_hard_link",
         [](RoomSnapshot& room) { room.files[3].facts.names = 2; },
         {{Status::kFail, "data/order3.ini is a hard link (one of 2 names of the same file)"},
          {Status::kOk, "all 21 off"}}},
    };
    // Every case gets a room of its own, so no change carries over to the next. In a_hard_link the
    // line stays readable, which is why its FAIL stands beside an "all 21 off" that is kOk.
    for (const auto& c : cases) {
        RoomSnapshot room = offRoom();
        c.breakIt(room);
        std::vector<std::pair<Status, std::string>> found;
        for (const Finding& finding : JudgeRoom(room, "student01", Language::kEnglish)) {
            found.emplace_back(finding.status, finding.found);
        }
        EXPECT_EQ(found, c.findings) << c.name;
    }
}

// The word from the files, "off", stays as it is in Japanese; only the words around it change.
TEST(RoomTest, SpeaksJapanese) { EXPECT_EQ(SummarizeWords(Room(kAllOff), Language::kJapanese), "21 個すべて off"); }

}  // namespace
}  // namespace nivara::check
