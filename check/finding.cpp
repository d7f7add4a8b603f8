/*
 * Reduces a list of findings to the process's exit status, the worst one deciding, and gives the
 * fixed English words for statuses and roles.
 */
#include "finding.h"

#include <algorithm>

namespace nivara::check {

int ExitStatusFor(const Findings& findings) {
    const auto has = [&](Status status) {
        return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return f.status == status; });
    };
    // FAIL is looked for before WARN, so one FAIL among several WARNs gives 2; an empty list gives
    // 0.
    if (has(Status::kFail)) {
        return 2;
    }
    return has(Status::kWarn) ? 1 : 0;
}

const char* StatusWord(Status status) {
    switch (status) {
        case Status::kOk:
            return "OK";
        case Status::kWarn:
            return "WARN";
        case Status::kFail:
            return "FAIL";
    }
    return "FAIL";
}

const char* RoleWord(Role role) { return role == Role::kSeat ? "seat" : "teacher"; }

}  // namespace nivara::check
