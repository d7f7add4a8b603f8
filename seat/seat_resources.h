#pragma once

// Resource identifiers of NivaraSeat.exe.
#define kSeatIcon 1
