#pragma once

// The programs on this machine: which are installed, which run, and where the
// seat's start entry starts it. One implementation per platform:
// processes_posix.cpp (Linux /proc, the XDG autostart entry),
// processes_win32.cpp (the process list, the Startup shortcut).

#include <optional>
#include <string>
#include <vector>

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

// The seat's start entry: where it is and the folder it starts the seat in
// (nothing when the entry names none).
struct StartEntry {
    std::string where;
    std::optional<std::string> folder;
};

// Nothing when no start entry is installed.
std::optional<StartEntry> SeatStartEntry();

}  // namespace nivara::check
