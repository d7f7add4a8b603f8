#include "teachers_group.h"

namespace nivara::check {

std::string OwnWritersGroup(const std::string&) { return ""; }

}  // namespace nivara::check
