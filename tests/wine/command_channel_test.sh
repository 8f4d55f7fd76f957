#!/usr/bin/env bash
# The command line reaches the running KeyDeck under Wine: with the demo
# running hidden, `keydeck.exe status` answers from it, `lighting` changes the
# effect (the simulated keyboard receives the report and a later `status`
# shows it), `show` brings its window up and `quit` ends it. Then the same
# against keydeck.exe itself, with no keyboard.
# command_channel_test.sh DEPLOY_DIR
source "$(dirname "$0")/wine_session.sh"
deploy=$1
wine_session_start command_channel
cp -a "$deploy" "$WORK/KeyDeck"
exe=$WORK/KeyDeck/keydeck.exe

# keydeck VERB...: runs the command line; its output in $out, $err, $rc.
keydeck() {
    rc=0
    timeout 120 wine64 "$exe" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || rc=$?
    out=$(cat "$WORK/out.txt")
    err=$(cat "$WORK/err.txt")
    echo "keydeck $* -> $rc"
}
expect_out() {
    grep -qF -- "$1" "$WORK/out.txt" || fail "keydeck printed no \"$1\" (exit $rc): $out $err"
}

wine64 "$WORK/KeyDeck/keydeck-demo.exe" -hid >"$WORK/reports.txt" 2>"$WORK/demo.err" &
demo=$!
session_pids+=($demo)
wait_until 60 grep -q '^feature 07 F1' "$WORK/reports.txt" || fail "the demo sent no version query"
wait_until 30 test -f "$WORK/KeyDeck/ledeffect.xml" || fail "the demo wrote no stores"

keydeck status
[ "$rc" -eq 0 ] || fail "status exited $rc: $err"
expect_out "KeyDeck:         running"
expect_out "Keyboard:        connected"
expect_out "Firmware:        v1.2"
[[ "$out$err" != *"not running"* ]] || fail "status says KeyDeck is not running"

sent_before=$(grep -c '^feature 07 FF FF' "$WORK/reports.txt" || true)
keydeck lighting --effect 7 --brightness 3 --speed 1
[ "$rc" -eq 0 ] || fail "lighting exited $rc: $err"
# Byte 3 the effect, 4 the brightness, 5 the speed.
wait_until 30 'tail -n +1 "$WORK/reports.txt" | grep "^feature 07 FF FF" | tail -n +$((sent_before + 1)) | grep -q "^feature 07 FF FF 07 03 01"' ||
    fail "the keyboard received no report of effect 7: $(grep '^feature 07 FF FF' "$WORK/reports.txt" | tail -n 3)"
echo "the keyboard received: $(grep '^feature 07 FF FF 07' "$WORK/reports.txt" | tail -n1)"
keydeck --json status
[ "$rc" -eq 0 ] || fail "status --json exited $rc"
expect_out '"running":true,"connected":true,"firmwareVersion":"1.2","effect":7,'

keydeck lighting --effect 22
[ "$rc" -eq 2 ] || fail "an effect out of range exited $rc, not 2"

# Profiles through the pipe: a folder made by hand is a profile, and a switch
# sends its lighting (factory effect 20 in an empty folder).
mkdir -p "$WORK/KeyDeck/profiles/Games"
keydeck profile --list
[ "$rc" -eq 0 ] || fail "profile --list exited $rc: $err"
expect_out "* Default"
expect_out "  Games"
sent_before=$(grep -c '^feature 07 FF FF' "$WORK/reports.txt" || true)
keydeck profile Games
[ "$rc" -eq 0 ] || fail "profile Games exited $rc: $err"
wait_until 30 'grep "^feature 07 FF FF" "$WORK/reports.txt" | tail -n +$((sent_before + 1)) | grep -q "^feature 07 FF FF 14 05 01"' ||
    fail "the switch sent no lighting of the new profile"
keydeck --json profile --list
expect_out '{"active":"Games","profiles":["Default","Games"]}'
keydeck profile Nope
[ "$rc" -eq 2 ] || fail "an unknown profile exited $rc, not 2"
keydeck profile Default
[ "$rc" -eq 0 ] || fail "profile Default exited $rc: $err"
keydeck --json status
expect_out '"effect":7,'

[ -z "$(visible_window KeyDeck)" ] || fail "-hid showed the window"
keydeck show
[ "$rc" -eq 0 ] || fail "show exited $rc: $err"
wait_until 30 'test -n "$(visible_window KeyDeck)"' || fail "show did not bring the window up"
echo "the window shows"

keydeck quit
[ "$rc" -eq 0 ] || fail "quit exited $rc: $err"
wait_until 30 '! kill -0 "$demo" 2>/dev/null' || fail "the demo did not end after quit"
echo "the demo ended"

keydeck show
[ "$rc" -eq 3 ] || fail "show with nothing running exited $rc, not 3"
grep -qF "KeyDeck is not running." "$WORK/err.txt" || fail "show said: $err"

# keydeck.exe itself, hidden, with no keyboard: the change is stored (exit 4)
# and the running program's status shows it.
wine64 "$exe" -hid >"$WORK/program.txt" 2>&1 &
program=$!
session_pids+=($program)
wait_until 60 '! (keydeck status >/dev/null; grep -q "not running" "$WORK/out.txt")' ||
    fail "keydeck.exe -hid did not answer status"
expect_out "KeyDeck:         running"
expect_out "Keyboard:        not connected"
keydeck side --mode 3 --level 2
[ "$rc" -eq 4 ] || fail "side without a keyboard exited $rc, not 4: $err"
keydeck --json status
expect_out '"running":true,"connected":false'
expect_out '"sideMode":3'
keydeck quit
[ "$rc" -eq 0 ] || fail "quit exited $rc: $err"
wait_until 30 '! kill -0 "$program" 2>/dev/null' || fail "keydeck.exe did not end after quit"
echo "keydeck.exe ended"
echo "PASS"
