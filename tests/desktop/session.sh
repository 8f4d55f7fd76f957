# Sourced by the desktop tests: a private folder for one desktop session and
# the processes started in it, torn down however the test ends.
#   require_tools TOOL...       skips the test (exit 77) when a tool is missing
#   session_start               sets work (a fresh folder only this user may
#                               enter); processes added to pids end with it
#   session_runtime_dir         makes work the session's XDG_RUNTIME_DIR and HOME
#   session_bus                 a private D-Bus session bus for the session
#   wait_until SECONDS CMD...   runs CMD until it succeeds or the time is up
#   diagnose TEXT               says why, shows session_logs and ends the test;
#                               a script may define its own session_logs
set -euo pipefail

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/install-deps.sh)"; exit 77; }
    done
}

session_stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

session_start() {
    work=$(mktemp -d)
    chmod 700 "$work"
    pids=()
    trap session_stop EXIT
}

session_runtime_dir() {
    export XDG_RUNTIME_DIR=$work HOME=$work
}

session_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
    pids+=("$(cat "$work/bus.pid")")
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

session_logs() {
    tail -n 30 "$work"/*.log
}

diagnose() {
    echo "FAIL: $1"
    session_logs
    exit 1
}
