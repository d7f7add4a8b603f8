/*
 * Turns the timed polls into one finding about the share's speed. The median poll is divided into
 * a time per server operation, and an exponential model turns that into the share of clicks
 * expected to fail at several class sizes. Once there are polls to judge, the prediction at 40
 * seats alone decides whether the finding warns.
 */
#include "speed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nivara::check {

// 40 seats at 0.001 s per operation give 1 - exp(-0.168), about 0.155. Zero seats or zero time
// give 0, and the result approaches 1 without passing it.
double PredictedFailedShare(int seats, double roundTrip) {
    // 21 files, each polled by a seat 0.1 times a second for k = 2 operations.
    return 1.0 - std::exp(-2.1 * seats * 2 * roundTrip);
}

namespace {

std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    return text;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    return text;
}

}  // namespace

Findings JudgeSpeed(const PollTimes& times, Language language) {
    Finding finding;
    finding.topic = "speed";
    // Must come before the median: an empty list has no middle element and no back().
    if (times.polls.empty()) {
        finding.status = Status::kWarn;
        finding.found = Say(language,
                            "no poll was timed: no order file a seat reads could be read (none is there, or see the "
                            "order files' findings)",
                            "読み取りを計れませんでした（生徒機が読む命令ファイルが無いか、読めません。命令ファイルの"
                            "結果を見てください）");
        finding.why = Say(language, "the share's speed decides how many clicks fail",
                          "共有の速さでクリックの失敗の割合が決まります");
        finding.todo = Say(language, "run the check again once the console has written the files",
                           "先生機がファイルを書いたあと、もう一度実行してください");
        return {finding};
    }
    std::vector<double> seconds;
    for (const auto poll : times.polls) {
        seconds.push_back(std::chrono::duration<double>(poll).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // With an even count this is the upper of the two middle values: of 4 sorted polls, the third.
    // One stalled poll moves the worst, hardly the median.
    const double median = seconds[seconds.size() / 2];
    const double worst = seconds.back();
    const double roundTrip = median / kWaitedOperationsPerPoll;
    const double at40 = PredictedFailedShare(40, roundTrip);
    finding.found =
        Say(language,
            std::to_string(seconds.size()) + " polls: median " + Milliseconds(median) + ", worst " +
                Milliseconds(worst) + ", " + Milliseconds(roundTrip) + " per operation; predicted failed clicks " +
                Percent(PredictedFailedShare(20, roundTrip)) + " at 20 seats, " + Percent(at40) + " at 40, " +
                Percent(PredictedFailedShare(60, roundTrip)) + " at 60",
            "読み取り " + std::to_string(seconds.size()) + " 回：中央値 " + Milliseconds(median) + "、最悪 " +
                Milliseconds(worst) + "、操作一回 " + Milliseconds(roundTrip) + "。クリックの失敗の予測 20 台 " +
                Percent(PredictedFailedShare(20, roundTrip)) + "、40 台 " + Percent(at40) + "、60 台 " +
                Percent(PredictedFailedShare(60, roundTrip)));
    if (at40 > kWarnFailedShare) {
        finding.status = Status::kWarn;
        finding.why = Say(language,
                          "a click fails (\"I/O エラー (32)\") when it meets a seat reading; the slower "
                          "the share, the longer each seat holds its file",
                          "クリックは読み取り中の生徒機に当たると失敗します（「I/O エラー (32)」）。共有が遅いほど、"
                          "各生徒機がファイルを持つ時間が長くなります");
        finding.todo =
            Say(language, "expect to click again; a faster or less loaded server, or fewer seats on one share, helps",
                "押し直しが要ります。速い（負荷の少ない）サーバーか、一つの共有の台数を減らすと改善します");
    }
    return {finding};
}

}  // namespace nivara::check
