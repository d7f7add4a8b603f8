#pragma once

// The seat's order poller: twice a second it reads one order file, picked at
// random among data/order0.ini ... data/order19.ini, and turns the word found
// there into what the lock window must do. It keeps no history; every poll
// decides afresh from the file it happened to pick.

#include <cstdint>
#include <functional>
#include <string>

#include "file_layer.h"

namespace nivara::seat {

enum class OrderAction {
    ShowLocked,    // cover the primary screen, pointer invisible, lock notice shown
    ShowWindowed,  // show at 800 x 500, ordinary pointer
    HideWindow,    // hide, ordinary pointer
    QuitAgent,     // remove the tray icon and end
};

// The seat's program-wide values.
extern std::string WorkDir;    // the work folder, captured once at start
extern std::string OrderPath;  // the order file of the current poll
extern std::string OrderText;  // its first line, or "NoFile" when nothing was read

// The value OrderText holds after a failed or skipped read. No order word.
inline constexpr const char* kNoFile = "NoFile";

// Where a poll takes its random seed from; the high-resolution clock unless a
// test drives it.
using SeedSource = std::function<std::uint64_t()>;
extern SeedSource PollSeed;
std::uint64_t HighResolutionClockSeed();

// The file number 0 ... 19 that a freshly seeded generator draws from `seed`,
// each number with the same chance.
int DrawOrderFileNumber(std::uint64_t seed);

// The action for a first line: exact match, no match hides.
OrderAction ActionFor(const std::string& orderText);

// What one poll found: the file it drew, its first line (kNoFile when
// nothing was read) and the action.
struct PollResult {
    std::string orderPath;
    std::string orderText;
    OrderAction action;
};

// The file work of one poll in `workDir`, drawing the file from `seed`.
// Touches no program-wide value, so it may run on any thread. Never fails:
// a missing folder or file, a folder in its place and any failed read all
// become HideWindow with kNoFile. `accessTime` as for ReadOrderLine: a seat
// moves it, NivaraCheck keeps it.
PollResult PollOrderFile(const std::string& workDir, std::uint64_t seed,
                         exchange::AccessTime accessTime = exchange::AccessTime::kMove);

// Reseeds from PollSeed, polls WorkDir, and sets OrderPath and OrderText.
OrderAction PollOrder();

}  // namespace nivara::seat
