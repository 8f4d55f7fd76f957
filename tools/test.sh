#!/usr/bin/env bash
# test.sh: installs what is missing, builds every configuration and runs every
# test: native debug with coverage counters (GUI, unit, UI and VM tests),
# clang-tidy, ASan+UBSan with the fuzz targets and TSan (both with the GUI),
# and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test

# Style cannot drift: every tracked C/C++ source must already be as
# clang-format would write it.
printf '\n==== %s\n' "formatting check (clang-format)"
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hpp' ':!:build/**' ':!:third_party/**' |
    xargs -0 clang-format --dry-run --Werror
jobs=${KEYDECK_JOBS:-$(nproc)}

# Qt for Windows takes half an hour when no cache holds it. It builds from the
# start at the lowest priority, beside the Linux steps, taking what CPU their
# tests leave idle (little: most steps keep both cores busy); the Windows step
# waits for what is left. In a
# session of its own so that it can be stopped whole, with that session's
# scheduling group lowered too.
mkdir -p build
qt_log=build/qt-mingw.log
setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$@"' qt \
    tools/build-qt-mingw.sh -j"$jobs" >build/qt-mingw.prefix 2>"$qt_log" </dev/null &
qt_pid=$!
stop_qt() { kill -- -"$qt_pid" 2>/dev/null || true; }
fuzz_seconds=${KEYDECK_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

step() { printf '\n==== %s\n' "$*"; }
passed=0 failed=0 skipped=0
ui_tests=() coverage="coverage: not measured" timings=()
# The summary is printed however the run ends, so a stopped run still says
# what it counted.
summary() {
    [ ${#timings[@]} -eq 0 ] || echo "keydeck: seconds per step: ${timings[*]}"
    echo "keydeck: $coverage"
    [ ${#ui_tests[@]} -eq 0 ] || echo "keydeck: UI tests per build: ${ui_tests[*]}"
    echo "keydeck: $passed passed, $failed failed, $skipped skipped"
}
trap 'stop_qt; summary' EXIT
# Times the step that follows; `timed NAME` after it records its seconds.
step_start=$SECONDS
timed() {
    timings+=("$1 $((SECONDS - step_start))")
    step_start=$SECONDS
}
# Runs ctest and adds its counts to the summary printed at the end. ctest
# counts a skipped test as passed; it is taken out of "passed" here. With
# CI=true a skipped test fails the run: a test that could not run proved
# nothing.
run_ctest() {
    local log
    log=$(mktemp)
    local rc=0
    ctest "$@" 2>&1 | tee "$log" || rc=$?
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    local ui
    # The UI tests carry the label "ui"; ctest's label summary counts them.
    ui=$(sed -nE 's/^[[:space:]]*ui[[:space:]]*=.*\(([0-9]+) tests?\).*/\1/p' "$log" | tail -n 1)
    [ -z "${run_name:-}" ] || ui_tests+=("$run_name ${ui:-0}")
    local skip
    skip=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)[[:space:]]*$' "$log" || true)
    if [ -n "$line" ]; then
        local total fail
        fail=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
        total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
        passed=$((passed + total - fail - skip)) failed=$((failed + fail))
    fi
    skipped=$((skipped + skip))
    rm -f "$log"
    if [ "${CI:-}" = true ] && [ "$skip" -gt 0 ] && [ $rc -eq 0 ]; then
        echo "CI=true: $skip test(s) skipped above; a skipped test fails the run"
        rc=1
    fi
    return $rc
}

# The debug build counts lines and branches as it runs, so that coverage costs
# no build of its own.
step "native debug build and tests, with coverage counters"
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs"
find build/coverage -name '*.gcda' -delete
run_name=native run_ctest --preset coverage -j "$jobs"
timed "native+VM"
coverage=$(tools/coverage-summary.sh build/coverage) || coverage="coverage: gcovr failed"
echo "$coverage"
timed coverage

step "clang-tidy over the program's own sources"
KEYDECK_TIDY_JOBS=$jobs tools/clang-tidy.sh build/coverage
timed clang-tidy

step "AddressSanitizer + UBSan build, tests (GUI included) and fuzzing"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 run_name=asan run_ctest --preset asan -j "$jobs"
tools/run-fuzzers.sh build/asan/bin "$fuzz_seconds"
timed asan

step "ThreadSanitizer build and tests, GUI included"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
# The checker in Debian's clang aborts in its fork hook when Qt's QProcess
# starts a child, so the tests whose subject is a second process (the demo
# program, the single-instance start-ups) run in the other builds only. The
# test preset sets the checker's options, its suppressions among them.
run_name=tsan run_ctest --preset tsan -j "$jobs" \
    -E '^(DemoTest\.DemoProgramTalksToItsSimulatedKeyboard|SingleInstanceTest\..*)$'
timed tsan

step "Windows build (MinGW-w64), packages, and tests under Wine and Xvfb"
tools/fetch-mingw-deps.sh build/deps/pugixml
# Qt for Windows from Debian's source, started at the top; cached outside the
# build tree.
wait "$qt_pid" || { cat "$qt_log"; echo "Qt for Windows did not build"; exit 1; }
cat "$qt_log"
qt_mingw=$(tail -n 1 build/qt-mingw.prefix)
timed qt-for-windows
cmake --preset mingw -DKEYDECK_QT_MINGW_PREFIX="$qt_mingw" >/dev/null
cmake --build --preset mingw -j "$jobs"
cmake --build --preset mingw --target keydeck_windows_packages
run_ctest --preset mingw
/usr/lib/wine/wineserver -k 2>/dev/null || true
timed windows

step "Debian package: lintian, desktop files, install into a Debian 12 root, start, remove"
tests/package/deb_package_test.sh

step "all test runs passed"
