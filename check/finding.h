#pragma once

// What NivaraCheck found: one finding per thing looked at, each with what
// was found, why it matters for the room and what to do, in the language the
// report is written in.

#include <string>
#include <vector>

namespace nivara::check {

enum class Status { kOk, kWarn, kFail };

// Whose machine the check judges: a student's or the teacher's.
enum class Role { kSeat, kTeacher };

struct Finding {
    std::string topic;  // a fixed English key: "mount", "locks", "rights", "orders", "programs", "speed", ...
    Status status = Status::kOk;
    std::string found;
    std::string why;   // empty where an OK needs no reason
    std::string todo;  // empty where there is nothing to do
};

using Findings = std::vector<Finding>;

// The exit status: 0 all OK, 1 some WARN, 2 some FAIL.
int ExitStatusFor(const Findings& findings);

// Exit status for bad arguments, as sysexits' EX_USAGE.
inline constexpr int kUsageStatus = 64;

const char* StatusWord(Status status);  // "OK", "WARN", "FAIL"
const char* RoleWord(Role role);        // "seat", "teacher"

}  // namespace nivara::check
