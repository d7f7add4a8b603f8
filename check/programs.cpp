#include "programs.h"

namespace nivara::check {

Role DefaultRole(bool seatInstalled, bool deskInstalled) {
    return seatInstalled && !deskInstalled ? Role::kSeat : Role::kTeacher;
}

Findings JudgePrograms(const std::string& folder, const std::optional<StartEntry>& startEntry, Role role,
                       Language language) {
    Findings findings;
    if (startEntry) {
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
