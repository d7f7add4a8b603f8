/*
 * Turns a list of running programs and the seat's start entry into findings under the topic
 * "programs". JudgePrograms gets both as arguments and asks the system nothing itself, so it
 * judges a picture its caller took. It goes through the processes first, then looks for a missing
 * seat, then at the start entry, and the findings come back in that order. The role decides
 * whether something absent is worth a warning, and DefaultRole derives a role from what is
 * installed.
 */
#include "programs.h"

namespace nivara::check {

// The && is taken before the ?:, so kSeat needs both halves: the seat installed and the desk not.
// With both programs installed, or neither, the answer is kTeacher.
Role DefaultRole(bool seatInstalled, bool deskInstalled) {
    return seatInstalled && !deskInstalled ? Role::kSeat : Role::kTeacher;
}

// Folders are compared as plain text, so a trailing slash or an unresolved link in `folder` would
// turn a matching program into a FAIL. For a teacher's machine with nothing running and no start
// entry the result is empty.
Findings JudgePrograms(const std::string& folder, const std::vector<ProgramProcess>& running,
                       const std::optional<StartEntry>& startEntry, Role role, Language language) {
    Findings findings;
    bool seatRuns = false;
    for (const ProgramProcess& process : running) {
        // Set before the folder is looked at: a seat in another folder, or with a hidden one,
        // still counts as running. It gets its own finding and not the one about no seat as well.
        seatRuns = seatRuns || process.program == "NivaraSeat";
        const std::string who = process.program + " (pid " + std::to_string(process.pid) + ", " +
                                Say(language, "account ", "アカウント ") + process.account + ")";
        // A workDir without a value is neither a match nor a mismatch, hence WARN. This test has
        // to come first because the next branch dereferences it.
        if (!process.workDir) {
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language, who + " runs; the system hides its working folder from this account",
                     who + " が動いています。作業フォルダはこのアカウントには見えません"),
                 Say(language, "whether it polls this folder cannot be told from here",
                     "このフォルダを見ているかどうかはここからは分かりません"),
                 Say(language,
                     "run the check as that account or, on Linux, as root; on Windows no account sees it: "
                     "compare the seat's start entry",
                     "そのアカウントか、Linux では root で実行してください。Windows "
                     "ではどのアカウントにも見えないので、"
                     "生徒機の起動項目と比べてください")});
        } else if (*process.workDir != folder) {
            findings.push_back(
                {"programs", Status::kFail,
                 Say(language, who + " runs in " + *process.workDir + ", not in " + folder,
                     who + " は " + folder + " でなく " + *process.workDir + " で動いています"),
                 process.program == "NivaraSeat"
                     ? Say(language, "it reads the orders of that folder, so it does not follow this room's console",
                           "そのフォルダの命令を読むので、この教室の先生機に従いません")
                     : Say(language, "it writes its orders into that folder, so this room's seats do not follow it",
                           "そのフォルダに命令を書くので、この教室の生徒機は従いません"),
                 Say(language, "end it and start it in " + folder, "終了させ、" + folder + " で起動し直してください")});
        } else {
            findings.push_back({"programs", Status::kOk,
                                Say(language, who + " runs in " + folder, who + " が " + folder + " で動いています"),
                                "", ""});
        }
    }
    if (role == Role::kSeat && !seatRuns) {
        findings.push_back(
            {"programs", Status::kWarn,
             Say(language, "no NivaraSeat runs on this machine", "この機械で NivaraSeat が動いていません"),
             Say(language, "this machine does not follow the console until a seat runs",
                 "生徒機が動くまで、この機械は先生機に従いません"),
             Say(language, "log in on the desktop (it starts from its start entry) or start NivaraSeat in " + folder,
                 "デスクトップにログインするか（起動項目から起動します）、" + folder +
                     " で NivaraSeat を起動してください")});
    }
    if (startEntry) {
        // The left side guards the dereference on the right. An entry is judged whatever the role;
        // a missing one matters to the seat role alone.
        if (!startEntry->folder || *startEntry->folder != folder) {
            const std::string named =
                startEntry->folder ? *startEntry->folder : Say(language, "no folder", "フォルダ無し");
            findings.push_back(
                {"programs", Status::kWarn,
                 Say(language,
                     "the start entry " + startEntry->where + " starts the seat in " + named + ", not in " + folder,
                     "起動項目 " + startEntry->where + " は生徒機を " + folder + " でなく " + named + " で起動します"),
                 Say(language, "seats started by it poll that folder", "それで起動した生徒機はそのフォルダを見ます"),
                 Say(language, "set Path=" + folder + " in it (or check the folder the entry names)",
                     "その中の Path= を " + folder + " にしてください（または起動項目のフォルダを確かめてください）")});
        } else {
            findings.push_back({"programs", Status::kOk,
                                Say(language, "the start entry " + startEntry->where + " starts the seat in " + folder,
                                    "起動項目 " + startEntry->where + " は生徒機を " + folder + " で起動します"),
                                "", ""});
        }
    } else if (role == Role::kSeat) {
        findings.push_back(
            {"programs", Status::kWarn,
             Say(language, "no start entry for the seat is installed", "生徒機の起動項目がありません"),
             Say(language, "the seat does not start at login", "ログインしても生徒機が起動しません"),
             Say(language, "install the nivara-seat package", "nivara-seat パッケージを入れてください")});
    }
    return findings;
}

}  // namespace nivara::check
