#!/usr/bin/env bash
# The Windows watcher of the window in front under Wine: two windows of a small
# program, of classes "Game" and "Editor", come to the front in turn
# (SetForegroundWindow from another process); the probe reports each with its
# class and program, and asks for the profile bound to "Game" and back.
# foreground_test.sh PROBE_EXE WINDOW_EXE
source "$(dirname "$0")/wine_session.sh"
probe=$1 window=$2
wine_session_start foreground
cp "$probe" "$window" "$WORK/"
window_exe=$(basename "$window")
for cls in Game Editor; do
    wine64 "$WORK/$window_exe" "$cls" "$cls window" >/dev/null 2>&1 &
    session_pids+=($!)
    wait_until 60 "test -n \"\$(visible_window '$cls window')\"" || fail "no $cls window"
done
out=$WORK/probe.txt
: >"$out"
wine64 "$WORK/$(basename "$probe")" >"$out" 2>"$WORK/probe.err" &
session_pids+=($!)
wait_until 60 grep -q '^watching' "$out" || fail "the probe did not start: $(cat "$out" "$WORK/probe.err")"

focus() {
    wine64 "$WORK/$window_exe" --front "$1 window" || fail "$1 window did not come to the front"
}
focus Game
wait_until 30 "tail -n 2 '$out' | grep -q '^front Windows class=Game program=$window_exe '" ||
    fail "Game in front was not reported: $(cat "$out")"
focus Editor
wait_until 30 "tail -n 2 '$out' | grep -q '^front Windows class=Editor program=$window_exe '" ||
    fail "Editor in front was not reported: $(cat "$out")"
wait_until 10 "grep -q '^switch Default' '$out'" || fail "no switch back: $(cat "$out")"
cat "$out"
switches=$(grep '^switch' "$out" | tr -d '\r' | tr '\n' ' ')
[ "$switches" = "switch Games switch Default " ] || fail "switches were: $switches"
grep -q "path=.*\\\\$window_exe title=Game window" "$out" || fail "no program path or title"
echo "PASS"
