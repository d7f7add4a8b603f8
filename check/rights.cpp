/*
 * Turns the room's snapshot into write rights per path, and those into findings worded for one
 * role. RightsFrom copies what the snapshot already knows and adds the teachers' group, the
 * administrator flag and the account name; JudgeRights then works on that value alone. Its lists
 * hold pointers into the RoomRights it was given, and Names tells the folder and data apart by
 * address, so a list and the rights passed with it must belong together. A seat is judged by what
 * its account can write and returns early; the code after that is for the teacher, whose account
 * must be able to write.
 */
#include "rights.h"

#include "access.h"
#include "order_file.h"
#include "room.h"
#include "teachers_group.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

// exists can be true while both write flags stay false: that is a link not looked through. For an
// order name linked to a present file the result is exists true, link true, mayWrite false, so
// JudgeRights does not count it as writable.
PathRights RightsOf(const std::string& path, const PathFacts& facts, bool lookThroughLink) {
    PathRights rights;
    rights.path = path;
    rights.link = facts.kind == FileKind::kLink;
    rights.linkTarget = facts.linkTarget;
    // A path that could not be looked at counts as not there, as does a link whose target is
    // missing.
    rights.exists = facts.kind != FileKind::kMissing && facts.kind != FileKind::kUnknown &&
                    (!rights.link || facts.throughKind != FileKind::kMissing);
    if (rights.exists && (!rights.link || lookThroughLink)) {
        rights.mayWrite = facts.mayWrite;
        rights.othersMayWrite = facts.othersMayWrite;
        // Asked only when others may write, so a group name here implies othersMayWrite;
        // JudgeRights relies on that when it splits only the othersWrite list.
        if (rights.othersMayWrite) {
            rights.teachersGroup = OwnWritersGroup(path);
        }
    }
    return rights;
}

// The paths in short: the folder as it stands, data and the order files by
// their names under it, all 21 order files as one.
std::string Names(const std::vector<const PathRights*>& paths, const RoomRights& rights, Language language) {
    std::string names;
    std::vector<std::string> orderFiles;
    for (const PathRights* path : paths) {
        // Compared by address, not by text: a pointer to a copy of the folder's entry would land
        // among the order files.
        if (path == &rights.folder) {
            names += (names.empty() ? "" : ", ") + path->path;
        } else if (path == &rights.data) {
            names += names.empty() ? "data" : ", data";
        } else {
            // Keeps the last path component: "/srv/room/data/order3.ini" gives "order3.ini".
            // Without a separator npos + 1 wraps to 0 and the whole text stays.
            orderFiles.push_back(path->path.substr(path->path.find_last_of("/\\") + 1));
        }
    }
    if (orderFiles.size() == static_cast<std::size_t>(ex::kWrittenOrderFiles)) {
        names += (names.empty() ? "" : ", ") + Say(language, "all 21 order files", "命令ファイル 21 個すべて");
    } else {
        for (const std::string& file : orderFiles) {
            names += (names.empty() ? "data/" : ", data/") + file;
        }
    }
    return names;
}

}  // namespace

RoomRights RightsFrom(const RoomSnapshot& room, const std::string& named, const std::string& folder) {
    RoomRights rights;
    // The facts come from the look at the name as given, so a link there is seen, while the path
    // shown is the canonical one.
    rights.folder = RightsOf(folder, room.folder, true);
    rights.folder.path = folder;
    rights.folderNamed = named;
    rights.data = RightsOf(folder + ex::kPathSeparator + "data", room.data, true);
    for (const OrderFileState& file : room.files) {
        // A link at an order name is not looked through: the console
        // refuses it whatever the rights say, and the room's reading names it.
        PathRights rightsOfFile = RightsOf(ex::OrderPathFor(folder, file.number), file.facts, false);
        // Files left out here still matter to the teacher: creating them takes the right to write
        // data, which JudgeRights checks on its own.
        if (rightsOfFile.exists) {
            rights.orderFiles.push_back(std::move(rightsOfFile));
        }
    }
    rights.administrator = IsAdministrator();
    rights.account = AccountName();
    return rights;
}

Findings JudgeRights(const RoomRights& rights, Role role, Language language) {
    // The folder stays out of this list, so othersWrite speaks of data and order files only; a
    // seat adds the folder to its own list below.
    std::vector<const PathRights*> room;  // data and the order files
    if (rights.data.exists) {
        room.push_back(&rights.data);
    }
    for (const PathRights& file : rights.orderFiles) {
        room.push_back(&file);
    }
    std::vector<const PathRights*> othersWrite;
    for (const PathRights* path : room) {
        if (path->othersMayWrite) {
            othersWrite.push_back(path);
        }
    }
    Findings findings;
    // A link an administrator made at the folder or at data is judged
    // through; it is named, so that nobody is misled by the path.
    const auto nameLink = [&](const PathRights& path, const std::string& name) {
        if (path.link) {
            findings.push_back({"rights", Status::kOk,
                                Say(language,
                                    name + " is a symbolic link to " + path.linkTarget +
                                        (path.exists ? ": its rights are judged there" : ", which is missing"),
                                    name + " は " + path.linkTarget + " へのシンボリックリンクです" +
                                        (path.exists ? "（権限はリンク先で判断します）" : "（リンク先がありません）")),
                                "", ""});
        }
    };
    // The canonical path would hide the link, so the name as given is shown when there is one.
    nameLink(rights.folder, rights.folderNamed.empty() ? rights.folder.path : rights.folderNamed);
    nameLink(rights.data, "data");
    if (role == Role::kSeat) {
        // An administrator passes the access checks, so mayWrite tells nothing about a student;
        // only othersMayWrite is judged before returning.
        if (rights.administrator) {
            findings.push_back({"rights", Status::kWarn,
                                Say(language, "run as " + rights.account + ", who may write everything",
                                    rights.account + " として実行しました（何でも書けます）"),
                                Say(language, "what a student's account may write cannot be told from here",
                                    "ここからは生徒のアカウントに何が書けるか分かりません"),
                                Say(language, "run NivaraCheck --seat as a student's account",
                                    "生徒のアカウントで NivaraCheck --seat を実行してください")});
            // No allowance for a teachers' group here: the list has not been split yet, and on a
            // seat any path in it is a failure.
            if (!othersWrite.empty()) {
                findings.push_back(
                    {"rights", Status::kFail,
                     Say(language, "others than the owner may write " + Names(othersWrite, rights, language),
                         Names(othersWrite, rights, language) + " は持ち主以外も書けます"),
                     Say(language, "a student could lock, release or end every seat",
                         "生徒が全生徒機をロック・解除・終了できます"),
                     Say(language, "let only the teacher's account write data and the order files",
                         "data と命令ファイルは先生のアカウントだけが書けるようにしてください")});
            }
            return findings;
        }
        std::vector<const PathRights*> writable;
        // The folder counts as well: an account that may write it can create a missing data, or
        // may be able to rename data and put its own in place.
        if (rights.folder.exists && rights.folder.mayWrite) {
            writable.push_back(&rights.folder);
        }
        for (const PathRights* path : room) {
            if (path->mayWrite) {
                writable.push_back(path);
            }
        }
        if (!writable.empty()) {
            findings.push_back(
                {"rights", Status::kFail,
                 Say(language, "this account (" + rights.account + ") may write " + Names(writable, rights, language),
                     "このアカウント（" + rights.account + "）は " + Names(writable, rights, language) +
                         " に書き込めます"),
                 Say(language, "a student could lock, release or end every seat",
                     "生徒が全生徒機をロック・解除・終了できます"),
                 Say(language,
                     "let only the teacher's account write the share (mount it ro on the seats; see the admin guide)",
                     "共有は先生のアカウントだけが書けるようにしてください（生徒機では ro "
                     "でマウント。管理者ガイド参照）")});
        } else {
            // Also reached when data and the order files are missing and the folder cannot be
            // written.
            findings.push_back(
                {"rights", Status::kOk,
                 Say(language,
                     "this account (" + rights.account + ") may write neither the folder, data nor an order file",
                     "このアカウント（" + rights.account + "）はフォルダにも data にも命令ファイルにも書き込めません"),
                 "", ""});
        }
        return findings;
    }
    // The teacher's console creates data when it is missing and creates or
    // empties each order file.
    std::vector<const PathRights*> cannot;
    // Just one of the two rights is asked for. With data present and writable, a read-only folder
    // is no finding; with data missing, the folder must allow its creation.
    if (!rights.data.exists) {
        if (!rights.folder.mayWrite) {
            cannot.push_back(&rights.folder);
        }
    } else if (!rights.data.mayWrite) {
        cannot.push_back(&rights.data);
    }
    for (const PathRights& file : rights.orderFiles) {
        // A link at the name is refused by the console whatever the rights
        // say (its own failure, which the room's reading names).
        if (!file.mayWrite && !file.link) {
            cannot.push_back(&file);
        }
    }
    if (!cannot.empty()) {
        findings.push_back(
            {"rights", Status::kFail,
             Say(language, "this account (" + rights.account + ") cannot write " + Names(cannot, rights, language),
                 "このアカウント（" + rights.account + "）は " + Names(cannot, rights, language) + " に書き込めません"),
             Say(language, "the console's clicks fail with \"ファイルへのアクセスが拒否されました.\"",
                 "先生機のクリックが「ファイルへのアクセスが拒否されました.」で失敗します"),
             Say(language, "give the teacher's account write access to the share (on CIFS: rw and uid=)",
                 "先生のアカウントに共有への書き込み権限を与えてください（CIFS では rw と uid=）")});
    } else {
        findings.push_back({"rights", Status::kOk,
                            Say(language, "this account (" + rights.account + ") may create and write the order files",
                                "このアカウント（" + rights.account + "）は命令ファイルを作り、書き込めます"),
                            "", ""});
    }
    // A group of teachers the account is in may write on purpose: said, not warned of.
    std::vector<const PathRights*> teachersWrite;
    std::vector<const PathRights*> strangersWrite;
    // Paths without a group name go to strangersWrite. If data is open to a teachers' group and
    // one file to everyone, the first gives a kOk finding and the second a warning.
    for (const PathRights* path : othersWrite) {
        (path->teachersGroup.empty() ? strangersWrite : teachersWrite).push_back(path);
    }
    // From here on the list holds strangers' paths only, so the warning below does not name a path
    // twice.
    othersWrite = strangersWrite;
    if (!teachersWrite.empty()) {
        const std::string group = teachersWrite.front()->teachersGroup;
        findings.push_back({"rights", Status::kOk,
                            Say(language,
                                "the group " + group + ", which this account is in, may write " +
                                    Names(teachersWrite, rights, language) + " too",
                                "このアカウントが属するグループ " + group + " も " +
                                    Names(teachersWrite, rights, language) + " に書き込めます"),
                            Say(language, "every member of " + group + " can lock, release and end the room's seats",
                                group + " の全員が生徒機をロック・解除・終了できます"),
                            Say(language, "keep only teachers in " + group + " (getent group " + group + ")",
                                group + " には先生だけを入れてください（getent group " + group + "）")});
    }
    // Only a warning, where the same open path fails a seat check; it can follow either the kFail
    // or the kOk finding on the account's own rights.
    if (!othersWrite.empty()) {
        findings.push_back(
            {"rights", Status::kWarn,
             Say(language, "the group or everyone may write " + Names(othersWrite, rights, language),
                 Names(othersWrite, rights, language) + " はグループまたは全員が書けます"),
             Say(language, "someone else than the teacher can write the room", "先生以外の誰かが教室の命令を書けます"),
             Say(language, "see the admin guide's \"who can do what\"; chmod go-w on the server",
                 "管理者ガイドの「誰が何をできるか」を参照し、サーバーで chmod go-w してください")});
    }
    return findings;
}

}  // namespace nivara::check
