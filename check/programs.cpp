/*
 * Passes on the findings about the seat's start entry, and picks a role from what is installed.
 */
#include "programs.h"

namespace nivara::check {

// Both programs installed, or neither, gives the teacher's role.
Role DefaultRole(bool seatInstalled, bool deskInstalled) {
    return seatInstalled && !deskInstalled ? Role::kSeat : Role::kTeacher;
}

Findings JudgePrograms(const std::string& folder, const std::optional<StartEntry>& startEntry, Role role,
                       Language language) {
    Findings findings;
    for (Finding& finding : JudgeStartEntry(folder, startEntry, role, language)) {
        findings.push_back(std::move(finding));
    }
    return findings;
}

}  // namespace nivara::check
