/*
 * Parses the text of a desktop entry and judges whether it lets a session start the seat in the
 * expected folder. The text is first cut into raw key and value pairs, and escapes are undone only
 * afterwards, because a list has to be split while its escaped semicolons can still be told from
 * separators. What depends on the environment, such as the resolved folder, the desktops and the
 * TryExec lookup, is not found out here: the caller has to fill it in between parsing and judging.
 * The judgement stops early when there is no entry or its contents were not read; otherwise the
 * findings add up, and the good one appears only when nothing else was found.
 */
#include "start_entry.h"

#include <algorithm>

namespace nivara::check {

namespace {

// The result is a view into the caller's buffer, so it must not outlive that buffer. Dropping '\r'
// lets files with CRLF line ends parse like others; text of blanks alone becomes empty.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "true" and "false" as the Desktop Entry standard writes them; "1" and "0" as GLib,
// which GNOME reads the entries with, also takes.
std::optional<bool> Boolean(const std::map<std::string, std::string>& group, const std::string& key) {
    // Nothing is returned both for a missing key and for a value that is none of the four
    // spellings, such as "True". The caller's value_or then supplies the default, which differs
    // from key to key.
    const auto found = group.find(key);
    if (found == group.end()) {
        return std::nullopt;
    }
    if (found->second == "true" || found->second == "1") {
        return true;
    }
    if (found->second == "false" || found->second == "0") {
        return false;
    }
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string joined;
    for (const std::string& item : items) {
        joined += (joined.empty() ? "" : separator) + item;
    }
    return joined;
}

// A folder named as written, without the slashes that end it: what Path=
// names when the system cannot resolve it.
std::string WithoutTrailingSlashes(std::string path) {
    // "/srv/room//" becomes "/srv/room". The size test keeps the root folder "/" from shrinking to
    // an empty string.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

// Walks the text line by line, shrinking the view from the front. Keys and values are copied into
// the map, so it stays valid after the text is gone.
std::map<std::string, std::string> DesktopEntryGroup(std::string_view text) {
    std::map<std::string, std::string> group;
    bool inGroup = false;
    while (!text.empty()) {
        // A last line without '\n' makes find return npos; min turns that into the rest of the
        // text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trimmed(text.substr(0, end));
        // Steps over the '\n' as well. The second min covers a last line that has none, where end
        // + 1 would lie past the end of the view.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Every header sets the flag anew, so keys after another group's header are skipped
            // until a [Desktop Entry] header comes again.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        // Only the first '=' splits the line: "Exec=run --a=b" gives the key "Exec" and the value
        // "run --a=b".
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        if (key.empty() || key.find('[') != std::string_view::npos) {
            continue;  // a localized value: none of the keys read here has one that counts
        }
        group[std::string(key)] = std::string(Trimmed(line.substr(equals + 1)));
    }
    return group;
}

std::string DesktopEntryString(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash as the very last character has nothing to escape and is kept; the check also
        // keeps the ++i below within the value.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // Moving on to the escaped character here means it is not looked at again: two backslashes
        // followed by 's' give one backslash and an 's', not a space.
        switch (value[++i]) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '\\':
                text += '\\';
                break;
            default:  // not an escape: kept as written
                text += '\\';
                text += value[i];
        }
    }
    return text;
}

// Splits first and unescapes each item afterwards. "GNOME;;KDE;" gives GNOME and KDE: empty items
// are dropped, so the closing ';' adds none.
std::vector<std::string> DesktopEntryList(std::string_view value) {
    std::vector<std::string> items;
    std::string item;  // as written, but "\;" already a ';'
    const auto end = [&] {
        if (!item.empty()) {
            items.push_back(DesktopEntryString(item));
        }
        item.clear();
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Takes a backslash together with the character after it. Only "\;" is resolved here;
        // other pairs are copied whole for DesktopEntryString to undo. So in two backslashes
        // followed by ';' the pair is used up first, and the ';' still ends the item.
        if (value[i] == '\\' && i + 1 < value.size()) {
            item += value[i + 1] == ';' ? std::string(";") : std::string(value.substr(i, 2));
            ++i;
        } else if (value[i] == ';') {
            end();
        } else {
            item += value[i];
        }
    }
    // The last item need not be followed by a ';', so it is closed here.
    end();
    return items;
}

StartEntry StartEntryFrom(std::string where, std::string_view text) {
    const auto group = DesktopEntryGroup(text);
    // The remaining fields start from their defaults; read stays kRead, since having the text
    // means the file was read.
    StartEntry entry{std::move(where), std::nullopt};
    const auto value = [&](const std::string& key) -> std::optional<std::string> {
        const auto found = group.find(key);
        return found == group.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // An empty Path= counts as no folder at all, so the judgement reports it as "no folder".
    if (const auto path = value("Path"); path && !path->empty()) {
        entry.folder = DesktopEntryString(*path);
    }
    // Without a usable value the entry counts as not hidden and as enabled. The second key is
    // stored negated: only "false" or "0" sets gnomeDisabled.
    entry.hidden = Boolean(group, "Hidden").value_or(false);
    entry.gnomeDisabled = !Boolean(group, "X-GNOME-Autostart-enabled").value_or(true);
    entry.onlyShowIn = DesktopEntryList(value("OnlyShowIn").value_or(""));
    entry.notShowIn = DesktopEntryList(value("NotShowIn").value_or(""));
    // An empty TryExec= sets no condition.
    if (const auto tryExec = value("TryExec"); tryExec && !tryExec->empty()) {
        entry.tryExec = DesktopEntryString(*tryExec);
    }
    return entry;
}

// Names are compared exactly, case included, and one match among the session's desktops is enough.
// With desktops "ubuntu" and "GNOME", OnlyShowIn=GNOME shows the entry; adding NotShowIn=ubuntu
// hides it again, as NotShowIn wins. With no desktops, a non-empty OnlyShowIn is not met.
bool ShownOn(const StartEntry& entry, const std::vector<std::string>& desktops) {
    const auto listed = [&](const std::vector<std::string>& list) {
        return std::any_of(desktops.begin(), desktops.end(), [&](const std::string& desktop) {
            return std::find(list.begin(), list.end(), desktop) != list.end();
        });
    };
    return (entry.onlyShowIn.empty() || listed(entry.onlyShowIn)) && !listed(entry.notShowIn);
}

// The role counts only when there is no entry: a seat then gets a warning, other roles get no
// finding. An entry that exists is judged the same way for every role.
Findings JudgeStartEntry(const std::string& folder, const std::optional<StartEntry>& entry, Role role,
                         Language language) {
    Findings findings;
    if (!entry) {
        if (role == Role::kSeat) {
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language, "no start entry for the seat is installed", "生徒機の起動項目がありません"),
                 Say(language, "the seat does not start at login", "ログインしても生徒機が起動しません"),
                 Say(language, "install the nivara-seat package", "nivara-seat パッケージを入れてください")});
        }
        return findings;
    }
    const std::string& where = entry->where;
    const std::string notStarted =
        Say(language, "the seat does not start at login", "ログインしても生徒機が起動しません");
    // The outcome of reading comes first: in the cases that return, the contents were not read, so
    // the fields below would hold only defaults and say nothing about the entry.
    switch (entry->read) {
        case EntryRead::kRead:
            break;
        case EntryRead::kUnanswered:
            findings.push_back({"programs", Status::kFail,
                                Say(language, "the start entries did not answer within 2 s (" + where + ")",
                                    "起動項目が 2 秒以内に応答しません（" + where + "）"),
                                Say(language, "the session reads them from the same folders at login and waits too",
                                    "ログイン時にセッションも同じフォルダを読み、同じく待たされます"),
                                Say(language, "check the server that holds the home folders",
                                    "ホームフォルダのあるサーバーを確かめてください")});
            return findings;
        case EntryRead::kNotRegular:
        case EntryRead::kTooLong:
        case EntryRead::kUnreadable: {
            // Worded to follow the file's name directly: the Japanese texts begin with the
            // particle that attaches to it.
            const std::string what = entry->read == EntryRead::kNotRegular
                                         ? Say(language, "is not a regular file", "は通常のファイルではありません")
                                     : entry->read == EntryRead::kTooLong
                                         ? Say(language, "is larger than 64 KiB", "は 64 KiB を超えています")
                                         : Say(language, "cannot be read (" + entry->readError + ")",
                                               "を読めません（" + entry->readError + "）");
            findings.push_back(
                {"programs", Status::kFail,
                 Say(language, "the start entry " + where + " " + what, "起動項目 " + where + " " + what),
                 Say(language, "the session cannot read it as a start entry, so " + notStarted,
                     "セッションは起動項目として読めないので、" + notStarted),
                 Say(language, "remove it or put the nivara-seat package's entry there",
                     "取り除くか、nivara-seat パッケージの起動項目に置き換えてください")});
            return findings;
        }
    }
    // From here on the checks do not return, so an entry with several obstacles gets a finding for
    // each and they can be removed in one go.
    if (entry->hidden) {
        findings.push_back(
            {"programs", Status::kFail,
             Say(language, "the start entry " + where + " says Hidden=true",
                 "起動項目 " + where + " は Hidden=true です"),
             Say(language,
                 "the session takes the entry as deleted (and it hides the system's entry of the same name), so " +
                     notStarted,
                 "セッションはこの項目を削除されたものとみなす（同名のシステムの項目も隠す）ので、" + notStarted),
             Say(language, "remove the Hidden line, or remove the entry if it is a user's copy",
                 "Hidden の行を消すか、ユーザーのコピーならその項目を消してください")});
    }
    if (entry->gnomeDisabled) {
        findings.push_back(
            {"programs", Status::kFail,
             Say(language, "the start entry " + where + " says X-GNOME-Autostart-enabled=false",
                 "起動項目 " + where + " は X-GNOME-Autostart-enabled=false です"),
             Say(language, "GNOME and systemd's autostart take it as switched off, so " + notStarted,
                 "GNOME と systemd の自動起動はこれを無効とみなすので、" + notStarted),
             Say(language, "remove that line (the desktop's startup settings write it when the seat is switched off)",
                 "その行を消してください（デスクトップの自動起動の設定で生徒機を切るとこの行が書かれます）")});
    }
    if (!entry->onlyShowIn.empty() || !entry->notShowIn.empty()) {
        std::string rule;
        if (!entry->onlyShowIn.empty()) {
            rule += "OnlyShowIn=" + Joined(entry->onlyShowIn, ";");
        }
        if (!entry->notShowIn.empty()) {
            // The std::string is needed for the '+': two plain literals cannot be joined. With
            // both lists the rule reads, for example, "OnlyShowIn=GNOME;Unity, NotShowIn=KDE".
            rule += (rule.empty() ? "" : ", ") + std::string("NotShowIn=") + Joined(entry->notShowIn, ";");
        }
        // Unknown desktops give a warning, not a failure, because the rule may well let the
        // students' sessions through. ShownOn dereferences the list, so this test has to come
        // first.
        if (!entry->desktops) {
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language, "the start entry " + where + " starts the seat on some desktops only (" + rule + ")",
                     "起動項目 " + where + " は一部のデスクトップでだけ生徒機を起動します（" + rule + "）"),
                 Say(language,
                     "which desktop the seats' sessions run cannot be told here: XDG_CURRENT_DESKTOP is not set, as "
                     "over ssh",
                     "生徒機のセッションのデスクトップはここでは分かりません（ssh 経由のように XDG_CURRENT_DESKTOP "
                     "がありません）"),
                 Say(language,
                     "run the check in a student's desktop session, or remove the rule if the seat must start "
                     "everywhere",
                     "生徒のデスクトップのセッションで実行するか、どこでも起動させるならその規則を消してください")});
        } else if (!ShownOn(*entry, *entry->desktops)) {
            const std::string desktops = Joined(*entry->desktops, ":");
            findings.push_back(
                {"programs", Status::kFail,
                 Say(language,
                     "the start entry " + where + " leaves out this session's desktop " + desktops + " (" + rule + ")",
                     "起動項目 " + where + " はこのセッションのデスクトップ " + desktops + " を除いています（" + rule +
                         "）"),
                 Say(language, "on this desktop " + notStarted, "このデスクトップでは" + notStarted),
                 Say(language, "remove the rule or name " + desktops + " in it",
                     "その規則を消すか、" + desktops + " を加えてください")});
        }
    }
    if (entry->tryExec) {
        // A name without a slash is searched for on PATH, which may differ in the student's
        // session, so a miss is only a warning. A name with a slash does not depend on PATH, so a
        // miss is a failure.
        const bool named = entry->tryExec->find('/') == std::string::npos;
        // Tests whether an answer exists at all; the branch below tests the answer itself. A
        // program that was found adds no finding.
        if (!entry->tryExecFound) {
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language,
                     "the start entry " + where + " starts the seat only if " + *entry->tryExec +
                         " is found (TryExec), and this environment has no PATH to look for it",
                     "起動項目 " + where + " は " + *entry->tryExec +
                         " があるときだけ生徒機を起動します（TryExec）。この環境には探す PATH がありません"),
                 Say(language, "whether the session finds it cannot be told here",
                     "セッションが見つけるかどうかはここでは分かりません"),
                 Say(language, "run the check in a student's session", "生徒のセッションで実行してください")});
        } else if (!*entry->tryExecFound) {
            findings.push_back(
                {"programs", named ? Status::kWarn : Status::kFail,
                 Say(language,
                     "the start entry " + where + " starts the seat only if " + *entry->tryExec +
                         " is found (TryExec): " + (named ? "it is not on this PATH" : "there is no such program"),
                     "起動項目 " + where + " は " + *entry->tryExec +
                         " があるときだけ生徒機を起動します（TryExec）が、" +
                         (named ? "この PATH にありません" : "そのプログラムがありません")),
                 named ? Say(language, "a session whose PATH does not have it does not start the seat either",
                             "PATH にそれのないセッションでも生徒機は起動しません")
                       : Say(language, notStarted, notStarted),
                 Say(language, "remove the TryExec line or install the program it names",
                     "TryExec の行を消すか、そのプログラムを入れてください")});
        }
    }
    // `folder` is the name the system gives, so the resolved name is compared when there is one: a
    // Path= that goes through a link to the same folder then matches. Otherwise the written path
    // is compared without its closing slashes, so "/srv/room/" still equals "/srv/room".
    const std::string compared =
        entry->resolvedFolder ? *entry->resolvedFolder : WithoutTrailingSlashes(entry->folder.value_or(""));
    // An entry without Path= is reported whatever `compared` holds. This warning is added to
    // earlier findings, while the OK below needs both a matching folder and an empty list.
    if (!entry->folder || compared != folder) {
        const std::string named = entry->folder ? *entry->folder : Say(language, "no folder", "フォルダ無し");
        findings.push_back(
            {"programs", Status::kWarn,
             Say(language, "the start entry " + where + " starts the seat in " + named + ", not in " + folder,
                 "起動項目 " + where + " は生徒機を " + folder + " でなく " + named + " で起動します"),
             Say(language, "seats started by it poll that folder", "それで起動した生徒機はそのフォルダを見ます"),
             Say(language, "set Path=" + folder + " in it (or check the folder the entry names)",
                 "その中の Path= を " + folder + " にしてください（または起動項目のフォルダを確かめてください）")});
    } else if (findings.empty()) {
        findings.push_back({"programs", Status::kOk,
                            Say(language, "the start entry " + where + " starts the seat in " + folder,
                                "起動項目 " + where + " は生徒機を " + folder + " で起動します"),
                            "", ""});
    }
    return findings;
}

}  // namespace nivara::check
