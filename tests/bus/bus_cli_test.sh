#!/usr/bin/env bash
# bus_cli_test.sh KEYDECK KEYDECK_DEMO: the bus interface and the command line
# as their users meet them. Runs itself again under a private session bus;
# the demo is KeyDeck on a simulated keyboard that prints every report it gets.
set -uo pipefail
keydeck=$1 demo=$2
if [ -z "${KEYDECK_BUS_TEST_INNER:-}" ]; then
    export KEYDECK_BUS_TEST_INNER=1
    exec dbus-run-session -- "$0" "$@"
fi
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
contains() { # contains DESCRIPTION NEEDLE HAYSTACK
    case "$3" in *"$2"*) echo "ok: $1" ;; *) fail "$1: [$2] not in [$3]" ;; esac
}
wait_for() { # wait_for COMMAND...: up to 20 s
    for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
# A portable copy: the stores live beside it, away from the build tree's.
bin=$(dirname "$demo")
mkdir -p "$work/bin"
cp -r "$keydeck" "$demo" "$bin/uires" "$work/bin/"
[ -f "$bin/config.xml" ] && cp "$bin/config.xml" "$work/bin/"
keydeck=$work/bin/$(basename "$keydeck") demo=$work/bin/$(basename "$demo")
demo_pid=
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
name=org.keydeck.KeyDeck path=/org/keydeck/KeyDeck iface=org.keydeck.KeyDeck1

# With no instance: the verbs that need one say so; the others open the
# keyboard themselves (the demo's simulated one).
out=$("$keydeck" show 2>&1); rc=$?
check "show without instance exits 3" 3 "$rc"
contains "show without instance says why" "not running" "$out"
out=$("$demo" lighting --effect 5 --brightness 3 --speed 2 2>/dev/null); rc=$?
check "lighting without instance exits 0" 0 "$rc"
contains "lighting without instance sends the window's report" \
    "feature 07 FF FF 05 03 02 00 00" "$out"
out=$("$demo" --json status 2>/dev/null | head -n 1); rc=$?
contains "status without instance, as JSON" '"running":false,"connected":true,"firmwareVersion":"1.2","effect":5' "$out"
out=$("$keydeck" --frobnicate 2>&1); rc=$?
check "unknown option exits 2" 2 "$rc"
contains "unknown option prints the usage" "Usage: keydeck" "$out"
out=$("$keydeck" --version); rc=$?
check "--version exits 0" 0 "$rc"
contains "--version names the program" "keydeck " "$out"
"$keydeck" --help | grep -q "lighting --effect" && echo "ok: --help" || fail "--help"

# The demo owns the bus name while it runs.
"$demo" -hid > "$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
wait_for busctl --user status "$name" || { fail "the demo did not take $name"; cat "$work/demo.err"; exit 1; }
intro=$(busctl --user introspect "$name" "$path" "$iface")
for member in Connected FirmwareVersion Effect SideMode SetMainLighting SetSideLight Show Quit; do
    contains "introspect lists $member" "$member" "$intro"
done
check "Connected" "b true" "$(busctl --user get-property "$name" "$path" "$iface" Connected)"
check "FirmwareVersion" 's "1.2"' "$(busctl --user get-property "$name" "$path" "$iface" FirmwareVersion)"
check "Effect" "i 5" "$(busctl --user get-property "$name" "$path" "$iface" Effect)"

# The window's own reports first: the list moving to the stored effect, then
# the start-up report after the worker's delay.
wait_for bash -c "[ \$(grep -c '^feature 07 FF FF 05' '$work/demo.out') -ge 2 ]" \
    || fail "the demo's own start-up reports"

# A change from the bus reaches the keyboard exactly as the window sends it,
# and is announced.
monitor=$work/monitor.out
stdbuf -oL gdbus monitor --session --dest "$name" --object-path "$path" > "$monitor" 2>&1 &
monitor_pid=$!
# It names the owner once its match is in place.
wait_for grep -q "is owned by" "$monitor" || fail "gdbus monitor did not start"
lines_before=$(wc -l < "$work/demo.out")
busctl --user call -- "$name" "$path" "$iface" SetMainLighting iiiii 21 4 0 -1 3 \
    || fail "SetMainLighting call"
wait_for grep -q "feature 07 FF FF 15 04 00 02 00" "$work/demo.out" \
    && echo "ok: the keyboard got the bus's report" || fail "no report for SetMainLighting"
check "exactly one lighting report" 1 \
    "$(tail -n +$((lines_before + 1)) "$work/demo.out" | grep -c '^feature 07 FF FF')"
check "Effect follows" "i 21" "$(busctl --user get-property "$name" "$path" "$iface" Effect)"
wait_for grep -q "Effect" "$monitor" && echo "ok: PropertiesChanged" || fail "no PropertiesChanged"
kill "$monitor_pid" 2>/dev/null
out=$(busctl --user call -- "$name" "$path" "$iface" SetMainLighting iiiii 30 0 0 0 0 2>&1); rc=$?
[ $rc -ne 0 ] && echo "ok: an effect out of range is refused" || fail "effect 30 taken"

# The command line through the running demo.
out=$("$keydeck" status); rc=$?
check "status exits 0" 0 "$rc"
contains "status says running" "KeyDeck:         running" "$out"
contains "status names the effect" "Effect:          21" "$out"
out=$("$keydeck" --json status)
contains "status --json" '"running":true,"connected":true,"firmwareVersion":"1.2","effect":21' "$out"
lines_before=$(wc -l < "$work/demo.out")
"$keydeck" side --mode 4 --level 2; rc=$?
check "side exits 0" 0 "$rc"
wait_for grep -q "feature 07 FF FF 20 00 00 24 00" "$work/demo.out" \
    && echo "ok: side reached the keyboard" || fail "no side report"
check "SideMode follows" "i 4" "$(busctl --user get-property "$name" "$path" "$iface" SideMode)"
out=$("$keydeck" lighting --effect 99 2>&1); rc=$?
check "lighting out of range exits 2" 2 "$rc"
out=$("$keydeck" --json assignments); rc=$?
check "assignments exits 0" 0 "$rc"
check "assignments --json" "[]" "$out"

# Profiles: the demo starts in the default one; a folder made by hand is one too.
check "ActiveProfile" 's "Default"' "$(busctl --user get-property "$name" "$path" "$iface" ActiveProfile)"
mkdir -p "$work/bin/profiles/Games"
check "Profiles lists a folder made by hand" 'as 2 "Default" "Games"' \
    "$(busctl --user get-property "$name" "$path" "$iface" Profiles)"
contains "introspect lists SetActiveProfile" "SetActiveProfile" \
    "$(busctl --user introspect "$name" "$path" "$iface")"
stdbuf -oL gdbus monitor --session --dest "$name" --object-path "$path" > "$monitor" 2>&1 &
monitor_pid=$!
wait_for grep -q "is owned by" "$monitor" || fail "gdbus monitor did not start"
lines_before=$(wc -l < "$work/demo.out")
busctl --user call -- "$name" "$path" "$iface" SetActiveProfile s Games \
    || fail "SetActiveProfile call"
check "ActiveProfile follows" 's "Games"' \
    "$(busctl --user get-property "$name" "$path" "$iface" ActiveProfile)"
# A profile folder without files starts from factory settings: effect 20, side mode 0 level 4.
wait_for grep -q "feature 07 FF FF 20 00 00 40 00" "$work/demo.out" \
    && echo "ok: the switch sent the new side light" || fail "no side report for the switch"
check "the switch sent one main lighting report, the factory effect" 1 \
    "$(tail -n +$((lines_before + 1)) "$work/demo.out" | grep -c '^feature 07 FF FF 14 05 01')"
wait_for grep -q "ActiveProfile" "$monitor" && echo "ok: PropertiesChanged for the switch" \
    || fail "no PropertiesChanged for ActiveProfile"
kill "$monitor_pid" 2>/dev/null
out=$(busctl --user call -- "$name" "$path" "$iface" SetActiveProfile s Nope 2>&1); rc=$?
[ $rc -ne 0 ] && echo "ok: an unknown profile is refused" || fail "profile Nope taken"
contains "the refusal names the profile" "Nope" "$out"
out=$("$keydeck" profile --list); rc=$?
check "profile --list exits 0" 0 "$rc"
check "profile --list marks the active one" "$(printf '  Default\n* Games')" "$out"
check "profile --list --json" '{"active":"Games","profiles":["Default","Games"]}' \
    "$("$keydeck" --json profile --list)"
out=$("$keydeck" profile Nope 2>&1); rc=$?
check "an unknown profile exits 2" 2 "$rc"
contains "an unknown profile says so" 'No profile is named "Nope"' "$out"
lines_before=$(wc -l < "$work/demo.out")
"$keydeck" profile Default; rc=$?
check "profile Default exits 0" 0 "$rc"
# The default profile's lighting as the bus left it above.
wait_for bash -c "tail -n +$((lines_before + 1)) '$work/demo.out' | grep -q 'feature 07 FF FF 15 04 00 02 00'" \
    && echo "ok: back to the default profile's lighting" || fail "no report for profile Default"
"$keydeck" profile next; check "profile next exits 0" 0 "$?"
check "next goes to Games" 's "Games"' \
    "$(busctl --user get-property "$name" "$path" "$iface" ActiveProfile)"
"$keydeck" show; check "show exits 0" 0 "$?"
"$keydeck" quit; check "quit exits 0" 0 "$?"
wait_for bash -c "! kill -0 $demo_pid" && echo "ok: quit ended the demo" || fail "demo still runs"
demo_pid=

# Without an instance the profile verbs act on the stores and the keyboard here;
# the active profile was kept across the run.
check "the active profile is kept" "$(printf '  Default\n* Games')" "$("$keydeck" profile --list)"
out=$("$demo" profile Default 2>/dev/null); rc=$?
check "profile without instance exits 0" 0 "$rc"
check "profile without instance switches" "$(printf '* Default\n  Games')" \
    "$("$keydeck" profile --list)"

echo "bus_cli_test: $failures failed"
[ "$failures" -eq 0 ]
