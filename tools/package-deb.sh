#!/usr/bin/env bash
# package-deb.sh: builds the Debian package in build/deb with Debian's hardening
# flags and prints its path. Needs the "run" packages of install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KEYDECK_JOBS:-$(nproc)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset deb \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset deb -j "$jobs" >&2
rm -f build/deb/package/*.deb
(cd build/deb && cpack -G DEB >&2)
ls "$PWD"/build/deb/package/*.deb
