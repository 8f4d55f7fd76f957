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
# Sources found clean before, with the same headers, command and checks, are
# not checked again (tools/tidy-cache.py).
cache=${KEYDECK_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keydeck/clang-tidy}
todo=$(mktemp)
log=$(mktemp)
trap 'rm -f "$todo" "$log"' EXIT
read -r to_check all < <(python3 tools/tidy-cache.py plan "$build" "$root" "^$root/$dirs/.*\.cpp$" "$cache" "$todo")
mapfile -t files < <(python3 -c 'import re, sys
for line in open(sys.argv[1]):
    print("^" + re.escape(line.rstrip("\n").split("\t", 1)[1]) + "$")' "$todo")
rc=0
if [ "$to_check" -gt 0 ]; then
    # The compile commands may be gcc's: its own warning options mean nothing here.
    run-clang-tidy -p "$build" -j "${KEYDECK_TIDY_JOBS:-2}" -quiet -extra-arg=-Wno-unknown-warning-option \
        -header-filter="^$root/$dirs/" "${files[@]}" >"$log" 2>&1 || rc=$?
fi
# Only the findings; run-clang-tidy's progress lines say nothing.
grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^(/usr/bin/)?clang-tidy(-[0-9]+)? |^Running clang-tidy|^$' "$log" || true
findings=$(grep -c 'error: ' "$log" || true)
[ $rc -ne 0 ] || [ "$findings" -ne 0 ] || python3 tools/tidy-cache.py mark "$cache" "$todo"
echo "clang-tidy: $findings finding(s), files checked: $(grep -cE '^(/usr/bin/)?clang-tidy' "$log" || true) of $all ($((all - to_check)) unchanged since a clean check)"
exit $rc
