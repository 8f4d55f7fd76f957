#!/usr/bin/env bash
# clang-tidy.sh BUILD_DIR: runs clang-tidy with the checks in .clang-tidy over
# the program's own sources (not tests, benchmarks or generated files), with the
# compile commands of BUILD_DIR. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$1
dirs='(app|controller|device|input|platform|protocol|stores|tasks|ui)'
# platform/windows is not in a Linux build's compile commands.
log=$(mktemp)
rc=0
# The compile commands may be gcc's: its own warning options mean nothing here.
run-clang-tidy -p "$build" -j "${KEYDECK_TIDY_JOBS:-2}" -quiet -extra-arg=-Wno-unknown-warning-option \
    -header-filter="^$root/$dirs/" "^$root/$dirs/.*\.cpp$" >"$log" 2>&1 || rc=$?
# Only the findings; run-clang-tidy's progress lines say nothing.
grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^(/usr/bin/)?clang-tidy(-[0-9]+)? |^Running clang-tidy|^$' "$log" || true
echo "clang-tidy: $(grep -c 'error: ' "$log" || true) finding(s), files checked: $(grep -cE '^(/usr/bin/)?clang-tidy' "$log" || true)"
rm -f "$log"
exit $rc
