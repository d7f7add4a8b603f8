#pragma once

// One run of the check: everything that touches the share runs with a
// deadline (deadline.h), so a share that stops answering becomes a FAIL
// within kShareDeadline instead of a hang.

#include <chrono>
#include <string>

#include "finding.h"
#include "report.h"
#include "texts.h"

namespace nivara::check {

// How long one look at the share may go unanswered: the seat's own limit
// for a poll (kPollAnswerTicks ticks of 500 ms).
std::chrono::milliseconds ShareDeadline();

// How long the one look at the room may take in all, however steadily a
// slow share answers each of its steps within ShareDeadline.
inline constexpr std::chrono::seconds kWholeLookLimit{8};

// The checks of `folder` (absolute or relative) in `role`. Never throws:
// an error of any step is a finding of the report.
Report RunCheck(const std::string& folder, Role role, Language language);

}  // namespace nivara::check
