#!/usr/bin/env bash
# coverage-summary.sh BUILD_DIR: one line with the line and branch coverage of
# the portable core and of the window code, from the .gcda files that a run of
# the tests in BUILD_DIR (the coverage preset) left. A figure for people, no gate.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
json=$build/coverage.json
# One gcov pass over everything; the two parts are filtered from its result.
# Branches that only exceptions or the compiler's own checks take are left out:
# no test can or should take them. Threads of one test add to the same
# counters without locks (atomic counters slowed the timed tests too much), so
# a count that came out negative is skipped rather than ending the summary.
gcovr --root . --object-directory "$build" --exclude-throw-branches --exclude-unreachable-branches \
    --gcov-ignore-parse-errors \
    --exclude 'tests/' --exclude 'bench/' --exclude 'fuzz/' --exclude 'build/' --exclude '.*_autogen/' \
    --json "$json" "$build" >/dev/null
part() { # name filter... : "name lines L% branches B%"
    local name=$1
    shift
    gcovr --root . --add-tracefile "$json" "$@" --print-summary -o /dev/null |
        awk -v n="$name" '/^lines:/ {l = $2} /^branches:/ {b = $2} END {printf "%s lines %s branches %s", n, l, b}'
}
core=$(part "portable core" --exclude 'ui/' --exclude 'app/shell/')
window=$(part "window code" --filter 'ui/' --filter 'app/shell/')
echo "coverage: $core; $window"
