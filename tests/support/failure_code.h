#pragma once

// The Windows-style code a file operation fails with, for tests that compare
// failures in tables.

#include <functional>

#include "file_error.h"

namespace nivara::testing {

// Runs `operation`: 0 when it returns, the FileError's code when it throws one.
inline int FailureCode(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const exchange::FileError& error) {
        return error.code();
    }
    return 0;
}

}  // namespace nivara::testing
