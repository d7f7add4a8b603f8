#pragma once

// The seat's start entry: on Linux an XDG autostart entry, read as the
// freedesktop.org Desktop Entry standard reads it (the session starts the seat from it
// only when nothing in it says otherwise); on Windows the Startup shortcut,
// of which only the folder counts.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

// How the entry's file could be read.
enum class EntryRead {
    kRead,
    kNotRegular,  // a FIFO, a device, a folder at the entry's name: nobody reads it
    kUnreadable,  // the system refused (readError says why)
    kTooLong,     // larger than kMaxStartEntryBytes: no start entry is
    kUnanswered,  // the folders did not answer within the deadline (a home on a dead server)
};

inline constexpr std::size_t kMaxStartEntryBytes = 64 * 1024;

struct StartEntry {
    std::string where;                  // the entry's file
    std::optional<std::string> folder;  // Path=, unescaped; nothing when the entry names none
    // Path= as the system names it (absolute, links resolved); nothing where
    // it does not exist or was not asked.
    std::optional<std::string> resolvedFolder = std::nullopt;
    EntryRead read = EntryRead::kRead;
    std::string readError = {};  // the system's words for kUnreadable
    bool hidden = false;         // Hidden=true: the entry counts as deleted
    bool gnomeDisabled = false;  // X-GNOME-Autostart-enabled=false: switched off
    std::vector<std::string> onlyShowIn = {};
    std::vector<std::string> notShowIn = {};
    std::optional<std::string> tryExec = std::nullopt;
    // Whether TryExec's program is there, as far as this environment tells:
    // nothing where it cannot tell (a bare name and no PATH).
    std::optional<bool> tryExecFound = std::nullopt;
    // The session's desktops (XDG_CURRENT_DESKTOP, ':'-separated); nothing
    // where the environment does not tell, as over ssh.
    std::optional<std::vector<std::string>> desktops = std::nullopt;
};

// The keys of the [Desktop Entry] group of `text` and their values as
// written: comments and other groups left out, spaces around '=' dropped,
// localized keys (Name[ja]) left out; a key given twice keeps its last value.
std::map<std::string, std::string> DesktopEntryGroup(std::string_view text);

// A string value with its escapes (\s \n \t \r \\) undone.
std::string DesktopEntryString(std::string_view value);

// A list value (';'-separated, "\;" a ';' within an item), each unescaped.
std::vector<std::string> DesktopEntryList(std::string_view value);

// The entry at `where` with the contents `text`: its folder and what in it
// keeps a session from starting the seat (the environment's part is left
// for the caller).
StartEntry StartEntryFrom(std::string where, std::string_view text);

// Whether a session on `desktops` starts the entry by its OnlyShowIn and NotShowIn.
bool ShownOn(const StartEntry& entry, const std::vector<std::string>& desktops);

// The seat's entry, if any, only now read. Nothing when no entry is installed.
std::optional<StartEntry> SeatStartEntry();

// The findings on the entry, against `folder` as the system names it.
Findings JudgeStartEntry(const std::string& folder, const std::optional<StartEntry>& entry, Role role,
                         Language language);

}  // namespace nivara::check
