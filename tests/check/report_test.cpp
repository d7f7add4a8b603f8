// The report's exit status, its JSON document, how it shows text from the
// system, the command line, the language and the speed model.

#include "report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "arguments.h"
#include "deadline.h"
#include "programs.h"
#include "speed.h"
#include "texts.h"

namespace nivara::check {
namespace {

Finding Of(Status status) { return {"mount", status, "found", "why", "todo"}; }

// 0 stands for OK, 1 for a WARN and 2 for a FAIL; no findings at all count as 0.
TEST(ExitStatus, IsTheWorstFinding) {
    // The fourth row has its FAIL in the middle, so taking the first or the last finding, or
    // adding the statuses up, would not give 2 there and in the last row alike.
    const struct {
        Findings findings;
        int status;
    } cases[] = {
        {{}, 0},
        {{Of(Status::kOk)}, 0},
        {{Of(Status::kOk), Of(Status::kWarn)}, 1},
        {{Of(Status::kWarn), Of(Status::kFail), Of(Status::kOk)}, 2},
        {{Of(Status::kFail)}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExitStatusFor(c.findings), c.status);
    }
}

TEST(ReportJson, HoldsTheSameFindingsAndStatus) {
    Report report{"/srv/nivara",
                  Role::kSeat,
                  {Of(Status::kOk), {"orders", Status::kFail, "data/order7.ini is a symbolic link", "w", "t"}},
                  {}};
    // parse() throws on malformed JSON, so this line also checks that the document is well formed.
    const auto document = nlohmann::json::parse(ReportJson(report, Language::kEnglish));
    EXPECT_EQ(document["folder"], "/srv/nivara");
    EXPECT_EQ(document["role"], "seat");
    EXPECT_EQ(document["status"], 2);
    EXPECT_EQ(document["verdict"], Verdict(report, Language::kEnglish));
    // Stops before the indexing below, which is undefined past the end of a const array.
    ASSERT_EQ(document["findings"].size(), 2u);
    // Comparing the whole object makes a missing or an added key fail too. The order of the keys
    // does not count here.
    EXPECT_EQ(
        document["findings"][0],
        nlohmann::json({{"topic", "mount"}, {"status", "OK"}, {"found", "found"}, {"why", "why"}, {"todo", "todo"}}));
    EXPECT_EQ(document["findings"][1]["status"], "FAIL");
    EXPECT_EQ(document["findings"][1]["found"], "data/order7.ini is a symbolic link");
}

TEST(ReportJson, SurvivesAFolderNameThatIsNotUtf8) {
    // 0xff and 0xfe occur nowhere in UTF-8, and nlohmann's dump() throws on such bytes by default,
    // so they must be replaced before the document is written.
    Report report{"/srv/\xff\xfe", Role::kTeacher, {Of(Status::kWarn)}, {}};
    const auto document = nlohmann::json::parse(ReportJson(report, Language::kJapanese));
    EXPECT_EQ(document["status"], 1);
}

// Putting one replacement character in place of each bad byte would make both folders read the
// same; writing the bytes out as \xNN keeps them apart.
TEST(ReportJson, TwoNamesThatAreNotUtf8StayDifferent) {
    const auto folderOf = [](const std::string& folder) {
        // get() copies the string out before the temporary document is destroyed at the end of the
        // statement.
        return nlohmann::json::parse(ReportJson(Report{folder, Role::kSeat, {Of(Status::kOk)}, {}}, Language::kEnglish))
            .at("folder")
            .get<std::string>();
    };
    EXPECT_EQ(folderOf("/srv/\xff\xfe"), "/srv/\\xff\\xfe");
    EXPECT_EQ(folderOf("/srv/\xfe\xff"), "/srv/\\xfe\\xff");
#ifndef _WIN32
    // The name really holds a backslash, an x and two letters. Its backslashes are doubled, or it
    // would read like the folder with the raw bytes above. On Windows a backslash separates
    // folders and is not doubled, so the check is left out there.
    EXPECT_EQ(folderOf("/srv/\\xff\\xfe"), "/srv/\\\\xff\\\\xfe") << "a name that spells an escape";
#endif
}

TEST(ReportJson, NamesTheMachineTheVersionTheAccountAndTheTimeFirst) {
    Report report{"/srv/nivara", Role::kSeat, {Of(Status::kOk)}, {"seat-07", "1.1.0.0", "student", ""}};
    // 1798961412 is 20821 whole days (1798934400 s) and 27012 s, which is 7 h 30 min 12 s into
    // 2027-01-03, in UTC whatever the machine's time zone.
    report.origin.time = UtcTimeText(1798961412);
    // ordered_json keeps the keys as they stand in the text; plain json would sort them and hide
    // their order.
    const auto document = nlohmann::ordered_json::parse(ReportJson(report, Language::kEnglish));
    std::vector<std::string> keys;
    for (const auto& item : document.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "version", "user", "time", "folder", "role", "status", "verdict",
                                              "findings"}));
    EXPECT_EQ(document["host"], "seat-07");
    EXPECT_EQ(document["version"], "1.1.0.0");
    EXPECT_EQ(document["user"], "student");
    EXPECT_EQ(document["time"], "2027-01-03T07:30:12Z");
    EXPECT_EQ(UtcTimeText(0), "1970-01-01T00:00:00Z");
}

// Text from the system as the report shows it: what a terminal would obey
// and what is not UTF-8 as \xNN, a backslash doubled where a name may hold
// one; under a character set other than UTF-8, everything outside ASCII too.
TEST(ShownText, EscapesControlsBytesThatAreNotUtf8AndBackslashes) {
    const struct {
        const char* name;
        // A std::string and not a pointer, because one text holds a NUL byte and needs its length
        // given.
        std::string text;
        // Under kUtf8 the bytes e6 95 99 pass unchanged as one character, while e6 95 alone is cut
        // short and shown as \xe6\x95. Under kAscii the full character is written out as its three
        // bytes too.
        Charset charset;
        // Some literals are split in two because a hex escape takes in every hex digit after it:
        // "\x9b" followed directly by "2" would be read as one longer escape.
        std::string shown;
    } cases[] = {
        {"plain text", "/srv/nivara/data", Charset::kUtf8, "/srv/nivara/data"},
        {"Japanese", "教室 3", Charset::kUtf8, "教室 3"},
        {"a title and line erase, then a false line", "/srv/x\x1b]0;owned\a\x1b[2K\nOK   all good", Charset::kUtf8,
         "/srv/x\\x1b]0;owned\\x07\\x1b[2K\\x0aOK   all good"},
        {"carriage return, tab, DEL", "a\rb\tc\x7f", Charset::kUtf8, "a\\x0db\\x09c\\x7f"},
        {"a NUL byte", std::string("a\0b", 3), Charset::kUtf8, "a\\x00b"},
        {"a C1 control (CSI, U+009B)",
         "a\xc2\x9b"
         "2Kb",
         Charset::kUtf8,
         "a\\xc2\\x9b"
         "2Kb"},
#ifdef _WIN32
        {"a path's separators", "C:\\Room\\data", Charset::kUtf8, "C:\\Room\\data"},
#else
        {"a backslash in a name", "/srv/a\\x1b", Charset::kUtf8, "/srv/a\\\\x1b"},
#endif
        {"Latin-1 bytes", "caf\xe9", Charset::kUtf8, "caf\\xe9"},
        {"a cut sequence", "\xe6\x95", Charset::kUtf8, "\\xe6\\x95"},
        {"an overlong slash", "\xc0\xaf", Charset::kUtf8, "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", Charset::kUtf8, "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", Charset::kUtf8, "\\xf4\\x90\\x80\\x80"},
        {"a stray continuation byte before text", "\x80ok", Charset::kUtf8, "\\x80ok"},
        {"a byte order mark, a right-to-left override, a line separator",
         "\xef\xbb\xbfoff\xe2\x80\xae"
         "ff\xe2\x80\xa8",
         Charset::kUtf8, "\\xef\\xbb\\xbfoff\\xe2\\x80\\xaeff\\xe2\\x80\\xa8"},
        {"four bytes, valid", "\xf0\x9f\x98\x80", Charset::kUtf8, "\xf0\x9f\x98\x80"},
        {"Japanese on an ASCII terminal", "教", Charset::kAscii, "\\xe6\\x95\\x99"},
        {"ASCII on an ASCII terminal", "data/order7.ini", Charset::kAscii, "data/order7.ini"},
    };
    for (const auto& c : cases) {
        // Names the case by its label, since the text itself may hold control characters.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(c.text, c.charset), c.shown);
    }
}

TEST(ReportText, AFindingFromTheSystemStaysOneLineOfItsOwn) {
    // Shown raw, the line feed would start a new line reading "OK   all good", which looks like a
    // finding of the report.
    const std::string folder = "/srv/x\x1b]0;owned\a\x1b[2K\nOK   all good\xff";
    Report report{folder, Role::kTeacher, {{"orders", Status::kWarn, folder + " holds \"\x1b[5m\"", "", ""}}, {}};
    for (const Charset charset : {Charset::kUtf8, Charset::kAscii}) {
        const std::string text = ReportText(report, Language::kEnglish, charset);
        // One line feed ends the finding and one the verdict; a third would have come from the
        // folder's name.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        // The length 5 is given because the set holds a NUL, at which a plain C string would end
        // and leave 0xff out.
        EXPECT_EQ(text.find_first_of(std::string("\x1b\a\r\0\xff", 5)), std::string::npos) << text;
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  "WARN /srv/x\\x1b]0;owned\\x07\\x1b[2K\\x0aOK   all good\\xff holds \"\\x1b[5m\".");
    }
}

TEST(ReportText, OnlyAsciiUnderAnotherCharacterSet) {
    // Both the folder and the finding's own words hold Japanese, so escaping the folder alone
    // would not be enough.
    Report report{"/srv/教室", Role::kSeat, {{"locks", Status::kFail, "a click shows \"ファイル\"", "w", "t"}}, {}};
    const std::string text = ReportText(report, Language::kEnglish, Charset::kAscii);
    const std::string json = ReportJson(report, Language::kEnglish, Charset::kAscii);
    for (const std::string& written : {text, json}) {
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) {
            // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
            // without the cast.
            return static_cast<unsigned char>(c) < 0x80;
        })) << written;
    }
    const std::string shown = "/srv/\\xe6\\x95\\x99\\xe5\\xae\\xa4";
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    // JSON doubles the backslashes once more and parsing takes that back, so the folder reads the
    // same in both forms of the report.
    EXPECT_EQ(nlohmann::json::parse(json)["folder"], shown);
}

TEST(ReportText, OneLinePerFindingThenTheVerdict) {
    Report report{"/srv/nivara", Role::kTeacher, {Of(Status::kOk), Of(Status::kWarn)}, {}};
    // "OK" is padded to the width of "WARN" so that the sentences line up, and the verdict counts
    // the WARN but not the OK.
    EXPECT_EQ(ReportText(report, Language::kEnglish),
              "OK   Found. Why. Todo.\n"
              "WARN Found. Why. Todo.\n"
              "READY WITH WARNINGS: 1 WARN; this teacher's machine works with /srv/nivara, read the WARNs\n");
}

TEST(ReportText, JapaneseSentencesEndInTheirOwnFullStop) {
    // The last text already ends in its full stop and must not get a second; the other two have
    // none and gain one.
    Report report{"/srv/nivara", Role::kSeat, {{"orders", Status::kWarn, "21 個すべて off", "理由", "すること。"}}, {}};
    const std::string text = ReportText(report, Language::kJapanese);
    EXPECT_EQ(text.substr(0, text.find('\n')), "WARN 21 個すべて off。理由。すること。");
}

TEST(ParseArguments, TakesTheRoleJsonAndOneFolder) {
    using Args = std::vector<std::string>;
    const auto seat = ParseArguments(Args{"--seat", "--json", "/srv/nivara"});
    ASSERT_TRUE(seat.has_value());
    EXPECT_EQ(seat->role, std::optional<Role>(Role::kSeat));
    EXPECT_TRUE(seat->json);
    EXPECT_EQ(seat->folder, std::optional<std::string>("/srv/nivara"));
    // No arguments are not an error: the role and the folder stay unset, which a caller can tell
    // from a refused command line.
    const auto none = ParseArguments(Args{});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->role.has_value());
    EXPECT_FALSE(none->folder.has_value());
    // After "--" nothing is an option any more, so a folder whose name starts with dashes can
    // still be given.
    const auto dashed = ParseArguments(Args{"--teacher", "--", "--odd folder"});
    ASSERT_TRUE(dashed.has_value());
    EXPECT_EQ(dashed->folder, std::optional<std::string>("--odd folder"));
    // Refused are two different roles, two folders, options it does not know (--help among them)
    // and an empty folder name.
    for (const Args& bad : {Args{"--seat", "--teacher"}, Args{"a", "b"}, Args{"--help"}, Args{"-x"}, Args{""}}) {
        EXPECT_FALSE(ParseArguments(bad).has_value()) << bad.front();
    }
    // Only roles that contradict each other are refused; the same one given twice is harmless.
    EXPECT_TRUE(ParseArguments(Args{"--seat", "--seat"}).has_value());
}

TEST(LanguageForLocale, JapaneseUnderAJapaneseLocaleOnly) {
    // The first variable that is set and not empty decides, in the order of the members: "C" in
    // lcAll beats a Japanese lang, while "" in lcAll passes the choice on to lcMessages. "jam"
    // shows that starting with "ja" is not enough.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language language;
    } cases[] = {
        {nullptr, nullptr, nullptr, Language::kEnglish},         {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
        {nullptr, nullptr, "ja", Language::kJapanese},           {"C", nullptr, "ja_JP.UTF-8", Language::kEnglish},
        {"", "ja_JP.eucJP", "en_GB.UTF-8", Language::kJapanese}, {nullptr, "", "en_US.UTF-8", Language::kEnglish},
        {nullptr, nullptr, "jam", Language::kEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageForLocale(c.lcAll, c.lcMessages, c.lang), c.language) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(DefaultRole, SeatOnlyWhereTheSeatAloneIsInstalled) {
    EXPECT_EQ(DefaultRole(true, false), Role::kSeat);
    EXPECT_EQ(DefaultRole(true, true), Role::kTeacher);
    EXPECT_EQ(DefaultRole(false, true), Role::kTeacher);
    EXPECT_EQ(DefaultRole(false, false), Role::kTeacher);
}

TEST(Speed, TheModelOfTheNetworkPage) {
    // docs/network-folders.md: 2 ms and 40 seats give 28.5 %, 0.5 ms and 20 seats 4.1 %.
    EXPECT_NEAR(PredictedFailedShare(40, 0.002), 0.285, 0.001);
    EXPECT_NEAR(PredictedFailedShare(20, 0.0005), 0.041, 0.001);
    // Keeps the model from being a plain proportion: seats times round trip is 3.75 times that of
    // 40 seats at 2 ms, and 3.75 * 0.285 would be more than 1.
    EXPECT_NEAR(PredictedFailedShare(60, 0.005), 0.716, 0.001);
}

TEST(Speed, WarnsWhenFortySeatsWouldLoseMoreThanATenth) {
    using std::chrono::microseconds;
    const auto judge = [](microseconds poll) {
        // Twenty equal polls, so that a mean and a median would be the same and the result hangs
        // on the limit alone.
        return JudgeSpeed(PollTimes{std::vector<std::chrono::nanoseconds>(20, poll)}, Language::kEnglish)
            .front()
            .status;
    };
    // A tenth at 40 seats is a round trip of 0.63 ms: a poll of 2.5 ms.
    EXPECT_EQ(judge(microseconds(2400)), Status::kOk);
    // 2400 and 2600 µs lie just either side of the 2.5 ms limit; at about four round trips a poll
    // they stand for 0.6 and 0.65 ms.
    EXPECT_EQ(judge(microseconds(2600)), Status::kWarn);
    // Without a single measured poll the answer is still one finding to read, and a WARN rather
    // than an OK.
    EXPECT_EQ(JudgeSpeed(PollTimes{}, Language::kEnglish).front().status, Status::kWarn);
}

TEST(RunWithDeadline, GivesUpOnWorkThatDoesNotAnswer) {
    // Shared, because the work goes on after its deadline has passed: the lambda's own copy keeps
    // the flag alive for as long as the work reads it.
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto answer = RunWithDeadline<int>(
        [release] {
            while (!release->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return 1;
        },
        std::chrono::milliseconds(50));
    EXPECT_FALSE(answer.has_value());
    // Has to come before the release below, while the abandoned work is sure to be still waiting.
    EXPECT_TRUE(SomeWorkHangs());
    release->store(true);
    // Work given up on earlier must not block a later call. The ten seconds are only an upper
    // bound; an answer comes back as soon as it is there.
    EXPECT_EQ(RunWithDeadline<int>([] { return 7; }, std::chrono::seconds(10)), std::optional<int>(7));
    // An exception from the work reaches the caller as itself and is not turned into the empty
    // answer that means a missed deadline.
    EXPECT_THROW(RunWithDeadline<int>([]() -> int { throw std::runtime_error("x"); }, std::chrono::seconds(10)),
                 std::runtime_error);
}

}  // namespace
}  // namespace nivara::check
