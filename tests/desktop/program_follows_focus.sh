#!/usr/bin/env bash
# program_follows_focus.sh, with KEYDECK_DEMO naming keydeck-demo: the whole
# program on a real desktop. Run by run_x11.sh or run_sway.sh, which start the
# display server, the window manager and windows of classes "Game" and
# "Editor" and say how to focus each; this script runs the demo under a
# private session bus with a rule Game -> "Games" and watches its active
# profile and the reports its keyboard gets.
set -uo pipefail
demo=${KEYDECK_DEMO:?the demo program}
if [ -z "${KEYDECK_FOCUS_TEST_INNER:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is missing"; exit 77; }
    export KEYDECK_FOCUS_TEST_INNER=1
    exec dbus-run-session -- "$0"
fi
: "${KEYDECK_FOCUS_GAME:?run by run_x11.sh}" "${KEYDECK_FOCUS_EDITOR:?run by run_x11.sh}"
# KeyDeck's own window stays off the desktop: only the test windows take focus.
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
wait_for() { # wait_for COMMAND...: up to 20 s
    for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
# A portable copy: its stores, profiles and rules live beside it.
bin=$(dirname "$demo")
mkdir -p "$work/bin"
cp -r "$demo" "$bin/uires" "$work/bin/"
[ -f "$bin/config.xml" ] && cp "$bin/config.xml" "$work/bin/"
demo=$work/bin/$(basename "$demo")
demo_pid=
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin/profiles/Games" "$work/bin/profiles/Work"
cat > "$work/bin/profile_rules.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<profile_rules>
	<rule match="class" text="Game" profile="Games" />
</profile_rules>
XML

name=org.keydeck.KeyDeck path=/org/keydeck/KeyDeck iface=org.keydeck.KeyDeck1
active() { busctl --user get-property "$name" "$path" "$iface" ActiveProfile; }
is_active() { [ "$(active)" = "s \"$1\"" ]; }
expect_active() { # expect_active PROFILE WHAT
    if wait_for is_active "$1"; then echo "ok: $2"; else fail "$2: active is [$(active)]"; fi
}
main_reports() { grep -c '^feature 07 FF FF' "$work/demo.out"; }

eval "$KEYDECK_FOCUS_EDITOR"
"$demo" -hid > "$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
wait_for busctl --user status "$name" || { cat "$work/demo.err"; echo "FAIL: the demo did not start"; exit 1; }
expect_active Default "the editor in front: the profile chosen by hand"
# The default profile's lighting differs from the factory lighting of "Games".
"$demo" lighting --effect 5 --brightness 3 --speed 2 >/dev/null 2>&1 || fail "lighting verb"

before=$(main_reports)
eval "$KEYDECK_FOCUS_GAME"
expect_active Games "the Game window in front switches to its profile"
if wait_for bash -c "[ \$(grep -c '^feature 07 FF FF' '$work/demo.out') -gt $before ]" &&
   ! tail -n 5 "$work/demo.out" | grep '^feature 07 FF FF' | tail -n 1 | grep -q '^feature 07 FF FF 05'; then
    echo "ok: the keyboard got the lighting of Games"
else
    fail "the lighting of Games did not reach the keyboard: $(tail -n 4 "$work/demo.out" | tr '\n' '|')"
fi
eval "$KEYDECK_FOCUS_EDITOR"
expect_active Default "another window in front goes back"

# A choice by hand holds while the game stays in front and becomes the
# profile of the windows no rule names.
eval "$KEYDECK_FOCUS_GAME"
expect_active Games "the game again"
"$demo" profile Work >/dev/null 2>&1 || fail "profile verb"
expect_active Work "switched by hand while the game is in front"
sleep 0.5  # the watcher may report the same window again; nothing may change
if is_active Work; then echo "ok: the choice by hand holds"; else fail "the choice by hand was undone: $(active)"; fi
eval "$KEYDECK_FOCUS_EDITOR"
expect_active Work "the editor now takes the profile chosen by hand"
eval "$KEYDECK_FOCUS_GAME"
expect_active Games "the game takes its own again"

[ "$failures" -eq 0 ] || { echo "--- demo's errors"; cat "$work/demo.err"; }
exit $((failures > 0))
