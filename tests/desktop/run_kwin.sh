#!/usr/bin/env bash
# run_kwin.sh TEST_WINDOW TEST_BINARY: the KWin watcher against KWin's virtual
# Wayland session on a private session bus, with two Qt windows whose app_ids
# are "Game" and "Editor" (foot dies of a division by zero on KWin's virtual
# output, which has no physical size).
source "$(dirname "$0")/session.sh"
window_program=$1
test_binary=$2
require_tools kwin_wayland dbus-daemon busctl
session_start
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
session_runtime_dir
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
session_bus
# kwin_wayland carries a file capability, which a container may refuse to
# grant at exec; a copy without it runs the same compositor (under the same
# name: its own Qt platform plugin loads only in a program of that name).
kwin=$(command -v kwin_wayland)
if ! "$kwin" --version >/dev/null 2>&1; then
    cp "$kwin" "$work/kwin_wayland"
    kwin=$work/kwin_wayland
fi
QT_LOGGING_RULES="js.debug=true" "$kwin" --virtual --socket kwin-test --width 800 --height 600 \
    >"$work/kwin.log" 2>&1 &
pids+=($!)
wait_until 60 busctl --user status org.kde.KWin || diagnose "KWin did not start"
wait_until 30 test -S "$work/kwin-test" || diagnose "KWin has no Wayland socket"
export WAYLAND_DISPLAY=kwin-test
for app in Game Editor; do
    QT_QPA_PLATFORM=wayland "$window_program" "$app" "$app window" >"$work/window-$app.log" 2>&1 &
    pids+=($!)
done

# Activates the window of a class with a one-off KWin script.
cat >"$work/focus.sh" <<SH
set -e
name=keydeck-test-focus-\$1
cat >"$work/\$name.js" <<JS
const list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const w of list) {
    if (String(w.resourceClass) === "\$1") {
        if (workspace.windowList) workspace.activeWindow = w; else workspace.activeClient = w;
    }
}
JS
busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting unloadScript s "\$name" >/dev/null
busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting loadScript ss "$work/\$name.js" "\$name" >/dev/null
busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting start >/dev/null
SH
# Both windows are KWin's before the test starts.
cat >"$work/count.js" <<JS
print("keydeck-test windows " + workspace.clientList().length);
JS
counted() {
    busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting unloadScript s count >/dev/null
    busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting loadScript ss "$work/count.js" count >/dev/null
    busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting start >/dev/null
    sleep 0.2
    tail -n 5 "$work/kwin.log" | grep -q "keydeck-test windows 2"
}
wait_until 30 counted || diagnose "KWin has not got both windows"
export KEYDECK_PROGRAM=$(basename "$window_program")
export KEYDECK_FOCUS_GAME="bash $work/focus.sh Game"
export KEYDECK_FOCUS_EDITOR="bash $work/focus.sh Editor"
"$test_binary" --gtest_color=no || diagnose "the watcher test failed"
