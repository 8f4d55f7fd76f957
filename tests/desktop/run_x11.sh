#!/usr/bin/env bash
# run_x11.sh TEST_WINDOW TEST_BINARY: the X11 watcher against a real window
# manager. Starts Xvfb, two windows of classes "Game" and "Editor", and openbox.
source "$(dirname "$0")/session.sh"
window_program=$1
test_binary=$2
require_tools Xvfb openbox xdotool xprop xwininfo
session_start
session_logs() {
    xwininfo -root -tree 2>&1 | head -n 40
    cat "$work"/*.log
}
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until 30 test -s "$work/display" || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP
export XDG_SESSION_TYPE=x11

# The windows first: openbox takes over the windows that exist when it starts,
# while one mapped during its start can stay unmanaged.
"$window_program" Game "Game window" &
pids+=($!)
"$window_program" Editor "Editor window" &
pids+=($!)
find_window() { xdotool search --onlyvisible --class "^$1\$" | head -n1; }
wait_until 30 sh -c "xdotool search --onlyvisible --class '^Game\$'" || diagnose "no Game window"
wait_until 30 sh -c "xdotool search --onlyvisible --class '^Editor\$'" || diagnose "no Editor window"
KEYDECK_GAME_WINDOW=$(find_window Game)
KEYDECK_EDITOR_WINDOW=$(find_window Editor)
export KEYDECK_GAME_WINDOW KEYDECK_EDITOR_WINDOW

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
managed() {
    local list
    list=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || return 1
    for id in "$KEYDECK_GAME_WINDOW" "$KEYDECK_EDITOR_WINDOW"; do
        grep -qi "$(printf '0x%x' "$id")\b" <<<"$list" || return 1
    done
}
wait_until 30 managed || diagnose "openbox did not take the windows over"

export KEYDECK_WATCHER=X11 KEYDECK_PROGRAM=$(basename "$window_program")
export KEYDECK_FOCUS_GAME="xdotool windowactivate --sync $KEYDECK_GAME_WINDOW"
export KEYDECK_FOCUS_EDITOR="xdotool windowactivate --sync $KEYDECK_EDITOR_WINDOW"
"$test_binary" --gtest_color=no
