#include <sys/stat.h>

#include "child_process.h"
#include "platform_support.h"

namespace nivara::testing {

void MakeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

int RunWherePermissionsApply(const std::function<int()>& body) { return RunUnprivileged(body); }

}  // namespace nivara::testing
