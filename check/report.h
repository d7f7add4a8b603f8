#pragma once

// The report: one line per finding and a verdict, or the same as one JSON
// document (nlohmann-json).

#include <string>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

struct Report {
    std::string folder;
    Role role = Role::kTeacher;
    Findings findings;
};

// "OK   what was found. why. what to do." per finding, then the verdict line.
std::string ReportText(const Report& report, Language language);

// {"folder", "role", "status", "verdict", "findings": [{"topic", "status",
// "found", "why", "todo"}]}, with a final line feed.
std::string ReportJson(const Report& report, Language language);

// The one-line verdict.
std::string Verdict(const Report& report, Language language);

}  // namespace nivara::check
