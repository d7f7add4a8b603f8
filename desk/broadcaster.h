#pragma once

// The console's write side: every change of order goes to all 21 order files
// by one routine, the broadcast.

#include <string>

namespace nivara::desk {

// The console's program-wide values.
extern std::string WorkDir;    // the work folder, captured once at start
extern std::string OrderText;  // the word to broadcast; keeps the last word set
extern std::string OrderPath;  // the file being written

// WorkDir := the current directory; then creates "data" in it. A failed
// creation (the folder being there already included) is ignored: the first
// write of the next broadcast reports what is wrong.
void PrepareOrderFolder();

// Writes OrderText into data/order0.ini ... data/order20.ini in that order.
// Stops at the first failure and throws its exchange::FileError unchanged:
// the files after it are untouched, no retry.
void BroadcastOrder();

}  // namespace nivara::desk
