#pragma once

// The programs on this machine: which are installed and which run; the
// seat's start entry is start_entry.h's. One implementation per platform:
// processes_posix.cpp (Linux /proc), processes_win32.cpp (the process list,
// and the Startup shortcut as the seat's start entry).

#include <optional>
#include <string>
#include <vector>

#include "start_entry.h"  // the seat's start entry, SeatStartEntry()

namespace nivara::check {

// Why a process's working folder could not be named.
enum class WorkDirUnseen {
    kHidden,   // the system refuses it to this account (another account's process; Windows: always)
    kEnded,    // the process ended while it was looked at
    kTooLong,  // longer than the system names
    kOther,    // any other refusal
};

// One running NivaraSeat or NivaraDesk.
struct ProgramProcess {
    std::string program;  // "NivaraSeat" or "NivaraDesk"
    long pid = 0;
    std::string account;  // the account's name, or its number where it has none
    // Its working folder; nothing where it could not be named, for `unseen`.
    std::optional<std::string> workDir;
    WorkDirUnseen unseen = WorkDirUnseen::kHidden;
};

// The processes this account can see, and whether others may be hidden
// from it, so that "none runs" is said only where it can be told.
struct ProcessList {
    std::vector<ProgramProcess> processes{};
    // Empty where every process is seen; else what hides them ("hidepid=2"
    // on /proc, the process list could not be read ...).
    std::string othersHiddenBy{};
    int unnamed = 0;  // processes whose program could not be told (hidden or ended while looked at)
};

ProcessList RunningPrograms();

// Whether the executable `program` ("NivaraSeat", "NivaraDesk") is installed
// beside this check's own executable, as the packages install them.
bool InstalledBesideCheck(const std::string& program);

}  // namespace nivara::check
