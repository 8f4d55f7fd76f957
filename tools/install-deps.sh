#!/usr/bin/env bash
# install-deps.sh [run|test]: installs the Debian packages KeyDeck needs, as root
# or through sudo. "run" is enough to build and start the program; "test" adds
# the sanitizers, fuzzing, the Windows cross build with Wine and the VM.
set -euo pipefail
what=${1:-test}
pkgs=(cmake ninja-build g++ pkg-config libpugixml-dev libudev-dev libevdev-dev libxcb1-dev
      qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libxkbcommon-dev libvulkan-dev libqt6svg6 qt6-qpa-plugins
      fonts-noto-cjk dpkg-dev)
if [ "$what" = test ]; then
    pkgs+=(clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
           g++-mingw-w64-x86-64-posix wine64 qemu-system-x86 busybox-static cpio kmod
           xvfb xauth x11-apps imagemagick xdotool nsis
           openbox x11-utils sway foot kwin-wayland qt6-wayland  # real desktops for the watchers of the window in front
           dbus-daemon dbus-bin systemd libglib2.0-bin  # a private session bus, busctl, gdbus
           debootstrap lintian desktop-file-utils appstream inotify-tools
           gcovr clang-tidy
           interception-tools  # interception-tools: the input latency benchmark in the VM
           systemd udev libinput-tools man-db)  # the unit, rules and quirks checks; udevd in the VM
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
