#!/usr/bin/env bash
# The Windows program follows the window in front under Wine: with a rule
# Game -> "Games" beside the demo, two windows of a small program come to the
# front in turn; the profile and the keyboard's lighting follow, and a choice
# made from the command line holds until another window comes to the front.
# program_focus_test.sh DEPLOY_DIR WINDOW_EXE
source "$(dirname "$0")/wine_session.sh"
deploy=$1 window=$2
wine_session_start program_focus
cp -a "$deploy" "$WORK/KeyDeck"
cp "$window" "$WORK/"
window_exe=$(basename "$window")
exe=$WORK/KeyDeck/keydeck.exe
mkdir -p "$WORK/KeyDeck/profiles/Games"
cat >"$WORK/KeyDeck/profile_rules.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<profile_rules>
	<rule match="class" text="Game" profile="Games" />
</profile_rules>
XML

for cls in Game Editor; do
    wine64 "$WORK/$window_exe" "$cls" "$cls window" >/dev/null 2>&1 &
    session_pids+=($!)
    wait_until 60 "test -n \"\$(visible_window '$cls window')\"" || fail "no $cls window"
done
focus() {
    wine64 "$WORK/$window_exe" --front "$1 window" || fail "$1 window did not come to the front"
}
active() {
    timeout 120 wine64 "$exe" --json profile --list 2>/dev/null | tr -d '\r' |
        sed -n 's/.*"active":"\([^"]*\)".*/\1/p'
}
expect_active() { # expect_active PROFILE WHAT
    wait_until 60 "[ \"\$(active)\" = '$1' ]" || fail "$2: the active profile is [$(active)]"
    echo "ok: $2"
}

focus Editor
wine64 "$WORK/KeyDeck/keydeck-demo.exe" -hid >"$WORK/reports.txt" 2>"$WORK/demo.err" &
session_pids+=($!)
wait_until 60 grep -q '^feature 07 F1' "$WORK/reports.txt" || fail "the demo sent no version query"
expect_active Default "the editor in front: the profile chosen by hand"
# The default profile's lighting apart from the factory lighting of "Games" (effect 20).
timeout 120 wine64 "$exe" lighting --effect 7 >/dev/null 2>&1 || fail "lighting verb"
factory() { grep -c '^feature 07 FF FF 14' "$WORK/reports.txt" || true; }
before=$(factory)

focus Game
expect_active Games "the Game window in front switches to its profile"
wait_until 30 "[ \$(factory) -gt $before ]" || fail "the lighting of Games did not reach the keyboard"
echo "ok: the keyboard got the lighting of Games"
focus Editor
expect_active Default "another window in front goes back"

focus Game
expect_active Games "the game again"
timeout 120 wine64 "$exe" profile Default >/dev/null 2>&1 || fail "profile verb"
expect_active Default "switched by hand while the game is in front"
focus Editor
# Wine sends no foreground events: the watcher looks every 100 ms, so the
# editor stays in front well beyond that to be seen at all.
sleep 1
focus Game
expect_active Games "focus moved away and back: the rule applies again"
echo "PASS"
