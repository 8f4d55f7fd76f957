#!/usr/bin/env bash
# wine-startup-time.sh [RUNS]: start to mapped window under Wine and Xvfb, of
# keydeck.exe (no keyboard), keydeck-demo.exe (its simulated keyboard) and two
# yardsticks built with the same Qt: minimal_qt_window.exe (a bare window) and
# minimal_window.exe (the main layout built as KeyDeck builds it), all from
# the deploy folder of build/mingw (cmake --build build/mingw --target
# keydeck_deploy minimal_qt_window minimal_window). Prints every run and the
# medians. A measurement, not a test: its numbers depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build/mingw
export KEYDECK_WINE_ROOT=$PWD/$build/wine
source tests/wine/wine_session.sh
wine_session_start startup_time
cp -a "$build/deploy/KeyDeck" "$WORK/KeyDeck"
cp "$build/bin/minimal_qt_window.exe" "$build/bin/minimal_window.exe" "$WORK/KeyDeck/"
# A window manager, as every desktop has: without one Wine waits up to 2 s for
# each window it hides to be withdrawn, and the tray's own window, hidden when
# the ended program's icon goes, holds up the next start by as much.
openbox >/dev/null 2>&1 &
session_pids+=($!)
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

programs=("minimal_qt_window.exe:KeyDeck minimal" "minimal_window.exe:KeyDeck"
          "keydeck.exe:KeyDeck" "keydeck-demo.exe:KeyDeck")
for program in "${programs[@]}"; do
    time_to_window "${program%%:*}" "${program#*:}" >/dev/null  # warm the file cache
done
# The programs take turns, so that a busy moment of the machine falls on all alike.
declare -A times
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        times[$program]+="$(time_to_window "${program%%:*}" "${program#*:}") "
    done
done
for program in "${programs[@]}"; do
    echo "${program%%:*}: ${times[$program]}ms; median $(printf '%s\n' ${times[$program]} | median) ms"
done
