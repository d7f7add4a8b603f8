/*
 * Looks at the folder, data and the order files through a RoomReader, keeps the answers in a
 * RoomSnapshot, and words that snapshot as findings. ReadRoom does the input and output: it tries
 * the lock once, before the first read, and stores a FileError's code with the file instead of
 * stopping. JudgeRoom touches no file; it reports data first, then odd kinds and hard links, then
 * read errors grouped by code, and last a summary built from runs of files with equal labels. Both
 * ask DataCanBeEntered, so they agree on whether the files were looked at.
 */
#include "room.h"

#include <algorithm>

#include "file_error.h"
#include "file_layer.h"
#include "mounts.h"
#include "order_file.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

// A file's contents as the summary names them: the word, or what stood
// in its place.
std::string LabelOf(const OrderFileState& file, Language language) {
    // The order of the tests matters: a missing file, one that is no file and one being written
    // have no line either, so testing the line first would call them all unreadable.
    if (file.facts.kind == FileKind::kMissing) {
        return Say(language, "missing", "無し");
    }
    // kUnknown is let through on purpose of the later tests: with access denied as its error and
    // no line, such a file ends as "unreadable".
    if (file.facts.kind != FileKind::kRegular && file.facts.kind != FileKind::kUnknown) {
        return Say(language, "not a file", "ファイルでない");
    }
    if (file.errorCode == ex::ErrorCode::kSharingViolation) {
        return Say(language, "being written", "書き込み中");
    }
    if (!file.line) {
        return Say(language, "unreadable", "読めない");
    }
    // Only an exact match counts as an order word. Other contents are quoted, so a file holding
    // the text missing does not share a label with a missing file. The cut is at 24 bytes, not
    // characters: one ASCII letter and eight 3-byte characters make 25 bytes, and the last
    // character loses its third byte.
    const std::string& line = *file.line;
    if (line == ex::kLockWord || line == ex::kReleaseWord || line == ex::kShutdownWord || line == ex::kWindowWord) {
        return line;
    }
    // Anything else: quoted and cut short. The report shows every byte that
    // is not printable text as \xNN, so nothing is escaped here.
    return "\"" + line.substr(0, 24) + (line.size() > 24 ? "...\"" : "\"");
}

// Both ends are included: 0 and 19 give "0–19", 20 and 20 give "20".
std::string Range(int first, int last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "\u2013" + std::to_string(last);
}

// A stretch of consecutive file numbers that share one label; first and last both belong to it.
struct Run {
    std::string label;
    int first;
    int last;
};

// Expects the files in ascending order, as ReadRoom stores them. If files 0 to 6 are missing and 7
// to 20 unreadable, the result is {missing, 0, 6} and {unreadable, 7, 20}. No files give no runs.
std::vector<Run> RunsOf(const std::vector<OrderFileState>& files, Language language) {
    std::vector<Run> runs;
    for (const OrderFileState& file : files) {
        const std::string label = LabelOf(file, language);
        // Labels are compared, not contents: two long lines that agree in their first 24 bytes
        // fall into one run. A gap in the numbers starts a new run even under the same label.
        if (!runs.empty() && runs.back().label == label && runs.back().last + 1 == file.number) {
            runs.back().last = file.number;
        } else {
            runs.push_back({label, file.number, file.number});
        }
    }
    return runs;
}

// Takes a label from LabelOf, not a file's line. LabelOf passes order words on unchanged in either
// language, so this test does not depend on the language of the report.
bool IsWord(const std::string& label) {
    return label == ex::kLockWord || label == ex::kReleaseWord || label == ex::kShutdownWord ||
           label == ex::kWindowWord;
}

// JudgeRoom keeps regular, missing and unknown kinds away from here, and a link comes here only
// when its target is not known. Kinds without a case of their own get the general wording.
std::string KindName(FileKind kind, Language language) {
    switch (kind) {
        case FileKind::kLink:
            return Say(language, "a symbolic link", "シンボリックリンク");
        case FileKind::kFifo:
            return Say(language, "a named pipe (FIFO)", "名前付きパイプ（FIFO）");
        case FileKind::kFolder:
            return Say(language, "a folder", "フォルダ");
        case FileKind::kDevice:
            return Say(language, "a device", "デバイス");
        case FileKind::kSocket:
            return Say(language, "a socket", "ソケット");
        default:
            return Say(language, "not a regular file", "通常のファイルでないもの");
    }
}

}  // namespace

RoomReader SystemRoomReader(const std::optional<MountFacts>& mount) {
    RoomReader reader;
    reader.lookAt = LookAt;
    reader.readLine = [](const std::string& path) { return ex::ReadOrderLine(path, ex::AccessTime::kKeep); };
    // The mount is captured by value, because the reader is used after the reference given to
    // SystemRoomReader may have ended.
    reader.lockReach = [mount](const std::string& path) {
        if (!mount) {
            return LockReach::kUnknown;
        }
        if (!IsFuseFileSystem(mount->fsType)) {
            return LockReach::kServer;  // the kernel's own clients carry locks to their servers: the read tries one
        }
        // The file stays open while WhereLockIsKept asks, so Close has to come after the answer is
        // stored. A FileError from here is caught in ReadRoom, which keeps its code with the file
        // being tested.
        ex::SharedReadFile file(path, ex::AccessTime::kKeep);
        const LockReach reach = WhereLockIsKept(path, *mount);
        file.Close();
        return reach;
    };
    return reader;
}

// throughKind lets a link to a folder count as one. The right to list is not asked for, because
// order files are opened by name and need only the right to enter.
bool DataCanBeEntered(const RoomSnapshot& room) {
    return room.data.throughKind == FileKind::kFolder && room.data.mayEnter;
}

// The snapshot holds kWrittenOrderFiles entries, numbered from 0 without gaps, whatever went wrong
// on the way; the run logic depends on that. The folder is looked at under the name given, to see
// a link there, and the rest under the canonical folder.
RoomSnapshot ReadRoom(const std::string& named, const std::string& folder, const RoomReader& reader) {
    // The callback is optional. It is called after a reader call has come back, also when that
    // call threw a FileError that was caught, and not for files that were skipped.
    const auto answered = [&reader] {
        if (reader.answered) {
            reader.answered();
        }
    };
    RoomSnapshot room;
    room.folder = reader.lookAt(named);
    answered();
    room.data = reader.lookAt(folder + ex::kPathSeparator + "data");
    answered();
    // One lock test serves the whole room. If order file 0 is missing and 1 is regular and
    // readable, the test runs on file 1, and only that entry gets lockedFirst.
    bool lockTried = false;
    for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
        OrderFileState file;
        file.number = n;
        const std::string path = ex::OrderPathFor(folder, n);
        // Without data there can be no files in it, so they are marked missing without a look;
        // JudgeRoom then sees the same picture as an empty data folder.
        if (room.data.throughKind == FileKind::kMissing) {
            file.facts.kind = file.facts.throughKind = FileKind::kMissing;  // nothing to look at
        } else if (!DataCanBeEntered(room)) {
            // A look inside would be refused for the files as well, so the refusal is recorded
            // without asking. JudgeRoom returns before it reports these codes, since the finding
            // on data covers them.
            file.facts.kind = file.facts.throughKind = FileKind::kUnknown;
            file.facts.lookError = ex::ErrorCode::kAccessDenied;
        } else {
            file.facts = reader.lookAt(path);
            answered();
        }
        // Kinds other than unknown and regular leave this chain with neither an error nor a line.
        // They must not be opened: opening a FIFO for reading can block until a writer comes.
        if (file.facts.kind == FileKind::kUnknown) {
            file.errorCode = file.facts.lookError;
        } else if (file.facts.kind == FileKind::kRegular) {
            if (!file.facts.mayRead) {
                file.errorCode = ex::ErrorCode::kAccessDenied;  // as the open would fail
            } else {
                if (!lockTried) {
                    // Set before the call, so a test that throws is not tried again on the next
                    // file.
                    lockTried = file.lockedFirst = true;
                    try {
                        room.lockReach = reader.lockReach(path);
                    } catch (const ex::FileError& error) {
                        file.errorCode = error.code();
                    }
                    answered();
                }
                // A failed lock test skips the read, so its code is not overwritten. The later
                // files are still read, because their own errorCode starts at 0.
                if (file.errorCode == 0) {
                    const auto start = std::chrono::steady_clock::now();
                    try {
                        file.line = reader.readLine(path);
                    } catch (const ex::FileError& error) {
                        file.errorCode = error.code();
                    }
                    // Taken after the catch, so a read that failed has a time too; the lock test
                    // and the callback are outside the measured span.
                    file.readTime = std::chrono::steady_clock::now() - start;
                    answered();
                }
            }
        }
        room.files.push_back(std::move(file));
    }
    return room;
}

// The callers print the number beside these words, so a code that falls to the default can still
// be told from others.
std::string ReadErrorWords(int code, Language language) {
    switch (code) {
        case ex::ErrorCode::kFileNotFound:
            return Say(language, "file not found", "ファイルが見つかりません");
        case ex::ErrorCode::kPathNotFound:
            return Say(language, "path not found", "パスが見つかりません");
        case ex::ErrorCode::kTooManyOpenFiles:
            return Say(language, "too many open files", "開いているファイルが多すぎます");
        case ex::ErrorCode::kAccessDenied:
            return Say(language, "access denied", "アクセスが拒否されました");
        case ex::ErrorCode::kSharingViolation:
            return Say(language, "a writer holds it", "書き込み中です");
        case ex::ErrorCode::kLockFailed:
            return Say(language, "no lock could be had", "ロックできません");
        case ex::ErrorCode::kLineTooLong:
            return Say(language, "no line end within " + std::to_string(ex::kMaxOrderLineBytes) + " bytes",
                       std::to_string(ex::kMaxOrderLineBytes) + " バイト以内に行末がありません");
        case ex::ErrorCode::kNetworkError:
            return Say(language, "the network connection broke", "ネットワークの接続が切れました");
        case ex::ErrorCode::kIoDevice:
            return Say(language, "input/output error", "入出力エラー");
        default:
            return Say(language, "an error of the file layer", "ファイル操作のエラー");
    }
}

// One run gives "all 21 missing". Three give ranges, such as "missing in 0–4, unreadable in 5,
// being written in 6–20". No files give an empty text.
std::string SummarizeWords(const std::vector<OrderFileState>& files, Language language) {
    const std::vector<Run> runs = RunsOf(files, language);
    const int count = static_cast<int>(files.size());
    if (runs.size() == 1) {
        return Say(language, "all " + std::to_string(count) + " " + runs[0].label,
                   std::to_string(count) + " 個すべて " + runs[0].label);
    }
    std::string words;
    for (const Run& run : runs) {
        if (!words.empty()) {
            words += Say(language, ", ", "、");
        }
        // The loop must go by reference for this address test to find the last run. With two runs
        // the second reaches the end, so its start is enough: "missing in 0–6, unreadable from 7".
        if (&run == &runs.back() && runs.size() == 2) {
            words += Say(language, run.label + " from " + std::to_string(run.first),
                         std::to_string(run.first) + " から " + run.label);
        } else {
            words += Say(language, run.label + " in " + Range(run.first, run.last),
                         Range(run.first, run.last) + " は " + run.label);
        }
    }
    // An order word from file 0 up to a single break is read as a click that wrote the files in
    // ascending order and did not finish. With the word in 0–6 and anything else from 7 on, the
    // text names file 7.
    if (runs.size() == 2 && IsWord(runs[0].label) && runs[0].first == 0) {
        const std::string at = std::to_string(runs[1].first);
        words += Say(language, ": the last click stopped at file " + at + "; click again",
                     "：最後のクリックはファイル " + at + " で止まりました。もう一度押してください");
        // The break lies just past the files seats read, so all of those hold the same word and
        // the room already shows one state.
        if (runs[1].first == ex::kReadOrderFiles) {
            words += Say(language, " (seats read 0\u201319 only, so they all see " + runs[0].label + ")",
                         "（生徒機が読むのは 0\u201319 だけなので、全台に " + runs[0].label + " が見えます）");
        }
    }
    return words;
}

namespace {

// For messages only, hence the fixed slash; the paths that are opened come from ex::OrderPathFor.
std::string OrderName(int number) { return "data/order" + std::to_string(number) + ".ini"; }

// data that is no folder this account may enter and list: one finding for
// all the files in it.
std::optional<Finding> JudgeData(const RoomSnapshot& room, const std::string& account, Language language) {
    const PathFacts& data = room.data;
    // Tested first, because after a failed look the other facts about data say nothing.
    if (data.kind == FileKind::kUnknown) {
        const std::string code = std::to_string(data.lookError);
        return Finding{"orders", Status::kFail,
                       Say(language,
                           "data cannot be looked at by this account (" + account + "): error " + code + ", " +
                               ReadErrorWords(data.lookError, language),
                           "data をこのアカウント（" + account + "）は調べられません：エラー " + code + "、" +
                               ReadErrorWords(data.lookError, language)),
                       Say(language, "a seat cannot reach the order files in it: every poll fails and it hides",
                           "生徒機はその中の命令ファイルに届かず、読み取りはすべて失敗し、画面を隠します"),
                       Say(language, "let every seat's account enter the folder and data (chmod a+x on the server)",
                           "全生徒機のアカウントがフォルダと data に入れるようにしてください（サーバーで chmod a+x）")};
    }
    if (data.throughKind != FileKind::kFolder && data.throughKind != FileKind::kMissing) {
        return Finding{"orders", Status::kFail, Say(language, "data is no folder", "data がフォルダではありません"),
                       Say(language, "the order files cannot be in it: every seat's poll finds no file",
                           "命令ファイルを置けません。生徒機の読み取りはファイルを見つけません"),
                       Say(language, "remove it on the server; the console creates data when it starts",
                           "サーバーで取り除いてください。先生機は起動時に data を作ります")};
    }
    // Only a missing folder or a real one gets this far. Missing data gives no finding here, since
    // the summary in JudgeRoom reports that no click has arrived.
    if (data.throughKind != FileKind::kFolder || (data.mayEnter && data.mayRead)) {
        return std::nullopt;
    }
    // At least one of the two rights is lacking from here on. Mode bits --x let files be opened by
    // name but not listed; r-- allows the listing but no opening.
    const std::string found =
        !data.mayEnter && !data.mayRead
            ? Say(language, "this account (" + account + ") may not enter (x) or list (r) data",
                  "このアカウント（" + account + "）は data に入る（x）ことも一覧する（r）こともできません")
        : !data.mayEnter ? Say(language, "this account (" + account + ") may not enter (x) data",
                               "このアカウント（" + account + "）は data に入れません（x）")
                         : Say(language, "this account (" + account + ") may not list (r) data",
                               "このアカウント（" + account + "）は data を一覧できません（r）");
    // The consequence hangs on mayEnter alone: with it seats still work and only listing fails,
    // without it no order file opens, listed or not.
    return Finding{"orders", Status::kFail, found,
                   data.mayEnter ? Say(language,
                                       "a seat opens the order files by name, but what is in data cannot be seen "
                                       "from this account (ls, a file manager, a backup)",
                                       "生徒機は名前で開けますが、このアカウントからは data の中身が見えません（ls、"
                                       "ファイルマネージャー、バックアップ）")
                                 : Say(language,
                                       "a seat running as this account can open no order file in it: every poll fails "
                                       "and the seat hides its window",
                                       "このアカウントで動く生徒機は命令ファイルを一つも開けず、読み取りはすべて失敗"
                                       "し、画面を隠します"),
                   Say(language, "let every seat's account enter and list data: chmod a+rx data on the server",
                       "全生徒機のアカウントが data に入り一覧できるようにしてください（サーバーで chmod a+rx data）")};
}

}  // namespace

Findings JudgeRoom(const RoomSnapshot& room, const std::string& account, Language language) {
    Findings findings;
    if (const auto data = JudgeData(room, account, language)) {
        findings.push_back(*data);
        // When only the right to list is lacking, the files were read all the same and are judged
        // below. Otherwise the finding on data stands alone, without a summary.
        if (!DataCanBeEntered(room)) {
            return findings;  // the files in it were not looked at
        }
    }
    const std::vector<OrderFileState>& files = room.files;
    for (const OrderFileState& file : files) {
        const std::string name = OrderName(file.number);
        const FileKind kind = file.facts.kind;
        // The kind at the name itself is judged, not throughKind, so a link is reported even when
        // it leads to a regular file. Missing files are left to the summary and unknown ones to
        // the error findings.
        if (kind != FileKind::kRegular && kind != FileKind::kMissing && kind != FileKind::kUnknown) {
            const std::string what = kind == FileKind::kLink && !file.facts.linkTarget.empty()
                                         ? Say(language, "a symbolic link to " + file.facts.linkTarget,
                                               file.facts.linkTarget + " へのシンボリックリンク")
                                         : KindName(kind, language);
            findings.push_back(
                {"orders", Status::kFail, Say(language, name + " is " + what, name + " が" + what + "です"),
                 Say(language,
                     "a seat opens whatever stands at the name (a link leads it to a file someone else chose; a pipe "
                     "or a device gives it no order), and the console cannot write it",
                     "生徒機はその名前にあるものを開きます（リンクなら誰かが選んだファイルを読み、パイプやデバイスなら"
                     "命令が"
                     "読めません）。先生機も書けません"),
                 Say(language, "remove it on the server; the next click writes a regular file",
                     "サーバーで取り除いてください。次のクリックで普通のファイルが書かれます")});
        } else if (kind == FileKind::kRegular && file.facts.names > 1) {
            // A regular file with one name is the normal case; two names give "one of 2 names".
            // ReadRoom reads such a file like any other, so its contents also appear in the
            // summary.
            const std::string names = std::to_string(file.facts.names);
            findings.push_back(
                {"orders", Status::kFail,
                 Say(language, name + " is a hard link (one of " + names + " names of the same file)",
                     name + " がハードリンクです（同じファイルの " + names + " 個の名前の一つ）"),
                 Say(language,
                     "the file is shared with another name someone chose (another order file, a teacher's "
                     "file): the console refuses to write it, and a seat reads whatever is written there",
                     "ファイルを誰かが選んだ別の名前（別の命令ファイルや先生のファイル）と共有しています。先生機は書き"
                     "込みを断り、生徒機はそこに書かれたものを読みます"),
                 Say(language,
                     "remove the name on the server (the other name keeps its file); the next click writes "
                     "a regular file",
                     "サーバーでこの名前を取り除いてください（もう一つの名前のファイルは残ります）。次のクリックで普通"
                     "のファイルが書かれます")});
        }
    }
    // The files a seat could not read, one finding per error. A writer
    // holding a file is the console at work, not a fault; a lock refused
    // is the lock test's finding.
    std::vector<int> codes;
    // Collects distinct codes in the order they first appear, so twenty files with access denied
    // yield one finding that names them all.
    for (const OrderFileState& file : files) {
        if (file.errorCode != 0 && file.errorCode != ex::ErrorCode::kSharingViolation &&
            file.errorCode != ex::ErrorCode::kLockFailed &&
            std::find(codes.begin(), codes.end(), file.errorCode) == codes.end()) {
            codes.push_back(file.errorCode);
        }
    }
    for (const int code : codes) {
        std::string names;
        int count = 0;  // of the files seats read
        for (const OrderFileState& file : files) {
            if (file.errorCode == code) {
                names += (names.empty() ? "" : ", ") + OrderName(file.number);
                // The comparison adds 0 or 1. If files 3 and 20 share an error and seats read
                // 0–19, both are named but count is 1 and the share is "1/20"; with file 20 alone
                // it is 0 and the other explanation is used.
                count += file.number < ex::kReadOrderFiles;
            }
        }
        const bool seatsRead = count > 0;
        const std::string error = std::to_string(code) + ", " + ReadErrorWords(code, language);
        const std::string share = std::to_string(count) + "/" + std::to_string(ex::kReadOrderFiles);
        // The advice follows the code: an overlong line is a matter of contents and goes away when
        // the console rewrites the files, a denied access is a matter of the mode, and the rest
        // points to the server or the share.
        findings.push_back(
            {"orders", Status::kFail,
             Say(language, names + " cannot be read by this account (" + account + "): error " + error,
                 names + " をこのアカウント（" + account + "）は読めません：エラー " + error),
             seatsRead ? Say(language,
                             "a seat that draws it fails its poll and hides its window: " + share +
                                 " of the polls, so a locked room shows its screens",
                             "これを引いた生徒機は読み取りに失敗して画面を隠します（読み取りの " + share +
                                 "）。ロック中の教室でも画面が見えます")
                       : Say(language, "seats do not read it, but the console's clicks meet the same error",
                             "生徒機は読みませんが、先生機のクリックも同じエラーになります"),
             code == ex::ErrorCode::kLineTooLong
                 ? Say(language, "click a button on the console: it rewrites every order file",
                       "先生機でボタンを押してください。すべての命令ファイルが書き直されます")
             : code == ex::ErrorCode::kAccessDenied
                 ? Say(language, "let every seat's account read the order files (chmod a+r on the server)",
                       "全生徒機のアカウントが命令ファイルを読めるようにしてください（サーバーで chmod a+r）")
                 : Say(language, "check the server and the share (dmesg, the server's log)",
                       "サーバーと共有を確かめてください（dmesg、サーバーのログ）")});
    }
    Finding summary;
    summary.topic = "orders";
    summary.found = SummarizeWords(files, language);
    const std::vector<Run> runs = RunsOf(files, language);
    // Asks for the kind, because the label for missing depends on the language. A single run means
    // the first file speaks for all and that files is not empty.
    const bool allMissing = runs.size() == 1 && files.front().facts.kind == FileKind::kMissing;
    // One run is not enough: files that are all unreadable also form a single run, and they must
    // get the warning.
    const bool oneWord = runs.size() == 1 && IsWord(runs[0].label);
    if (allMissing) {
        summary.status = Status::kWarn;
        summary.why = Say(language, "no click has reached this folder yet: every seat's poll finds no file",
                          "まだどのクリックもこのフォルダに届いていません。生徒機の読み取りはファイルを見つけません");
        summary.todo = Say(language, "click \"解除\" on the console once it runs in this folder",
                           "先生機をこのフォルダで起動して「解除」を押してください");
    } else if (!oneWord) {
        // Has to match the two-run case in SummarizeWords, whose words already say to click again.
        // That one also asks for a start at 0, which holds for the numbering ReadRoom makes.
        const bool stopped = runs.size() == 2 && IsWord(runs[0].label);
        summary.status = Status::kWarn;
        summary.why = Say(language, "seats follow whichever file they draw, so the room does not show one state",
                          "生徒機は引いたファイルに従うので、教室が一つの状態になりません");
        // A stopped click's words say already what to do, and so do the
        // findings of the files that could not be read.
        const bool unreadable = std::any_of(files.begin(), files.end(), [](const OrderFileState& file) {
            // A file being written got no finding above, so it does not suppress the advice to
            // click again.
            return file.errorCode != 0 && file.errorCode != ex::ErrorCode::kSharingViolation;
        });
        summary.todo = stopped || unreadable ? ""
                                             : Say(language, "click the button again on the console",
                                                   "先生機でもう一度ボタンを押してください");
    }
    findings.push_back(std::move(summary));
    return findings;
}

}  // namespace nivara::check
