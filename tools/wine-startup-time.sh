#!/usr/bin/env bash
# wine-startup-time.sh [RUNS]: start to mapped window under Wine and Xvfb, of
# keydeck.exe (no keyboard), keydeck-demo.exe (its simulated keyboard) and a
# minimal Qt program built the same way, all from
# the deploy folder of build/mingw (cmake --build build/mingw --target
# keydeck_deploy minimal_qt_window). Prints every run and the medians.
# A measurement, not a test: its numbers depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build/mingw
export KEYDECK_WINE_ROOT=$PWD/$build/wine
source tests/wine/wine_session.sh
wine_session_start startup_time
cp -a "$build/deploy/KeyDeck" "$WORK/KeyDeck"
cp "$build/bin/minimal_qt_window.exe" "$WORK/KeyDeck/"
# Wine's own start-up (wineserver, its services) is not the program's.
wine64 cmd /c exit 0 >/dev/null 2>&1

# time_to_window EXE TITLE: milliseconds from start to a mapped window.
time_to_window() {
    local start end
    start=$(date +%s%N)
    wine64 "$WORK/KeyDeck/$1" >/dev/null 2>&1 &
    local pid=$!
    until [ -n "$(visible_window "$2")" ]; do sleep 0.01; done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    # The program, not wineserver and its services, ends between runs.
    wine64 taskkill /f /im "$1" >/dev/null 2>&1 || true
    wait "$pid" 2>/dev/null || true
    rm -f "$WORK/KeyDeck/"*.xml.tmp
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

for program in "minimal_qt_window.exe:KeyDeck minimal" "keydeck.exe:KeyDeck" "keydeck-demo.exe:KeyDeck"; do
    exe=${program%%:*} title=${program#*:}
    time_to_window "$exe" "$title" >/dev/null  # warm the file cache
    times=()
    for _ in $(seq "$runs"); do times+=("$(time_to_window "$exe" "$title")"); done
    echo "$exe: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | median) ms"
done
