// NivaraCheck: tells whether this machine and its share are ready for a
// lesson, and why not. It only reads.

#include <ctime>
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
    const std::time_t start = std::time(nullptr);
    const check::Charset charset = check::TerminalCharset();
    const check::Language language = check::UserLanguage();
    const check::Role role = options->role ? *options->role
                                           : check::DefaultRole(check::InstalledBesideCheck("NivaraSeat"),
                                                                check::InstalledBesideCheck("NivaraDesk"));
    check::Report report = check::RunCheck(options->folder.value_or("."), role, language);
    report.origin = {check::HostName(), NIVARA_CHECK_VERSION, check::UserName(), check::UtcTimeText(start)};
    check::WriteOut(options->json ? check::ReportJson(report, language, charset)
                                  : check::ReportText(report, language, charset));
    const int status = check::ExitStatusFor(report.findings);
    if (check::SomeWorkHangs()) {
        check::EndNow(status);  // a call into a dead share would hold up the end
    }
    return status;
}
