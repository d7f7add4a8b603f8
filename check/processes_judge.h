#pragma once

// The running seats and consoles on this machine, judged against the folder
// being checked: where each works, and what cannot be seen.

#include <string>

#include "finding.h"
#include "processes.h"
#include "texts.h"

namespace nivara::check {

// `folder` as the system names it (absolute, links resolved), so that it
// compares with a process's working folder. Processes of one program in
// one other folder, or unseen for one reason, make one finding with their
// count; "no NivaraSeat runs" is said only where every process is seen.
Findings JudgeRunningPrograms(const std::string& folder, const ProcessList& running, Role role, Language language);

}  // namespace nivara::check
