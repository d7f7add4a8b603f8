/*
 * Reads the command line in one pass from left to right and gives up with nullopt at the first
 * argument that does not fit.
 */
#include "arguments.h"

namespace nivara::check {

std::optional<Options> ParseArguments(const std::vector<std::string>& arguments) {
    Options options;
    bool onlyFolder = false;  // after "--" every argument is the folder
    for (const std::string& argument : arguments) {
        if (!onlyFolder && argument == "--") {
            onlyFolder = true;
        } else if (!onlyFolder && (argument == "--seat" || argument == "--teacher")) {
            const Role role = argument == "--seat" ? Role::kSeat : Role::kTeacher;
            // The same role given twice passes; only a differing second one fails.
            if (options.role && *options.role != role) {
                return std::nullopt;  // both roles at once
            }
            options.role = role;
        } else if (!onlyFolder && argument == "--json") {
            options.json = true;
        } else if (!onlyFolder && !argument.empty() && argument[0] == '-') {
            // An unknown switch, a lone "-" included. A folder whose name begins with a dash needs
            // "--" first: "-- -room" gives the folder "-room".
            return std::nullopt;
        } else if (options.folder || argument.empty()) {
            return std::nullopt;  // one folder at most, and a named one
        } else {
            options.folder = argument;
        }
    }
    return options;
}

}  // namespace nivara::check
