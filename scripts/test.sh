#!/usr/bin/env bash
# The whole test suite, from a fresh Debian 12 machine: installs what is
# missing, then configures, builds (warnings as errors) and runs every test,
# once in the plain build and once under AddressSanitizer and UBSan, then
# cross-builds for Windows and runs the same suites under Wine, and fuzzes the
# order-file reader for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "=== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-19 --dry-run --Werror

jobs=$(nproc)
for preset in ci sanitize; do
    echo "=== $preset build"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset tests"
    ctest --preset "$preset" -j "$jobs"
done

echo "=== windows: MinGW-w64 cross build, tests under Wine"
scripts/install-deps.sh windows
cmake --preset windows -DNIVARA_CURSOR_PROBE="$PWD/build/ci/tests/cursor_probe" \
    -DNIVARA_SLOW_SHARE="$PWD/build/ci/bench/slow_share"
cmake --build --preset windows -j "$jobs"
source scripts/wine-session.sh
trap wine_stop EXIT
wine_start
ctest --preset windows -j "$jobs" </dev/null
wine_stop

echo "=== fuzz (libFuzzer, ASan + UBSan, bounded in time)"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target order_line_fuzz
ctest --preset fuzz
