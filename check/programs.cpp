#include "programs.h"

namespace nivara::check {

Role DefaultRole(bool seatInstalled, bool deskInstalled) {
    return seatInstalled && !deskInstalled ? Role::kSeat : Role::kTeacher;
}

Findings JudgePrograms(const std::string& folder, const std::vector<ProgramProcess>& running,
                       const std::optional<StartEntry>& startEntry, Role role, Language language) {
    Findings findings;
    bool seatRuns = false;
    for (const ProgramProcess& process : running) {
        seatRuns = seatRuns || process.program == "NivaraSeat";
        const std::string who = process.program + " (pid " + std::to_string(process.pid) + ", " +
                                Say(language, "account ", "アカウント ") + process.account + ")";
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
    for (Finding& finding : JudgeStartEntry(folder, startEntry, role, language)) {
        findings.push_back(std::move(finding));
    }
    return findings;
}

}  // namespace nivara::check
