// The report's exit status, its JSON document, the command line, the
// language and the speed model.

#include "report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "arguments.h"
#include "deadline.h"
#include "programs.h"
#include "speed.h"
#include "texts.h"

namespace nivara::check {
namespace {

// The topic and texts are fixed, so a test varies nothing but the status. The texts start in lower
// case and have no full stop, which lets the ReportText test see both being added.
Finding Of(Status status) { return {"mount", status, "found", "why", "todo"}; }

TEST(ExitStatus, IsTheWorstFinding) {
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
    // In the fourth row the FAIL stands between a WARN and an OK and the result is still 2, so
    // neither the last finding (0) nor a sum of the statuses (1 + 2 = 3) would pass. An empty list
    // counts as 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ExitStatusFor(c.findings), c.status);
    }
}

TEST(ReportJson, HoldsTheSameFindingsAndStatus) {
    Report report{"/srv/nivara",
                  Role::kSeat,
                  {Of(Status::kOk), {"orders", Status::kFail, "data/order7.ini is a symbolic link", "w", "t"}}};
    // The parser throws on malformed JSON, so broken output fails the test here, before any field
    // is compared.
    const auto document = nlohmann::json::parse(ReportJson(report, Language::kEnglish));
    EXPECT_EQ(document["folder"], "/srv/nivara");
    EXPECT_EQ(document["role"], "seat");
    EXPECT_EQ(document["status"], 2);
    EXPECT_EQ(document["verdict"], Verdict(report, Language::kEnglish));
    // An assertion and not an expectation, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(document["findings"].size(), 2u);
    // The whole object is compared, so an extra or a missing key fails as well as a wrong value.
    EXPECT_EQ(
        document["findings"][0],
        nlohmann::json({{"topic", "mount"}, {"status", "OK"}, {"found", "found"}, {"why", "why"}, {"todo", "todo"}}));
    EXPECT_EQ(document["findings"][1]["status"], "FAIL");
    EXPECT_EQ(document["findings"][1]["found"], "data/order7.ini is a symbolic link");
}

TEST(ReportJson, SurvivesAFolderNameThatIsNotUtf8) {
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, and the parser rejects a string that
    // holds them. The parse below therefore succeeds only if ReportJson has replaced or escaped
    // them first.
    Report report{"/srv/\xff\xfe", Role::kTeacher, {Of(Status::kWarn)}};
    const auto document = nlohmann::json::parse(ReportJson(report, Language::kJapanese));
    EXPECT_EQ(document["status"], 1);
}

TEST(ReportText, OneLinePerFindingThenTheVerdict) {
    Report report{"/srv/nivara", Role::kTeacher, {Of(Status::kOk), Of(Status::kWarn)}};
    // The status is padded to four characters and a space, so the sentences of an OK line and a
    // WARN line start in the same column. The verdict counts the single WARN.
    EXPECT_EQ(ReportText(report, Language::kEnglish),
              "OK   Found. Why. Todo.\n"
              "WARN Found. Why. Todo.\n"
              "READY WITH WARNINGS: 1 WARN; this teacher's machine works with /srv/nivara, read the WARNs\n");
}

TEST(ReportText, JapaneseSentencesEndInTheirOwnFullStop) {
    // The third text already ends in its full stop and the first two do not. The expected line has
    // exactly one after each, so the stop must be added only where it is lacking.
    Report report{"/srv/nivara", Role::kSeat, {{"orders", Status::kWarn, "21 個すべて off", "理由", "すること。"}}};
    const std::string text = ReportText(report, Language::kJapanese);
    // Cutting at the first newline leaves the verdict out of the comparison.
    EXPECT_EQ(text.substr(0, text.find('\n')), "WARN 21 個すべて off。理由。すること。");
}

TEST(ParseArguments, TakesTheRoleJsonAndOneFolder) {
    using Args = std::vector<std::string>;
    const auto seat = ParseArguments(Args{"--seat", "--json", "/srv/nivara"});
    ASSERT_TRUE(seat.has_value());
    EXPECT_EQ(seat->role, std::optional<Role>(Role::kSeat));
    EXPECT_TRUE(seat->json);
    EXPECT_EQ(seat->folder, std::optional<std::string>("/srv/nivara"));
    // No arguments at all is a valid command line. Role and folder stay unset, which keeps "not
    // given" apart from a chosen value.
    const auto none = ParseArguments(Args{});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->role.has_value());
    EXPECT_FALSE(none->folder.has_value());
    // After "--" nothing is read as an option, so a folder name that itself begins with dashes can
    // be given.
    const auto dashed = ParseArguments(Args{"--teacher", "--", "--odd folder"});
    ASSERT_TRUE(dashed.has_value());
    EXPECT_EQ(dashed->folder, std::optional<std::string>("--odd folder"));
    // These fail as a whole: two different roles, two folders, options that are not known. Each
    // list holds at least one argument, which bad.front() in the message needs.
    for (const Args& bad : {Args{"--seat", "--teacher"}, Args{"a", "b"}, Args{"--help"}, Args{"-x"}, Args{""}}) {
        EXPECT_FALSE(ParseArguments(bad).has_value()) << bad.front();
    }
    // Naming the same role twice is no conflict and is accepted, unlike the two different roles
    // above.
    EXPECT_TRUE(ParseArguments(Args{"--seat", "--seat"}).has_value());
}

TEST(LanguageForLocale, JapaneseUnderAJapaneseLocaleOnly) {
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
    // The first variable that is set decides: with lcAll "C" and lang "ja_JP.UTF-8" the answer is
    // English. The language code must match as a whole, so "ja" is Japanese but "jam" is not. With
    // all three null the answer is English.
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageForLocale(c.lcAll, c.lcMessages, c.lang), c.language) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(DefaultRole, SeatOnlyWhereTheSeatAloneIsInstalled) {
    // The four calls cover both flags completely. The teacher is also the answer when neither
    // program is installed.
    EXPECT_EQ(DefaultRole(true, false), Role::kSeat);
    EXPECT_EQ(DefaultRole(true, true), Role::kTeacher);
    EXPECT_EQ(DefaultRole(false, true), Role::kTeacher);
    EXPECT_EQ(DefaultRole(false, false), Role::kTeacher);
}

TEST(Speed, TheModelOfTheNetworkPage) {
    // docs/network-folders.md: 2 ms and 40 seats give 28.5 %, 0.5 ms and 20 seats 4.1 %.
    EXPECT_NEAR(PredictedFailedShare(40, 0.002), 0.285, 0.001);
    // The second argument is the round trip in seconds, so 0.0005 is 0.5 ms. The result is a share
    // from 0 to 1, and the tolerance of 0.001 is a tenth of a percentage point.
    EXPECT_NEAR(PredictedFailedShare(20, 0.0005), 0.041, 0.001);
    EXPECT_NEAR(PredictedFailedShare(60, 0.005), 0.716, 0.001);
}

TEST(Speed, WarnsWhenFortySeatsWouldLoseMoreThanATenth) {
    using std::chrono::microseconds;
    // Twenty equal polls make the outcome independent of whether a mean, a median or a maximum is
    // judged. Microseconds convert to nanoseconds without loss.
    const auto judge = [](microseconds poll) {
        return JudgeSpeed(PollTimes{std::vector<std::chrono::nanoseconds>(20, poll)}, Language::kEnglish)
            .front()
            .status;
    };
    // A tenth at 40 seats is a round trip of 0.63 ms: a poll of 2.5 ms.
    EXPECT_EQ(judge(microseconds(2400)), Status::kOk);
    // With about four round trips to a poll (2.5 / 0.63), 2.4 ms stands for 0.60 ms and 2.6 ms for
    // 0.65 ms, one on each side of the limit.
    EXPECT_EQ(judge(microseconds(2600)), Status::kWarn);
    // Having measured nothing is a WARN and not an OK, and it still yields a finding, which
    // front() relies on.
    EXPECT_EQ(JudgeSpeed(PollTimes{}, Language::kEnglish).front().status, Status::kWarn);
}

TEST(RunWithDeadline, GivesUpOnWorkThatDoesNotAnswer) {
    // The work goes on running after RunWithDeadline has given up on it. It holds its own copy of
    // the shared pointer, so the flag stays alive even if the test returns before the loop reads
    // it again.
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
    // Has to be asked before the release below, while the abandoned work is sure to be still in
    // its loop.
    EXPECT_TRUE(SomeWorkHangs());
    // Without this store the abandoned loop would go on until the process ends.
    release->store(true);
    EXPECT_EQ(RunWithDeadline<int>([] { return 7; }, std::chrono::seconds(10)), std::optional<int>(7));
    // An exception from the work reaches the caller and is not turned into a missing answer. The
    // return type is spelled out because a lambda that only throws would be deduced as void.
    EXPECT_THROW(RunWithDeadline<int>([]() -> int { throw std::runtime_error("x"); }, std::chrono::seconds(10)),
                 std::runtime_error);
}

}  // namespace
}  // namespace nivara::check
