#pragma once

// The report: one line per finding and a verdict, or the same as one JSON
// document (nlohmann-json).
//
// Findings carry text from the system as it came: folder and file names,
// mount fields, process folders, file contents. Written raw, a name with a
// line feed would make a finding of its own and one with terminal escapes
// would drive the terminal; a byte that is not UTF-8 would not show, and
// two different names could read the same. So the report shows all its text
// through ShownText, here and nowhere else: every finding gets it, whichever
// step made it.

#include <ctime>
#include <string>
#include <string_view>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

// Where and when a report was made, so that the reports of many machines
// can be gathered into one table.
struct Origin {
    std::string host;     // this machine's name
    std::string version;  // NivaraCheck's
    std::string user;     // the account the check ran as
    std::string time;     // when it started: UTC, ISO 8601 ("2027-01-03T08:50:12Z")
};

struct Report {
    std::string folder;
    Role role = Role::kTeacher;
    Findings findings;
    Origin origin;
};

// "OK   what was found. why. what to do." per finding, then the verdict line.
std::string ReportText(const Report& report, Language language, Charset charset = Charset::kUtf8);

// {"host", "version", "user", "time", "folder", "role", "status", "verdict",
// "findings": [{"topic", "status", "found", "why", "todo"}]}, with a final
// line feed. Every text as ShownText gives it, so the document is valid
// UTF-8 (ASCII under kAscii).
std::string ReportJson(const Report& report, Language language, Charset charset = Charset::kUtf8);

// `text` as the report shows it: a control character (C0, DEL, C1), an
// invisible one (zero widths, direction overrides, the byte order mark, the
// line and paragraph separators) and a byte that is not part of valid UTF-8
// become \xNN (two lowercase hex digits per byte of it), and a backslash
// becomes two (on POSIX systems; on Windows it is the separator of the
// paths, which no name holds), so one finding is one line and two different
// texts stay different.
// Under kAscii every byte outside ASCII is so escaped too.
std::string ShownText(std::string_view text, Charset charset);

// `time` as Origin::time writes it.
std::string UtcTimeText(std::time_t time);

// The one-line verdict.
std::string Verdict(const Report& report, Language language);

}  // namespace nivara::check
