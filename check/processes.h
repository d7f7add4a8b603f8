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

// One running NivaraSeat or NivaraDesk.
struct ProgramProcess {
    std::string program;  // "NivaraSeat" or "NivaraDesk"
    long pid = 0;
    std::string account;  // the account's name, or its number where it has none
    // Its working folder; nothing where the system hides it from this account.
    std::optional<std::string> workDir;
};

std::vector<ProgramProcess> RunningPrograms();

// Whether the executable `program` ("NivaraSeat", "NivaraDesk") is installed
// beside this check's own executable, as the packages install them.
bool InstalledBesideCheck(const std::string& program);

}  // namespace nivara::check
