/*
 * Runs the checks on one folder in a fixed order and gathers their findings in a Report. The reads
 * of the share go through RunWithDeadline; an empty result there means that time ran out, which
 * adds the failing "share" finding and ends the run with what was found so far. Later steps feed
 * on earlier ones: the mount facts go to the lock test and the room reader, the lock's reach to
 * the mount's judgement, and the order files' states to the timed polls.
 */
#include "check_run.h"

#include <random>

#include "access.h"
#include "deadline.h"
#include "file_error.h"
#include "file_layer.h"
#include "mounts.h"
#include "order_file.h"
#include "poll_worker.h"
#include "poller.h"
#include "processes.h"
#include "programs.h"
#include "rights.h"
#include "room.h"
#include "speed.h"

namespace nivara::check {

namespace ex = nivara::exchange;

// Half a second for each tick. Unanswered writes "2 s" as fixed text in both languages, which
// holds only while this product is 2000 ms: change the two together.
std::chrono::milliseconds ShareDeadline() { return std::chrono::milliseconds(seat::kPollAnswerTicks * 500); }

namespace {

// `what` lands in the middle of both sentences, so callers pass it through Say first, as a phrase
// already in the report's language.
Finding Unanswered(const std::string& what, Language language) {
    return {"share", Status::kFail,
            Say(language, "the share stopped answering: " + what + " did not end within 2 s",
                "共有が応答しません：" + what + " が 2 秒以内に終わりません"),
            Say(language, "seats hide their windows and the console hangs while the server is away",
                "サーバーが戻るまで、生徒機はウィンドウを隠し、先生機は応答しません"),
            Say(language, "check the server and the network (findmnt, ping the server)",
                "サーバーとネットワークを確かめてください（findmnt、サーバーへの ping）")};
}

// The lock test: a shared lock taken as a seat takes it (the seat's own open,
// no read, so no time moves) and released.
struct LockTest {
    // Set once a regular order file is found, even when opening it then fails; false therefore
    // means that there was nothing to try.
    bool tried = false;
    // 0 when no FileError came up, which is also its value when nothing was tried.
    int errorCode = 0;
    // Stays kUnknown when the mount is not known or the open failed.
    LockReach reach = LockReach::kUnknown;
    std::string file;
};

// Tries the first order file that is a regular file and no other: the loop ends after it whether
// or not the lock was had.
LockTest TestLock(const std::string& folder, const std::optional<MountFacts>& mount) {
    LockTest test;
    for (int n = 0; n < ex::kWrittenOrderFiles && !test.tried; ++n) {
        const std::string path = ex::OrderPathFor(folder, n);
        // KindAt looks at the name itself, so links and FIFOs are passed over; opening a FIFO can
        // block until a writer comes.
        if (KindAt(path) != FileKind::kRegular) {
            continue;
        }
        // Set before the open, so that a failing one still ends the loop and JudgeLock reports its
        // error instead of a missing file.
        test.tried = true;
        test.file = path;
        try {
            ex::SharedReadFile file(path, ex::AccessTime::kKeep);
            if (mount) {
                // Asked before Close, while the lock is still held.
                test.reach = WhereLockIsKept(path, *mount);
            }
            file.Close();
        } catch (const ex::FileError& error) {
            test.errorCode = error.code();
        }
    }
    return test;
}

// The order of the tests matters: an untried lock also has errorCode 0 and would pass as good at
// the end, and the two codes with a meaning of their own must come before the test for any other
// error.
Finding JudgeLock(const LockTest& test, Language language) {
    if (!test.tried) {
        return {"locks", Status::kWarn,
                Say(language, "no lock was tried: there is no order file",
                    "ロックを試せませんでした（命令ファイルがありません）"),
                Say(language, "the seats and the console keep the sharing rule with these locks",
                    "生徒機と先生機はこのロックで共有の決まりを守ります"),
                Say(language, "run the check again after the console's first click",
                    "先生機で一度押したあと、もう一度実行してください")};
    }
    if (test.errorCode == ex::ErrorCode::kLockFailed) {
        return {"locks", Status::kFail,
                Say(language, "no lock could be had on " + test.file + " (ENOLCK: the lock manager does not answer)",
                    test.file + " をロックできません（ENOLCK：ロックマネージャーが応答しません）"),
                Say(language, "every poll fails (the seats hide) and every click shows \"ファイルをロックできません.\"",
                    "生徒機の読み取りはすべて失敗し（画面を隠す）、先生機のクリックは「ファイルをロックできません."
                    "」になります"),
                Say(language,
                    "on NFS v3 start rpc-statd (nfs-common) here and on the server and let the server's lockd through "
                    "its firewall, or use NFS v4",
                    "NFS v3 なら、この機械とサーバーで rpc-statd（nfs-common）を動かし、サーバーの lockd を"
                    "ファイアウォールで通すか、NFS v4 を使ってください")};
    }
    if (test.errorCode == ex::ErrorCode::kSharingViolation) {
        return {"locks", Status::kOk,
                Say(language, "the lock on " + test.file + " was busy: the console was writing it (locks work)",
                    test.file + " のロックは使用中でした（先生機が書いていました。ロックは働いています）"),
                "", ""};
    }
    if (test.errorCode != 0) {
        return {
            "locks", Status::kFail,
            Say(language, test.file + " could not be opened for a lock (error " + std::to_string(test.errorCode) + ")",
                test.file + " をロックのために開けません（エラー " + std::to_string(test.errorCode) + "）"),
            Say(language, "a seat's poll fails the same way and hides its window",
                "生徒機の読み取りも同じく失敗し、画面を隠します"),
            Say(language, "let every account read the order files",
                "全アカウントが命令ファイルを読めるようにしてください")};
    }
    return {"locks", Status::kOk,
            Say(language, "a shared lock on " + test.file + " was taken and released as a seat takes it",
                test.file + " の共有ロックを生徒機と同じように取り、外しました"),
            "", ""};
}

// The polls, timed, each with the seat's deadline. Only the files that the
// room reading read (so that no time moves) are drawn: seeds are picked
// until the seat's own draw lands on one.
std::optional<PollTimes> TimePolls(const std::string& folder, const std::vector<OrderFileState>& files) {
    std::vector<bool> readable(ex::kReadOrderFiles, false);
    bool any = false;
    for (const OrderFileState& file : files) {
        // A file counts only if the room reading got a line from it. Numbers from kReadOrderFiles
        // up have no place in the vector.
        if (file.number < ex::kReadOrderFiles && file.line) {
            readable[static_cast<std::size_t>(file.number)] = any = true;
        }
    }
    PollTimes times;
    // An empty list, not nullopt: RunCheck takes nullopt for a share that stopped answering.
    // Returning here also keeps the draw below from looping forever with no file to land on.
    if (!any) {
        return times;
    }
    std::mt19937_64 seeds(seat::HighResolutionClockSeed());
    const auto end = std::chrono::steady_clock::now() + kTimedPollsBudget;
    // The first poll runs whatever the budget. Later ones start only while time is left, so the
    // last may end after the budget, by up to its own deadline.
    for (int poll = 0; poll < kTimedPolls && (poll == 0 || std::chrono::steady_clock::now() < end); ++poll) {
        std::uint64_t seed = seeds();
        // The poll gets the very seed tested here and so draws the same number. With only files 0
        // and 2 readable, a seed that draws 1 is thrown away and the next one tried.
        while (!readable[static_cast<std::size_t>(seat::DrawOrderFileNumber(seed))]) {
            seed = seeds();
        }
        const auto start = std::chrono::steady_clock::now();
        const auto result = RunWithDeadline<seat::PollResult>(
            [folder, seed] { return seat::PollOrderFile(folder, seed, ex::AccessTime::kKeep); }, ShareDeadline());
        // Only whether the poll ended in time counts; what it returned is not looked at. One late
        // poll drops the times already taken.
        if (!result) {
            return std::nullopt;
        }
        times.polls.push_back(std::chrono::steady_clock::now() - start);
    }
    return times;
}

}  // namespace

Report RunCheck(const std::string& given, Role role, Language language) {
    Report report;
    // Stands as given until the lookup succeeds, so that a report ended early still names a
    // folder.
    report.folder = given;
    report.role = role;
    Findings& findings = report.findings;

    // Two ways to fail, told apart: a FileError means that the folder could not be resolved, an
    // empty result that the lookup did not end in time.
    std::optional<std::string> folder;
    try {
        folder = RunWithDeadline<std::string>([given] { return CanonicalFolder(given); }, ShareDeadline());
    } catch (const ex::FileError&) {
        findings.push_back({"folder", Status::kFail,
                            Say(language, given + " is not a folder that can be looked at",
                                given + " は調べられるフォルダではありません"),
                            Say(language, "seats and the console run in the room's shared folder",
                                "生徒機と先生機は教室の共有フォルダで動きます"),
                            Say(language, "name the shared folder (the start entry's Path=), and mount it",
                                "共有フォルダ（起動項目の Path=）を指定し、マウントしてください")});
        return report;
    }
    if (!folder) {
        findings.push_back(Unanswered(Say(language, "looking up the folder", "フォルダの確認"), language));
        return report;
    }
    // From here on the resolved name is used, the form that compares with a process's working
    // folder.
    report.folder = *folder;

    // Everything below reads the share: each piece with the deadline.
    const auto mount =
        RunWithDeadline<std::optional<MountFacts>>([&] { return MountHolding(*folder); }, ShareDeadline());
    // Two optionals, one in the other: the outer is empty when time ran out, which ends the run;
    // the inner when no mount was found, which only gives a warning further down.
    if (!mount) {
        findings.push_back(Unanswered(Say(language, "looking up the mount", "マウントの確認"), language));
        return report;
    }
    // Done ahead of the mount's judgement, which needs the lock's reach; the findings still list
    // the mount first and the lock after it.
    const auto lock = RunWithDeadline<LockTest>([&] { return TestLock(*folder, *mount); }, ShareDeadline());
    if (!lock) {
        findings.push_back(Unanswered(Say(language, "a lock on an order file", "命令ファイルのロック"), language));
        return report;
    }
    if (*mount) {
        for (Finding& finding : JudgeMount(*folder, **mount, role, lock->reach, language)) {
            findings.push_back(std::move(finding));
        }
    } else {
        findings.push_back(
            {"mount", Status::kWarn,
             Say(language, "the system does not tell which file system holds " + *folder,
                 *folder + " がどのファイルシステムにあるか分かりません"),
             Say(language, "the mount options cannot be checked", "マウントオプションを確かめられません"),
             Say(language, "check them by hand: findmnt -T " + *folder,
                 "手で確かめてください：findmnt -T " + *folder)});
    }
    findings.push_back(JudgeLock(*lock, language));

    const auto rights = RunWithDeadline<RoomRights>([&] { return ReadRights(*folder); }, ShareDeadline());
    if (!rights) {
        findings.push_back(Unanswered(Say(language, "an access check", "権限の確認"), language));
        return report;
    }
    for (Finding& finding : JudgeRights(*rights, role, language)) {
        findings.push_back(std::move(finding));
    }

    // Without mount facts the folder counts as local.
    const bool remote = *mount && (*mount)->remote;
    const auto room = RunWithDeadline<std::vector<OrderFileState>>(
        [&] { return ReadRoom(*folder, SystemRoomReader(remote)); }, ShareDeadline());
    if (!room) {
        findings.push_back(Unanswered(Say(language, "reading the order files", "命令ファイルの読み取り"), language));
        return report;
    }
    for (Finding& finding : JudgeRoom(*room, language)) {
        findings.push_back(std::move(finding));
    }

    for (Finding& finding : JudgePrograms(*folder, RunningPrograms(), SeatStartEntry(), role, language)) {
        findings.push_back(std::move(finding));
    }

    // Has to follow the room reading, whose states say which files may be drawn.
    const auto times = TimePolls(*folder, *room);
    if (!times) {
        findings.push_back(Unanswered(Say(language, "a poll", "読み取り"), language));
        return report;
    }
    for (Finding& finding : JudgeSpeed(*times, language)) {
        findings.push_back(std::move(finding));
    }
    return report;
}

}  // namespace nivara::check
