#!/usr/bin/env bash
# deb_package_test.sh: builds the Debian package, checks it with lintian,
# desktop-file-validate and appstreamcli, installs it into a fresh Debian root
# of this system's release, starts the installed KeyDeck hidden as an ordinary
# user, and removes the package again.
#
# The Debian root made by debootstrap and the downloaded packages are kept in
# build/package-test between runs; each run works on a copy of the root. Needs
# root (debootstrap, chroot, mounts). Where that is impossible the test says so
# and is skipped, except with CI=true, where a skip is a failure.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
cache=$src/build/package-test
mirror=${KEYDECK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# The package is built against this system's libraries, so the root is of the
# same Debian release (Debian 12, "bookworm", where the project is tested).
suite=bookworm
if [ -r /etc/os-release ] && [ "$(. /etc/os-release && echo "$ID")" = debian ]; then
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
fi

fail() {
    echo "package test FAILED: $*" >&2
    exit 1
}
skip() {
    if [ "${CI:-}" = true ]; then fail "cannot run here ($*), and CI=true forbids skipping"; fi
    echo "package test SKIPPED: $*" >&2
    exit 0
}

for tool in debootstrap chroot mount lintian desktop-file-validate appstreamcli inotifywait dpkg-deb; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps.sh test)"
done

# Built as the calling user; only what follows needs root, through sudo if need be.
deb=${KEYDECK_PACKAGE_DEB:-$("$src/tools/package-deb.sh" | tail -n 1)}
[ -f "$deb" ] || fail "tools/package-deb.sh made no package"
echo "package: $deb"
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        exec sudo -n env KEYDECK_PACKAGE_DEB="$deb" CI="${CI:-}" KEYDECK_DEBIAN_MIRROR="$mirror" "$0"
    fi
    skip "needs root (or sudo without a password) for debootstrap, chroot and mounts"
fi

# The package's own checks. Errors and warnings fail; informational and
# pedantic tags are shown (there are none today). A tag that has to stay gets a
# lintian override with its reason next to the maintainer scripts.
lintian --fail-on error,warning --info --display-info --pedantic "$deb" ||
    fail "lintian reports problems"
unpacked=$(mktemp -d)
root=$cache/run/root
cleanup() {
    local rc=$?
    if [ -n "${watcher:-}" ]; then kill "$watcher" 2>/dev/null || true; fi
    if [ -d "$root/proc" ]; then
        # Whatever the test started inside the root ends with it.
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then
                kill -9 "$pid" 2>/dev/null || true
            fi
        done
    fi
    for m in "$root/var/cache/apt/archives" "$root/dev/pts" "$root/proc" "$root"; do
        mountpoint -q "$m" 2>/dev/null && umount -l "$m"
    done
    rm -rf "$unpacked" "$cache/run"
    exit $rc
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop \
    "$unpacked"/etc/xdg/autostart/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"

# A Debian root, made once per release.
base=$cache/$suite
if [ ! -f "$base/.complete" ]; then
    rm -rf "$base"
    mkdir -p "$cache"
    debootstrap --variant=minbase "$suite" "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        skip "debootstrap could not make a Debian root (see $cache/debootstrap.log)"
    touch "$base/.complete"
fi

# A fresh copy for this run: an overlay where the kernel allows it.
rm -rf "$cache/run"
mkdir -p "$cache/run/upper" "$cache/run/work" "$root" "$cache/archives/partial"
if ! mount -t overlay overlay \
    -o "lowerdir=$base,upperdir=$cache/run/upper,workdir=$cache/run/work" "$root" 2>/dev/null; then
    cp -a "$base/." "$root/"
fi
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"  # apt logs through a pty
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/keydeck.deb"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

in_root apt-get -q update >/dev/null || fail "apt-get update in the Debian root"

# A stand-in for udev's tool, as on a running system: the maintainer scripts
# must reload the rules and apply them to the devices present.
mkdir -p "$root/run/udev"
cat >"$root/usr/bin/udevadm" <<'FAKE'
#!/bin/sh
echo "$*" >>/tmp/udevadm.log
FAKE
chmod 755 "$root/usr/bin/udevadm"
# And one for modprobe: the host's kernel is no business of the test.
rm -f "$root/tmp/modprobe.log"
for d in usr/sbin sbin; do
    [ -L "$root/$d" ] && continue
    cat >"$root/$d/modprobe" <<'FAKE'
#!/bin/sh
echo "$*" >>/tmp/modprobe.log
FAKE
    chmod 755 "$root/$d/modprobe"
done
udev_calls() {
    local log=$root/tmp/udevadm.log
    grep -qx 'control --reload-rules' "$log" 2>/dev/null &&
        grep -q '^trigger --action=change .*--subsystem-match=hidraw' "$log" &&
        grep -q 'subsystem-match=misc' "$log" && grep -q 'subsystem-match=input' "$log"
}
DEBIAN_FRONTEND=noninteractive in_root apt-get -q install -y --no-install-recommends \
    /tmp/keydeck.deb >"$cache/apt-install.log" 2>&1 || {
    tail -n 30 "$cache/apt-install.log" >&2
    fail "the package does not install"
}
udev_calls || fail "installing did not apply the udev rules: $(cat "$root/tmp/udevadm.log" 2>&1)"
rm -f "$root/tmp/udevadm.log"
for f in usr/bin/keydeck usr/share/keydeck/uires/index.xml usr/share/keydeck/config.xml \
    usr/lib/udev/rules.d/70-keydeck.rules etc/xdg/autostart/keydeck-autostart.desktop \
    usr/lib/systemd/user/keydeck.service usr/lib/modules-load.d/keydeck.conf \
    usr/share/libinput/50-keydeck.quirks; do
    [ -e "$root/$f" ] || fail "the package did not install /$f"
done
# The user unit: valid, runs the installed program hidden, and a normal end
# (status 1) is a success; udev asks for it when the keyboard appears.
"$src/tests/dist/check_dist_files.sh" "$root" || fail "the installed unit, rules or quirks"
[ -x "$root/usr/bin/keydeck" ] || fail "the unit's keydeck is not in /usr/bin"
grep -qx uinput "$root/usr/lib/modules-load.d/keydeck.conf" || fail "uinput is not loaded at boot"
if [ ! -e "$root/dev/uinput" ]; then
    grep -qx uinput "$root/tmp/modprobe.log" 2>/dev/null || fail "installing did not load uinput"
fi

in_root useradd --create-home --shell /bin/sh tester
uid=$(in_root id -u tester)  # owners are compared by number: the host has other names
home=$root/home/tester
stores=$home/.config/keydeck

# Starts the installed program hidden as the ordinary user, waits until it has
# read its settings and written the lighting stores (at the first start), checks
# that it keeps running, and ends it. $1 is the settings file that must be read,
# $2 one that must not.
runs=0
run_keydeck() {
    local wanted=$1 unwanted=$2 opened=$cache/run/opened.log
    runs=$((runs + 1))
    # A session folder of its own per start: the previous start was killed.
    local runtime=/tmp/runtime-$runs
    install -d -m 700 -o "$uid" "$root$runtime"
    : >"$opened"
    # A file that does not exist cannot be read, and cannot be watched either.
    local watched=("$root$wanted")
    [ ! -e "$root$unwanted" ] || watched+=("$root$unwanted")
    inotifywait -q -m -e open --format '%w' "${watched[@]}" >"$opened" 2>"$cache/run/inotify.log" &
    watcher=$!
    sleep 0.5  # inotifywait sets its watches before the program starts
    kill -0 "$watcher" 2>/dev/null || fail "inotifywait: $(cat "$cache/run/inotify.log")"
    chroot --userspec=tester:tester "$root" /usr/bin/env -i HOME=/home/tester \
        PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime \
        keydeck -hid >"$cache/run/keydeck.log" 2>&1 &
    local pid=$! waited=0
    until [ -f "$stores/ledeffect.xml" ] && [ -f "$stores/sidemodel.xml" ] &&
        grep -qx "$root$wanted" "$opened"; do
        kill -0 "$pid" 2>/dev/null || {
            cat "$cache/run/keydeck.log" >&2
            fail "keydeck -hid ended before reading its settings and writing its stores"
        }
        [ $waited -lt 300 ] || fail "keydeck -hid: no settings read or no stores after 30 s"
        sleep 0.1
        waited=$((waited + 1))
    done
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "keydeck -hid did not keep running"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    watcher=
    if grep -E 'resource index|UIDEF|no layout' "$cache/run/keydeck.log"; then
        fail "the installed program did not find its resources"
    fi
    if grep -qx "$root$unwanted" "$opened"; then fail "$unwanted was read"; fi
}

# First start: no settings of the user's own, so the shipped ones are read.
run_keydeck /usr/share/keydeck/config.xml /home/tester/.config/keydeck/config.xml
[ "$(stat -c %u:%a "$stores")" = "$uid:700" ] ||
    fail "the stores folder is $(stat -c %u:%a "$stores"), not the user's ($uid) and private"
for f in ledeffect.xml sidemodel.xml; do
    [ "$(stat -c %u "$stores/$f")" = "$uid" ] || fail "$f does not belong to the user"
done

# A config.xml of the user's own takes precedence over the shipped one.
cp "$root/usr/share/keydeck/config.xml" "$stores/config.xml"
chown --reference="$stores" "$stores/config.xml"
run_keydeck /home/tester/.config/keydeck/config.xml /usr/share/keydeck/config.xml
echo '<macro/>' >"$stores/macro.xml"  # stands for stores the user made since
chown --reference="$stores" "$stores/macro.xml"
before=$(cd "$stores" && sha256sum ./*.xml)

# Removing the package removes what it installed (all but the login entry, a
# configuration file kept until purge), never the user's stores.
packaged=$(cd "$unpacked" && find . -type f -o -type l | sed 's|^\./||')
DEBIAN_FRONTEND=noninteractive in_root apt-get -q remove -y keydeck >/dev/null ||
    fail "apt-get remove"
udev_calls || fail "removing did not withdraw the udev rules"
while read -r f; do
    case "$f" in etc/*) continue ;; esac
    [ ! -e "$root/$f" ] || fail "/$f is still there after removal"
done <<<"$packaged"
[ ! -e "$root/usr/share/keydeck" ] || fail "/usr/share/keydeck is still there after removal"
DEBIAN_FRONTEND=noninteractive in_root apt-get -q purge -y keydeck >/dev/null || fail "apt-get purge"
while read -r f; do
    [ ! -e "$root/$f" ] || fail "/$f is still there after purge"
done <<<"$packaged"
[ "$(cd "$stores" && sha256sum ./*.xml)" = "$before" ] ||
    fail "the user's stores changed when the package went"

echo "package test passed: installed, started as a user, removed; the user's stores stayed"
