/*
 * Reads the order files and says what state the room is in. ReadRoom goes through them by number
 * with the functions of a RoomReader, which SystemRoomReader binds to the real file system, and
 * records the kind of each file and its line, or why there is no line. LabelOf turns such a record
 * into a short label, and RunsOf joins neighbouring files with equal labels. SummarizeWords puts
 * those runs into words, and JudgeRoom gives the findings: those on single files first, the
 * summary last.
 */
#include "room.h"

#include <cstdio>

#include "file_error.h"
#include "order_file.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

// A file's contents as the summary names them: the word, or what stood
// in its place.
std::string LabelOf(const OrderFileState& file, Language language) {
    // The order of these tests matters. A file that was skipped or is not regular has no line
    // either, so asking for the line first would call them unreadable as well.
    if (file.kind == FileKind::kMissing) {
        return Say(language, "missing", "無し");
    }
    if (file.kind != FileKind::kRegular) {
        return Say(language, "not a file", "ファイルでない");
    }
    if (file.skipped) {
        return Say(language, "not read", "未読");
    }
    if (!file.line) {
        return Say(language, "unreadable", "読めない");
    }
    const std::string& line = *file.line;
    // The match is exact: a line with so much as one byte added to a word falls through and is
    // shown in quotes, which makes the difference visible.
    if (line == ex::kLockWord || line == ex::kReleaseWord || line == ex::kShutdownWord || line == ex::kWindowWord) {
        return line;
    }
    // Anything else: quoted, cut short, bytes outside printable ASCII as \xNN.
    std::string shown = "\"";
    // Counts 24 bytes of the line, not of the output, so with escapes up to 96 characters can
    // stand between the quotes. The cut may split a multibyte character without leaving broken
    // text, as such bytes are written in hex.
    for (std::size_t i = 0; i < line.size() && i < 24; ++i) {
        // Unsigned, since a negative char would be widened with its sign and need more than two
        // hex digits.
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        // The quote and the backslash are escaped too, so \xNN in a label stands for one byte and
        // not for those four characters in the file.
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            // Backslash, x, two digits and the closing null make five.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown + (line.size() > 24 ? "...\"" : "\"");
}

std::string Range(int first, int last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "\u2013" + std::to_string(last);
}

struct Run {
    std::string label;
    int first;
    int last;
};

// A run is a stretch of consecutive numbers with one label: the lock word in files 0 to 6 and the
// release word in 7 to 20 give two runs. Labels are what is compared, so two unreadable files join
// even if their error codes differ.
std::vector<Run> RunsOf(const std::vector<OrderFileState>& files, Language language) {
    std::vector<Run> runs;
    for (const OrderFileState& file : files) {
        const std::string label = LabelOf(file, language);
        if (!runs.empty() && runs.back().label == label && runs.back().last + 1 == file.number) {
            runs.back().last = file.number;
        } else {
            runs.push_back({label, file.number, file.number});
        }
    }
    return runs;
}

// Works on labels because LabelOf returns a known word bare and other contents in quotes.
bool IsWord(const std::string& label) {
    return label == ex::kLockWord || label == ex::kReleaseWord || label == ex::kShutdownWord ||
           label == ex::kWindowWord;
}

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

RoomReader SystemRoomReader(bool remote) {
    // `remote` is captured by value, as the returned reader outlives this call.
    return {KindAt, [remote](const std::string& path) { return ReadKeepsTimes(path, remote); },
            [](const std::string& path) { return ex::ReadOrderLine(path, ex::AccessTime::kKeep); }};
}

// Gives kWrittenOrderFiles entries in order of number, whatever is on the disk: a file that cannot
// be read leaves an entry without a line, not a gap. Exceptions other than FileError pass through
// to the caller.
std::vector<OrderFileState> ReadRoom(const std::string& folder, const RoomReader& reader) {
    std::vector<OrderFileState> files;
    for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
        OrderFileState file;
        file.number = n;
        const std::string path = ex::OrderPathFor(folder, n);
        file.kind = reader.kindAt(path);
        // Reading is limited to regular files: opening a FIFO can block until a writer comes, and
        // a link would lead to some other file.
        if (file.kind == FileKind::kRegular) {
            // Asked before the file is read, because afterwards its access time may have moved
            // already.
            if (!reader.readKeepsTimes(path)) {
                file.skipped = true;
            } else {
                try {
                    file.line = reader.readLine(path);
                } catch (const ex::FileError& error) {
                    file.errorCode = error.code();
                }
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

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
        // With two runs the second reaches to the last file, so its start is enough, as in "from
        // 7". With three or more the ranges are written out, the last one too. Comparing addresses
        // finds the last run because the loop goes by reference.
        if (&run == &runs.back() && runs.size() == 2) {
            words += Say(language, run.label + " from " + std::to_string(run.first),
                         std::to_string(run.first) + " から " + run.label);
        } else {
            words += Say(language, run.label + " in " + Range(run.first, run.last),
                         Range(run.first, run.last) + " は " + run.label);
        }
    }
    // Two runs with a known word from file 0 on are taken for a click that wrote upwards and broke
    // off. What the second run holds plays no part: the lock word in 0 to 6 and missing files from
    // 7 also give "stopped at file 7".
    if (runs.size() == 2 && IsWord(runs[0].label) && runs[0].first == 0) {
        const std::string at = std::to_string(runs[1].first);
        words += Say(language, ": the last click stopped at file " + at + "; click again",
                     "：最後のクリックはファイル " + at + " で止まりました。もう一度押してください");
        // A break exactly at kReadOrderFiles leaves one word in the files that seats read, so the
        // text adds that they agree although the click did not finish.
        if (runs[1].first == ex::kReadOrderFiles) {
            words += Say(language, " (seats read 0\u201319 only, so they all see " + runs[0].label + ")",
                         "（生徒機が読むのは 0\u201319 だけなので、全台に " + runs[0].label + " が見えます）");
        }
    }
    return words;
}

// A file gets a finding of its own for being of the wrong kind or for denied access; another read
// error shows as "unreadable" in the summary. The summary is added whatever was found before, so
// the result is not empty.
Findings JudgeRoom(const std::vector<OrderFileState>& files, Language language) {
    Findings findings;
    for (const OrderFileState& file : files) {
        const std::string name = "data/order" + std::to_string(file.number) + ".ini";
        if (file.kind != FileKind::kRegular && file.kind != FileKind::kMissing) {
            findings.push_back(
                {"orders", Status::kFail,
                 Say(language, name + " is " + KindName(file.kind, language),
                     name + " が" + KindName(file.kind, language) + "です"),
                 Say(language,
                     "a seat opens whatever stands at the name (a link leads it to a file someone else chose; a pipe "
                     "or a device gives it no order), and the console cannot write it",
                     "生徒機はその名前にあるものを開きます（リンクなら誰かが選んだファイルを読み、パイプやデバイスなら"
                     "命令が"
                     "読めません）。先生機も書けません"),
                 Say(language, "remove it on the server; the next click writes a regular file",
                     "サーバーで取り除いてください。次のクリックで普通のファイルが書かれます")});
        } else if (file.errorCode == ex::ErrorCode::kAccessDenied) {
            findings.push_back(
                {"orders", Status::kFail,
                 Say(language, name + " cannot be read by this account", name + " をこのアカウントは読めません"),
                 Say(language, "a seat that draws it hides its window", "これを引いた生徒機はウィンドウを隠します"),
                 Say(language, "let every seat's account read the order files",
                     "全生徒機のアカウントが命令ファイルを読めるようにしてください")});
        }
    }
    Finding summary;
    summary.topic = "orders";
    summary.found = SummarizeWords(files, language);
    const std::vector<Run> runs = RunsOf(files, language);
    // The size test comes first, so front() is not reached with an empty list. With one run the
    // first file speaks for the others, since their labels are equal.
    const bool allMissing = runs.size() == 1 && files.front().kind == FileKind::kMissing;
    const bool oneWord = runs.size() == 1 && IsWord(runs[0].label);
    if (allMissing) {
        summary.status = Status::kWarn;
        summary.why = Say(language, "no click has reached this folder yet: every seat's poll finds no file",
                          "まだどのクリックもこのフォルダに届いていません。生徒機の読み取りはファイルを見つけません");
        summary.todo = Say(language, "click \"解除\" on the console once it runs in this folder",
                           "先生機をこのフォルダで起動して「解除」を押してください");
    } else if (!oneWord) {
        const bool stopped = runs.size() == 2 && IsWord(runs[0].label);
        bool skipped = false;
        for (const OrderFileState& file : files) {
            skipped = skipped || file.skipped;
        }
        summary.status = Status::kWarn;
        summary.why = Say(language, "seats follow whichever file they draw, so the room does not show one state",
                          "生徒機は引いたファイルに従うので、教室が一つの状態になりません");
        // A stopped click's words say already what to do.
        summary.todo =
            stopped ? ""
                    : Say(language, "click the button again on the console", "先生機でもう一度ボタンを押してください");
        // Comes after the general wording and replaces it, also for a stopped click: labels of
        // "not read" may be the whole reason for the mixed picture, and then another account helps
        // where another click would not.
        if (skipped) {
            summary.why = Say(language,
                              "files marked \"not read\" were left unread: reading them as this account would move "
                              "their access time, which the seats' polls are checked by",
                              "「未読」のファイルは読んでいません。このアカウントで読むとアクセス時刻が動き、生徒機の"
                              "読み取りの確認に使えなくなるためです");
            summary.todo = Say(language, "run the check as the files' owner or as root to read them",
                               "読むには、ファイルの持ち主か root でチェックを実行してください");
        }
    }
    findings.push_back(std::move(summary));
    return findings;
}

}  // namespace nivara::check
