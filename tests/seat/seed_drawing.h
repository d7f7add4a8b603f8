#pragma once

// Seeds chosen for the file a poll must draw, for the tests of the poll.

#include <cstdint>

#include "poller.h"

namespace nivara::seat {

// The first seed at or after `from` for which a poll draws file `n`.
inline std::uint64_t SeedDrawing(int n, std::uint64_t from = 0) {
    while (DrawOrderFileNumber(from) != n) {
        ++from;
    }
    return from;
}

}  // namespace nivara::seat
