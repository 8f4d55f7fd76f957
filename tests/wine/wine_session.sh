# Sourced by the Wine tests: a private X display (Xvfb) and a fresh Wine
# prefix under the build tree for one test, torn down however the test ends.
#   wine_session_start NAME     sets DISPLAY, WINEPREFIX, WORK (a clean folder)
#   wait_until SECONDS CMD...   runs CMD until it succeeds or the time is up; a
#                               CMD given as one quoted string is evaluated anew
#                               each time (so its $(...) is read again)
#   fail TEXT                   says why and ends the test
set -euo pipefail
export PATH="/usr/lib/wine:$PATH"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Qt writes its log lines to standard error, not the debugger, under Wine too.
export QT_FORCE_STDERR_LOGGING=1

: "${KEYDECK_WINE_ROOT:?names the folder for the Wine prefixes}"
session_pids=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wait_until() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until if [ $# -eq 1 ]; then eval "$1"; else "$@"; fi; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.5
    done
}

wine_session_stop() {
    local rc=$?
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    return $rc
}

# A prefix made once per build tree and copied for every test: wineboot is
# the slow part, a copy is fresh all the same.
wine_template() {
    local template=$KEYDECK_WINE_ROOT/template
    (
        flock 9
        if [ ! -f "$template/.ready" ]; then
            rm -rf "$template"
            mkdir -p "$template"
            WINEPREFIX=$template DISPLAY= wine64 wineboot --init >/dev/null 2>&1 || true
            WINEPREFIX=$template wineserver -w
            [ -f "$template/system.reg" ] || fail "wineboot made no prefix"
            touch "$template/.ready"
        fi
    ) 9>"$KEYDECK_WINE_ROOT/template.lock"
}

wine_session_start() {
    local name=$1
    mkdir -p "$KEYDECK_WINE_ROOT"
    WORK=$KEYDECK_WINE_ROOT/$name
    rm -rf "$WORK"
    mkdir -p "$WORK"
    trap wine_session_stop EXIT
    wine_template
    export WINEPREFIX=$WORK/prefix
    cp -a "$KEYDECK_WINE_ROOT/template" "$WINEPREFIX"
    # The display: Xvfb picks a free number and says which.
    local fd_file=$WORK/display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >"$WORK/xvfb.log" 2>&1 &
    session_pids+=($!)
    wait_until 30 test -s "$fd_file" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fd_file")"
}

# The Windows form of a path on this machine (Wine's drive Z: is /).
winpath() {
    local path=$1
    printf 'Z:%s\n' "${path//\//\\}"
}

# The id of a mapped window whose title is exactly TITLE, if there is one.
visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# A field of a widget in the file the program writes with KEYDECK_WIDGET_MAP:
# widget_field FILE NAME FIELD (2 x, 3 y, 4 width, 5 height, 6 text).
widget_field() {
    awk -F'\t' -v n="$2" -v f="$3" '$1 == n { print $f; exit }' "$1" 2>/dev/null
}
