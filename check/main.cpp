// NivaraCheck: tells whether this machine and its share are ready for a
// lesson, and why not. It only reads.

#include <exception>

#include "arguments.h"
#include "check_run.h"
#include "deadline.h"
#include "processes.h"
#include "programs.h"
#include "terminal.h"

namespace check = nivara::check;

int main(int argc, char** argv) {
    const auto options = check::ParseArguments(check::CommandLineArguments(argc, argv));
    if (!options) {
        check::WriteError(check::kUsage);
        return check::kUsageStatus;
    }
    const check::Language language = check::UserLanguage();
    const check::Role role = options->role ? *options->role
                                           : check::DefaultRole(check::InstalledBesideCheck("NivaraSeat"),
                                                                check::InstalledBesideCheck("NivaraDesk"));
    const check::Report report = check::RunCheck(options->folder.value_or("."), role, language);
    check::WriteOut(options->json ? check::ReportJson(report, language) : check::ReportText(report, language));
    const int status = check::ExitStatusFor(report.findings);
    if (check::SomeWorkHangs()) {
        check::EndNow(status);  // a call into a dead share would hold up the end
    }
    return status;
}
