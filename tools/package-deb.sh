#!/usr/bin/env bash
# package-deb.sh: builds the Debian package in build/deb with Debian's hardening
# flags and prints its path. Needs the "run" packages of install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KEYDECK_JOBS:-$(nproc)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
if [ ! -f build/deb/CMakeCache.txt ]; then
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake --preset deb >/dev/null
fi
cmake --build --preset deb -j "$jobs" >&2
rm -f build/deb/package/*.deb
(cd build/deb && cpack -G DEB >&2)
ls "$PWD"/build/deb/package/*.deb
