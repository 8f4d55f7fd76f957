#!/usr/bin/env bash
# idle-cost.sh SECONDS COMMAND...: what a program costs while it idles.
# Starts COMMAND under a private Xvfb display (offscreen when Xvfb is missing)
# with a private runtime folder and HOME, lets it settle for 3 s, then counts
# over SECONDS its wake-ups (context switches of all its threads, voluntary
# and not) and its CPU time, and prints one line with the memory it holds then
# (resident, and of that its own heap and stacks) and its threads:
#   <command>: <wake-ups>/s, <cpu ms> ms CPU in <seconds> s, RSS <MiB> MiB (<MiB> MiB anonymous), <n> threads
# Compare `tools/idle-cost.sh 30 build/release/bin/keydeck -hid` with
# `tools/idle-cost.sh 30 build/release/bin/minimal_window --hidden`.
set -euo pipefail
secs=$1
shift
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/home"
if command -v Xvfb >/dev/null; then
    display=:$((100 + RANDOM % 800))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
else
    export QT_QPA_PLATFORM=offscreen
fi
XDG_RUNTIME_DIR=$work/run HOME=$work/home "$@" >"$work/out" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "$1 ended early:"; cat "$work/out"; exit 1; }

switches() {
    local total=0 n
    for s in /proc/"$pid"/task/*/status; do
        n=$(awk '/ctxt_switches/ {s += $2} END {print s}' "$s" 2>/dev/null || echo 0)
        total=$((total + n))
    done
    echo "$total"
}
ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }

s0=$(switches) t0=$(ticks)
sleep "$secs"
s1=$(switches) t1=$(ticks)
hz=$(getconf CLK_TCK)
wakeups=$(((s1 - s0) / secs))
cpu_ms=$(((t1 - t0) * 1000 / hz))
memory=$(awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} /^Threads:/ {t = $2}
              END {printf "RSS %.1f MiB (%.1f MiB anonymous), %d threads", r / 1024, a / 1024, t}' \
             /proc/"$pid"/status)
echo "$*: $wakeups wake-ups/s, $cpu_ms ms CPU in $secs s, $memory"
