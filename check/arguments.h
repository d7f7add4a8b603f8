#pragma once

// NivaraCheck [--seat | --teacher] [--json] [FOLDER]

#include <optional>
#include <string>
#include <vector>

#include "finding.h"

namespace nivara::check {

struct Options {
    std::optional<Role> role;  // nothing: DefaultRole decides
    bool json = false;
    std::optional<std::string> folder;  // nothing: the current folder
};

// Nothing for arguments that are not the above (the caller prints kUsage
// and ends with kUsageStatus).
std::optional<Options> ParseArguments(const std::vector<std::string>& arguments);

inline constexpr const char* kUsage = "usage: NivaraCheck [--seat | --teacher] [--json] [FOLDER]\n";

}  // namespace nivara::check
