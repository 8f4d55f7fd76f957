#!/usr/bin/env bash
# check_dist_files.sh [ROOT]: checks the user unit, the udev rules and the
# libinput quirks that the package ships, in the install root ROOT (the
# package test) or, without it, as they are in dist/. Exit 77 when a tool it
# needs is missing (tools/install-deps.sh test installs them).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
root=${1:-}
if [ -n "$root" ]; then
    unit=$root/usr/lib/systemd/user/keydeck.service
    rules=$root/usr/lib/udev/rules.d/70-keydeck.rules
    quirks=$root/usr/share/libinput/50-keydeck.quirks
else
    unit=$src/dist/keydeck.service
    rules=$src/dist/70-keydeck.rules
    quirks=$src/dist/50-keydeck.quirks
fi
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in systemd-analyze libinput man; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The unit runs the program found on the manager's path, hidden, and a
# normal end (status 1) counts as success.
grep -qx 'ExecStart=keydeck -hid' "$unit" || fail "the unit does not run keydeck -hid"
grep -Eqx 'SuccessExitStatus=(.* )?1( .*)?' "$unit" || fail "exit status 1 is not a success"
# systemd-analyze looks the command up on the real system's path; a copy
# names a stand-in instead, so the rest of the unit is checked anywhere.
mkdir -p "$work/bin" "$work/man/man1" "$work/run"
chmod 700 "$work/run"
printf '#!/bin/sh\n' >"$work/bin/keydeck"
chmod 755 "$work/bin/keydeck"
cp "$src/dist/keydeck.1" "$work/man/man1/"
sed "s|^ExecStart=keydeck |ExecStart=$work/bin/keydeck |" "$unit" >"$work/keydeck.service"
out=$(MANPATH=$work/man XDG_RUNTIME_DIR=$work/run systemd-analyze verify --user \
    "$work/keydeck.service" 2>&1) || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify: $out"

# The rules tag the hidraw nodes of the keyboard named by config.xml for the
# user unit.
usb=$(grep -o '<usb [^>]*>' "$src/dist/config.xml" | head -n 1)
vid=$(sed -n 's/.*vid="\([0-9A-Fa-f]*\)".*/\1/p' <<<"$usb" | tr a-f A-F)
pid=$(sed -n 's/.*pid="\([0-9A-Fa-f]*\)".*/\1/p' <<<"$usb" | tr a-f A-F)
[ -n "$vid" ] && [ -n "$pid" ] || fail "no USB identity in config.xml"
joined=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$rules")
grep -F "KERNELS==\"0003:$vid:$pid.*\"" <<<"$joined" | grep -F 'TAG+="systemd"' |
    grep -qF 'ENV{SYSTEMD_USER_WANTS}+="keydeck.service"' ||
    fail "the rules do not ask for keydeck.service for $vid:$pid"

# The quirks parse with libinput's own, and name the output keyboard as
# the program names it.
mkdir -p "$work/quirks"
cp /usr/share/libinput/*.quirks "$work/quirks/" 2>/dev/null || true
cp "$quirks" "$work/quirks/"
libinput quirks validate --data-dir "$work/quirks" || fail "libinput rejects the quirks"
name=$(sed -n 's/.*libevdev_set_name(dev, "\([^"]*\)").*/\1/p' \
    "$src/platform/linux/uinput_output.cpp")
grep -qx "MatchName=$name" "$quirks" || fail "the quirks do not match \"$name\""
grep -qx 'AttrKeyboardIntegration=internal' "$quirks" || fail "the quirks do not mark it internal"
echo "unit, rules and quirks: ok"
