#pragma once

// The running seats and consoles on this machine and the seat's start
// entry, judged against the folder being checked.

#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "processes.h"
#include "texts.h"

namespace nivara::check {

// `folder` as the system names it (absolute, links resolved), so that it
// compares with a process's working folder.
Findings JudgePrograms(const std::string& folder, const std::vector<ProgramProcess>& running,
                       const std::optional<StartEntry>& startEntry, Role role, Language language);

// The role when none is given: a seat where NivaraSeat is installed and
// NivaraDesk is not, the teacher's machine otherwise.
Role DefaultRole(bool seatInstalled, bool deskInstalled);

}  // namespace nivara::check
