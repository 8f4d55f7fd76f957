#!/usr/bin/env bash
# The key path on Windows, end to end under Wine: KeyDeck with the real
# low-level hook and key injector (beside the simulated keyboard, so that the
# hook acts) and a key record A -> B; keys typed on the X display reach a
# plain Windows window as B for A, and unchanged for an unassigned key.
# key_path_test.sh DEPLOY_DIR PROBE_EXE TYPING_LOG_EXE
source "$(dirname "$0")/wine_session.sh"
deploy=$1 probe=$2 typing=$3
wine_session_start key_path
cp -a "$deploy" "$WORK/KeyDeck"
cp "$probe" "$WORK/KeyDeck/"
cp "$typing" "$WORK/"
# A (65) -> B (66), a Key record.
cat >"$WORK/KeyDeck/record.xml" <<'XML'
<?xml version="1.0"?>
<record code="65" type="1" repeat="0" name="A" group="">
	<item code="66" state="0" delay="0" name="B" />
</record>
XML
wine64 "$WORK/KeyDeck/$(basename "$probe")" -hid >"$WORK/reports.txt" 2>"$WORK/probe.txt" &
session_pids+=($!)
# Connected: the start-up lighting report has left.
wait_until 60 grep -q '^feature 07 FF FF' "$WORK/reports.txt" || fail "the probe did not connect"

log=$WORK/typed.txt
wine64 "$WORK/$(basename "$typing")" "$(winpath "$log")" >/dev/null 2>&1 &
session_pids+=($!)
wait_until 30 'test -n "$(visible_window "KeyDeck typing log")"' || fail "no typing window"
window=$(visible_window 'KeyDeck typing log')
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1
for key in a c a; do
    xdotool key --delay 100 "$key"
    sleep 0.5
done
wait_until 15 'test "$(wc -c <"$log" 2>/dev/null || echo 0)" -ge 3' ||
    fail "the window got \"$(cat "$log" 2>/dev/null)\" for a c a"
typed=$(cat "$log")
echo "typed a c a, the window got: $typed"
[ "$typed" = "bcb" ] || fail "expected bcb, got $typed"
echo "PASS"
