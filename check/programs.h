#pragma once

// The seat's start entry, judged against the folder being checked (the
// running programs: processes_judge.h).

#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "processes.h"
#include "texts.h"

namespace nivara::check {

// `folder` as the system names it (absolute, links resolved), so that it
// compares with the entry's folder.
Findings JudgePrograms(const std::string& folder, const std::optional<StartEntry>& startEntry, Role role,
                       Language language);

// The role when none is given: a seat where NivaraSeat is installed and
// NivaraDesk is not, the teacher's machine otherwise.
Role DefaultRole(bool seatInstalled, bool deskInstalled);

}  // namespace nivara::check
