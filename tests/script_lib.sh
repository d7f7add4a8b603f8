# What every test script shares: sourced, not run. A test ends with status 0
# when it passes, 1 when it fails and 77 (ctest's SKIP_RETURN_CODE) when it
# cannot run on this machine.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

# require_tools GROUP TOOL...: skips the test unless every TOOL is installed;
# GROUP names the group of scripts/install-deps.sh that installs them.
require_tools() {
    local group=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh $group)"
    done
}
