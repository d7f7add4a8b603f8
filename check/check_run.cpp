/*
 * Checks one shared folder step by step and gathers the answers as findings in a single report.
 * RunCheck sets the report up and turns an escaping exception into a finding; RunSteps resolves
 * the folder, looks up its mount and takes one snapshot of the room. It stops early when the
 * folder or the snapshot cannot be had, or the mount lookup does not answer, because the later
 * judgements build on them. Locks, rights, the room and speed are judged from that snapshot, while
 * running programs and the start entry are looked up on their own. These lookups run under a
 * deadline, so a silent share becomes a finding.
 */
#include "check_run.h"

#include <algorithm>
#include <functional>

#include "access.h"
#include "deadline.h"
#include "file_error.h"
#include "file_layer.h"
#include "mounts.h"
#include "order_file.h"
#include "poll_worker.h"
#include "processes.h"
#include "processes_judge.h"
#include "programs.h"
#include "rights.h"
#include "room.h"
#include "speed.h"

namespace nivara::check {

namespace ex = nivara::exchange;

// The deadline is counted in ticks of 500 ms, so 4 ticks would give 2000 ms. Unanswered spells out
// "2 s" as fixed text in both languages, so the two have to be changed together.
std::chrono::milliseconds ShareDeadline() { return std::chrono::milliseconds(seat::kPollAnswerTicks * 500); }

namespace {

// `what` goes into both language versions as it stands, so callers pass it already worded in the
// report's language.
Finding Unanswered(const std::string& what, Language language) {
    return {"share", Status::kFail,
            Say(language, "the share stopped answering: " + what + " did not end within 2 s",
                "共有が応答しません：" + what + " が 2 秒以内に終わりません"),
            Say(language, "seats hide their windows and the console hangs while the server is away",
                "サーバーが戻るまで、生徒機はウィンドウを隠し、先生機は応答しません"),
            Say(language, "check the server and the network (findmnt, ping the server)",
                "サーバーとネットワークを確かめてください（findmnt、サーバーへの ping）")};
}

// A step that raised an error instead of an answer: the report goes on.
Finding StepFailed(const std::string& what, const std::string& error, Language language) {
    return {"check", Status::kFail, Say(language, what + " failed: " + error, what + " が失敗しました：" + error),
            Say(language, "the check could not finish this step; the rest of the report stands",
                "この手順を終えられませんでした。ほかの結果はそのまま有効です"),
            Say(language, "run the check again; if it fails again, check the share and the server",
                "もう一度実行し、また失敗するなら共有とサーバーを確かめてください")};
}

// Runs one step on a worker with the share's deadline. A step that does not
// answer, or raises an error, becomes a finding and gives nothing. `work`
// owns copies of what it uses: it may outlive this call. A step that keeps a
// deadline of its own, and says itself what did not answer, is given longer.
template <class Result>
std::optional<Result> Step(Findings& findings, const std::string& what, std::function<Result()> work, Language language,
                           std::chrono::milliseconds deadline = ShareDeadline()) {
    try {
        auto result = RunWithDeadline<Result>(std::move(work), deadline);
        // An empty result means that the deadline passed; an error arrives as an exception
        // instead. Findings are added on this side, after the wait, and the work passed in holds
        // no reference to them, so a worker that ends late cannot touch the report.
        if (!result) {
            findings.push_back(Unanswered(what, language));
        }
        return result;
    } catch (const ex::FileError& error) {
        // FileError has its own handler because it carries a code that ReadErrorWords can put into
        // words; other exceptions have just their what() text.
        findings.push_back(StepFailed(what,
                                      Say(language, "error ", "エラー ") + std::to_string(error.code()) + ", " +
                                          ReadErrorWords(error.code(), language),
                                      language));
    } catch (const std::exception& error) {
        findings.push_back(StepFailed(what, error.what(), language));
    }
    return std::nullopt;
}

// The lock test is the room's first read: a shared lock taken as a seat
// takes it, on the first order file this account may read.
Finding JudgeLock(const RoomSnapshot& room, const std::string& folder, Language language) {
    // This opens nothing itself: it looks for the file that the room's reading marked lockedFirst
    // and explains the error code kept with it. The order of the tests matters, since the two lock
    // codes have to be picked out before the general failure below.
    const auto tested =
        std::find_if(room.files.begin(), room.files.end(), [](const OrderFileState& file) { return file.lockedFirst; });
    if (tested == room.files.end()) {
        return {"locks", Status::kWarn,
                Say(language, "no lock was tried: there is no order file this account may read",
                    "ロックを試せませんでした（このアカウントが読める命令ファイルがありません）"),
                Say(language, "the seats and the console keep the sharing rule with these locks",
                    "生徒機と先生機はこのロックで共有の決まりを守ります"),
                Say(language, "run the check again after the console's first click",
                    "先生機で一度押したあと、もう一度実行してください")};
    }
    const std::string file = ex::OrderPathFor(folder, tested->number);
    const int code = tested->errorCode;
    if (code == ex::ErrorCode::kLockFailed) {
        return {"locks", Status::kFail,
                Say(language, "no lock could be had on " + file + " (ENOLCK: the lock manager does not answer)",
                    file + " をロックできません（ENOLCK：ロックマネージャーが応答しません）"),
                Say(language, "every poll fails (the seats hide) and every click shows \"ファイルをロックできません.\"",
                    "生徒機の読み取りはすべて失敗し（画面を隠す）、先生機のクリックは「ファイルをロックできません."
                    "」になります"),
                Say(language,
                    "on NFS v3 start rpc-statd here and on the server (systemctl enable --now rpc-statd) and let the "
                    "server's "
                    "lockd through "
                    "its firewall, or use NFS v4",
                    "NFS v3 なら、この機械とサーバーで rpc-statd を動かし（systemctl enable --now "
                    "rpc-statd）、サーバーの lockd を"
                    "ファイアウォールで通すか、NFS v4 を使ってください")};
    }
    // A busy lock counts as a pass: being refused because another program holds the lock shows
    // that locks are honoured on this share.
    if (code == ex::ErrorCode::kSharingViolation) {
        return {"locks", Status::kOk,
                Say(language, "the lock on " + file + " was busy: the console was writing it (locks work)",
                    file + " のロックは使用中でした（先生機が書いていました。ロックは働いています）"),
                "", ""};
    }
    // Code 0 and kLineTooLong both fall through to the final kOk, since in both cases the lock was
    // had and the file read.
    if (code != 0 && code != ex::ErrorCode::kLineTooLong) {  // a line too long was read, so locked
        return {"locks", Status::kFail,
                Say(language,
                    file + " could not be opened for a lock (error " + std::to_string(code) + ", " +
                        ReadErrorWords(code, language) + ")",
                    file + " をロックのために開けません（エラー " + std::to_string(code) + "、" +
                        ReadErrorWords(code, language) + "）"),
                Say(language, "a seat's poll fails the same way and hides its window",
                    "生徒機の読み取りも同じく失敗し、画面を隠します"),
                Say(language, "check the server and the share (dmesg, the server's log)",
                    "サーバーと共有を確かめてください（dmesg、サーバーのログ）")};
    }
    return {"locks", Status::kOk,
            Say(language, "a shared lock on " + file + " was taken and released as a seat takes it",
                file + " の共有ロックを生徒機と同じように取り、外しました"),
            "", ""};
}

// A seat's poll is one read of one of the files 0 ... 19, as the room's
// reading did each: those reads are the polls timed.
PollTimes PollTimesOf(const RoomSnapshot& room) {
    PollTimes times;
    for (const OrderFileState& file : room.files) {
        // A file counts when its number is in the polled range and a line was read from it. File
        // 19 with a line is timed; file 20 is not, nor is file 3 if its read gave no line.
        if (file.number < ex::kReadOrderFiles && file.line) {
            times.polls.push_back(file.readTime);
        }
    }
    return times;
}

void RunSteps(Report& report, const std::string& given, Role role, Language language) {
    Findings& findings = report.findings;
    std::optional<std::string> folder;
    // Three outcomes are kept apart: a FileError means the path is missing or no folder, an empty
    // optional means no answer in time, and other exceptions pass up to RunCheck.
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
        return;
    }
    if (!folder) {
        findings.push_back(Unanswered(Say(language, "looking up the folder", "フォルダの確認"), language));
        return;
    }
    // Until here the report names the folder as it was given; from now on it shows the resolved
    // one, which the later comparisons use too.
    report.folder = *folder;
    const std::string canonical = *folder;

    // Everything below reads the share: each piece with the deadline, each
    // worker with copies of what it uses.
    bool mountAnswered = true;
    std::optional<MountFacts> mount;
    try {
        // The optional is nested: the outer one is empty when the lookup did not answer, the inner
        // one when the system names no mount. Only the first ends the run. An exception leaves
        // mountAnswered true and mount empty, so it leads to the warning further down.
        const auto looked = RunWithDeadline<std::optional<MountFacts>>([canonical] { return MountHolding(canonical); },
                                                                       ShareDeadline());
        mountAnswered = looked.has_value();
        if (looked) {
            mount = *looked;
        }
    } catch (const std::exception&) {
        // The folder went away or the table is unreadable: told as a mount
        // the system does not name, below.
    }
    if (!mountAnswered) {
        findings.push_back(Unanswered(Say(language, "looking up the mount", "マウントの確認"), language));
        return;
    }

    // The one look at the room: the folder, data and each order file once.
    std::optional<RoomSnapshot> room;
    try {
        room = RunWithDeadlinePerAnswer<RoomSnapshot>(
            [given, canonical, mount](const std::function<void()>& answered) {
                RoomReader reader = SystemRoomReader(mount);
                // The reader gets the callback that reports each answer, so the share's deadline
                // applies to the wait between answers and not to the whole room, which
                // kWholeLookLimit bounds. The reader is built inside the worker from copied
                // values, so it does not depend on this call's locals.
                reader.answered = answered;
                return ReadRoom(given, canonical, reader);
            },
            ShareDeadline(), kWholeLookLimit);
    } catch (const ex::FileError& error) {
        findings.push_back(StepFailed(Say(language, "looking at the order files", "命令ファイルの確認"),
                                      Say(language, "error ", "エラー ") + std::to_string(error.code()) + ", " +
                                          ReadErrorWords(error.code(), language),
                                      language));
        return;
    } catch (const std::exception& error) {
        findings.push_back(
            StepFailed(Say(language, "looking at the order files", "命令ファイルの確認"), error.what(), language));
        return;
    }
    if (!room) {
        findings.push_back(Unanswered(Say(language, "reading the order files", "命令ファイルの読み取り"), language));
        return;
    }

    if (mount) {
        // throughKind is tested, not kind, so a link to an existing folder counts as present and a
        // dangling link as missing. A kind of kUnknown also counts as present.
        const bool dataPresent = room->data.throughKind != FileKind::kMissing;
        for (Finding& finding : JudgeMount(canonical, *mount, role, room->lockReach, dataPresent, language)) {
            findings.push_back(std::move(finding));
        }
    } else {
        // Not knowing the mount is a warning without a return, because the snapshot is already
        // there and the remaining judgements can still be made.
        findings.push_back(
            {"mount", Status::kWarn,
             Say(language, "the system does not tell which file system holds " + canonical,
                 canonical + " がどのファイルシステムにあるか分かりません"),
             Say(language, "the mount options cannot be checked", "マウントオプションを確かめられません"),
             Say(language, "check them by hand: findmnt -T " + canonical,
                 "手で確かめてください：findmnt -T " + canonical)});
    }
    findings.push_back(JudgeLock(*room, canonical, language));

    // The worker captures this copy by value, as it may still be running after RunSteps has
    // returned and `room` is gone.
    const RoomSnapshot snapshot = *room;
    const auto rights = Step<RoomRights>(
        findings, Say(language, "an access check", "権限の確認"),
        [snapshot, given, canonical] { return RightsFrom(snapshot, given, canonical); }, language);
    if (rights) {
        for (Finding& finding : JudgeRights(*rights, role, language)) {
            findings.push_back(std::move(finding));
        }
    }
    // If the rights step gave nothing, Step has already added the finding; "?" stands in for the
    // account so that the room is still judged.
    const std::string account = rights ? rights->account : "?";
    for (Finding& finding : JudgeRoom(*room, account, language)) {
        findings.push_back(std::move(finding));
    }

    // No else branch is needed: when the list is missing, Step has already told why, and the run
    // goes on with the next step.
    if (const auto running = Step<ProcessList>(
            findings, Say(language, "listing the running programs", "動いているプログラムの確認"),
            [] { return RunningPrograms(); }, language)) {
        for (Finding& finding : JudgeRunningPrograms(canonical, *running, role, language)) {
            findings.push_back(std::move(finding));
        }
    }
    // Two layers of optional again: the outer is empty when the step failed or did not answer, and
    // the judgement is skipped; the inner is handed to JudgePrograms even when empty. A deadline
    // of 2 s becomes 4 s here.
    if (const auto entry = Step<std::optional<StartEntry>>(
            findings, Say(language, "reading the seat's start entry", "生徒機の起動項目の読み取り"),
            [] { return SeatStartEntry(); }, language, 2 * ShareDeadline())) {
        for (Finding& finding : JudgePrograms(canonical, *entry, role, language)) {
            findings.push_back(std::move(finding));
        }
    }

    // The times come from the reads already made for the snapshot, so judging speed puts no
    // further load on the share.
    for (Finding& finding : JudgeSpeed(PollTimesOf(*room), language)) {
        findings.push_back(std::move(finding));
    }
}

}  // namespace

Report RunCheck(const std::string& given, Role role, Language language) {
    Report report;
    // The given path is set first so that the report still names a folder when resolving it fails.
    report.folder = given;
    report.role = role;
    // Whatever a step raises, the report is printed with its verdict.
    try {
        // RunSteps writes straight into the report, so findings made before an exception are kept
        // and the failure is added after them.
        RunSteps(report, given, role, language);
    } catch (const std::exception& error) {
        report.findings.push_back(StepFailed(Say(language, "the check", "チェック"), error.what(), language));
    } catch (...) {
        // Something thrown that is not a std::exception has no text to show, so "?" takes its
        // place.
        report.findings.push_back(StepFailed(Say(language, "the check", "チェック"), "?", language));
    }
    return report;
}

}  // namespace nivara::check
