#!/usr/bin/env bash
# run_sway.sh TEST_BINARY: the sway watcher against a headless sway with two
# foot terminals whose app_ids are "Game" and "Editor".
source "$(dirname "$0")/session.sh"
test_binary=$1
require_tools sway swaymsg foot
session_start
# sway refuses to run as root: the compositor and its clients then run as an
# unprivileged user, and the test (root) reaches the socket all the same.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is missing"; exit 77; }
    chown 65534:65534 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
printf 'xwayland disable\n' >"$work/config"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP
session_runtime_dir
export XDG_SESSION_TYPE=wayland
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$work/config" >"$work/sway.log" 2>&1 &
pids+=($!)
wait_until 30 sh -c "ls '$work'/sway-ipc.*.sock" || diagnose "sway did not start"
SWAYSOCK=$(ls "$work"/sway-ipc.*.sock | head -n1)
export SWAYSOCK
wait_until 30 swaymsg -t get_version || diagnose "sway does not answer"
WAYLAND_DISPLAY=$(ls "$work" | grep -E '^wayland-[0-9]+$' | head -n1)
export WAYLAND_DISPLAY
for app in Game Editor; do
    "${as_user[@]}" foot --app-id="$app" --title="$app window" sleep infinity >"$work/foot-$app.log" 2>&1 &
    pids+=($!)
    wait_until 30 sh -c "swaymsg -t get_tree | grep -q '\"app_id\": \"$app\"'" ||
        diagnose "no $app window"
done

export KEYDECK_WATCHER=sway KEYDECK_PROGRAM=foot
export KEYDECK_FOCUS_GAME="swaymsg -q '[app_id=\"^Game\$\"] focus'"
export KEYDECK_FOCUS_EDITOR="swaymsg -q '[app_id=\"^Editor\$\"] focus'"
export KEYDECK_GAME_WINDOW="" KEYDECK_EDITOR_WINDOW=""
"$test_binary" --gtest_color=no
