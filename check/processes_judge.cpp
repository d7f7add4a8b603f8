/*
 * Judges the running programs in two passes and a last check. Processes are first gathered into
 * groups, then each group becomes one finding, and a seat's machine on which no seat was met gets
 * a warning at the end. The groups hold pointers into the caller's process list, which stays
 * unchanged throughout. The wording helpers take a whole group or its subject, so a group of one
 * and a group of many go down the same path. Findings come out in the order in which the process
 * list first shows each group.
 */
#include "processes_judge.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace nivara::check {

namespace {

// "NivaraSeat (pid 42, account student01)", or for several
// "3 NivaraSeat processes (pids 42, 43, 44; accounts student01, student02)".
std::string Who(const std::vector<const ProgramProcess*>& processes, Language language) {
    // Needs at least one process, since front() of an empty vector is undefined; a group is only
    // ever made by adding a process to it. The first one's program name stands for all, as the
    // program is part of the group's key.
    const ProgramProcess& first = *processes.front();
    if (processes.size() == 1) {
        return first.program + " (pid " + std::to_string(first.pid) + ", " + Say(language, "account ", "アカウント ") +
               first.account + ")";
    }
    std::string pids;
    std::vector<std::string> accounts;
    for (const ProgramProcess* process : processes) {
        pids += (pids.empty() ? "" : ", ") + std::to_string(process->pid);
        // Each account is named once, in the order met, while every pid is listed: three processes
        // of b, a and b give three pids but "b, a".
        if (std::find(accounts.begin(), accounts.end(), process->account) == accounts.end()) {
            accounts.push_back(process->account);
        }
    }
    std::string names;
    for (const std::string& account : accounts) {
        names += (names.empty() ? "" : ", ") + account;
    }
    const std::string count = std::to_string(processes.size());
    return Say(language,
               count + " " + first.program + " processes (pids " + pids + "; " +
                   (accounts.size() == 1 ? "account " : "accounts ") + names + ")",
               first.program + " " + count + " 個（pid " + pids + "、アカウント " + names + "）");
}

// Words the finding for a group whose folder is unknown. That is a warning and not a failure,
// because the process may well work in the right folder. `several` only steers the English
// grammar; the Japanese text is the same for one or many.
Finding Unseen(const std::string& who, bool several, WorkDirUnseen unseen, Language language) {
    std::string found;
    switch (unseen) {
        case WorkDirUnseen::kHidden:
            found = Say(language,
                        who + (several ? " run" : " runs") + "; the system hides " + (several ? "their" : "its") +
                            " working folder" + (several ? "s" : "") + " from this account",
                        who + " が動いています。作業フォルダはこのアカウントには見えません");
            break;
        case WorkDirUnseen::kEnded:
            found = Say(language, who + " ended while the check looked at " + (several ? "them" : "it"),
                        who + " はチェックが調べている間に終わりました");
            break;
        case WorkDirUnseen::kTooLong:
            found = Say(language, who + (several ? " run" : " runs") + " in a folder too long for the system to name",
                        who + " はシステムが名前を示せないほど長いフォルダで動いています");
            break;
        case WorkDirUnseen::kOther:
            found = Say(language,
                        who + (several ? " run" : " runs") + "; the system does not name " +
                            (several ? "their" : "its") + " working folder",
                        who + " が動いています。作業フォルダをシステムが示しません");
            break;
    }
    return {"programs", Status::kWarn, found,
            Say(language, "whether it polls this folder cannot be told from here",
                "このフォルダを見ているかどうかはここからは分かりません"),
            unseen == WorkDirUnseen::kEnded
                ? Say(language, "run the check again", "もう一度チェックしてください")
                : Say(language,
                      "run the check as that account or, on Linux, as root; on Windows no account sees it: "
                      "compare the seat's start entry",
                      "そのアカウントか、Linux では root で実行してください。Windows "
                      "ではどのアカウントにも見えないので、生徒機の起動項目と比べてください")};
}

}  // namespace

Findings JudgeRunningPrograms(const std::string& folder, const ProcessList& running, Role role, Language language) {
    Findings findings;
    bool seatSeen = false;
    // Grouped in the order first met: (program, folder) for the seen ones,
    // (program, reason) for the unseen ones.
    std::vector<std::tuple<std::string, std::string, int>> order;
    // The map sorts by key, so walking it would put NivaraDesk before NivaraSeat whatever the list
    // said; `order` keeps the sequence for the second pass.
    std::map<std::tuple<std::string, std::string, int>, std::vector<const ProgramProcess*>> groups;
    for (const ProgramProcess& process : running.processes) {
        // A seat with a hidden folder still counts as running, but one that ended does not. Where
        // the folder was read, `unseen` keeps its default kHidden, so that seat counts too.
        seatSeen = seatSeen || (process.program == "NivaraSeat" && process.unseen != WorkDirUnseen::kEnded);
        // Each process in the folder is named on its own: the seats that do
        // their work are few on one machine.
        const bool here = process.workDir && *process.workDir == folder;
        // The number keeps the three cases apart: 0 and up is the reason for an unseen folder, -1
        // is another folder, and below -1 is this folder with the pid worked in. Pid 42 here gives
        // -43, a group of its own, while two seats in /srv/b share ("NivaraSeat", "/srv/b", -1).
        const auto key = std::make_tuple(
            process.program, process.workDir ? *process.workDir : std::string(),
            process.workDir ? (here ? -1 - static_cast<int>(process.pid) : -1) : static_cast<int>(process.unseen));
        if (groups.find(key) == groups.end()) {
            order.push_back(key);
        }
        groups[key].push_back(&process);
    }
    for (const auto& key : order) {
        const std::vector<const ProgramProcess*>& processes = groups[key];
        const ProgramProcess& first = *processes.front();
        const std::string who = Who(processes, language);
        const bool several = processes.size() > 1;
        if (!first.workDir) {
            // Tested first, because the branches below dereference the folder.
            findings.push_back(Unseen(who, several, first.unseen, language));
        } else if (*first.workDir != folder) {
            // Both programs fail here, but the harm differs: a seat reads orders from the wrong
            // place, a console writes them there.
            findings.push_back(
                {"programs", Status::kFail,
                 Say(language, who + (several ? " run in " : " runs in ") + *first.workDir + ", not in " + folder,
                     who + " は " + folder + " でなく " + *first.workDir + " で動いています"),
                 first.program == "NivaraSeat"
                     ? Say(language, "it reads the orders of that folder, so it does not follow this room's console",
                           "そのフォルダの命令を読むので、この教室の先生機に従いません")
                     : Say(language, "it writes its orders into that folder, so this room's seats do not follow it",
                           "そのフォルダに命令を書くので、この教室の生徒機は従いません"),
                 Say(language, "end it and start it in " + folder, "終了させ、" + folder + " で起動し直してください")});
        } else {
            // The key leaves one process per group here, so the English needs no plural. The empty
            // reason and advice make the text report print the first sentence alone.
            findings.push_back({"programs", Status::kOk,
                                Say(language, who + " runs in " + folder, who + " が " + folder + " で動いています"),
                                "", ""});
        }
    }
    // A teacher's machine without a running console gets no finding.
    if (role == Role::kSeat && !seatSeen) {
        // One process without a readable name is enough for doubt, since it might be the seat.
        const bool cannotTell = !running.othersHiddenBy.empty() || running.unnamed > 0;
        if (cannotTell) {
            // A known cause wins over the count; with none and two unnamed processes, the text
            // says "2 processes whose name is hidden".
            const std::string by =
                !running.othersHiddenBy.empty()
                    ? running.othersHiddenBy
                    : Say(language, std::to_string(running.unnamed) + " processes whose name is hidden",
                          "名前の見えないプロセス " + std::to_string(running.unnamed) + " 個");
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language,
                     "whether a NivaraSeat runs on this machine cannot be told: other accounts' processes are hidden "
                     "from this one (" +
                         by + ")",
                     "この機械で NivaraSeat "
                     "が動いているかどうか分かりません。ほかのアカウントのプロセスはこのアカウントには"
                     "見えません（" +
                         by + "）"),
                 Say(language, "a seat of another account would not show here",
                     "ほかのアカウントの生徒機はここに出ません"),
                 Say(language, "run the check as root, or as the account the seat runs as",
                     "root か、生徒機が動くアカウントでチェックを実行してください")});
        } else {
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language, "no NivaraSeat runs on this machine", "この機械で NivaraSeat が動いていません"),
                 Say(language, "this machine does not follow the console until a seat runs",
                     "生徒機が動くまで、この機械は先生機に従いません"),
                 Say(language,
                     "log in on the desktop (it starts from its start entry) or start NivaraSeat in " + folder,
                     "デスクトップにログインするか（起動項目から起動します）、" + folder +
                         " で NivaraSeat を起動してください")});
        }
    }
    return findings;
}

}  // namespace nivara::check
