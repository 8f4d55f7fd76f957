#!/usr/bin/env bash
# build-qt-mingw.sh [-jN]: builds Qt's base module for 64-bit Windows (MinGW-w64)
# from Debian's own qt6-base source, the same release as the Linux build, and
# installs it into a cache outside the build tree. Prints the install prefix on
# its last line. A second run with the same source and options takes seconds.
#
# The source comes through a private apt sources list and lists folder, so the
# system's apt configuration stays as it is.
set -euo pipefail
script_version=1
jobs=${1:--j2}
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${KEYDECK_QT_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keydeck}
mkdir -p "$cache/apt/lists/partial"
log() { echo "build-qt-mingw: $*" >&2; }

# Only what KeyDeck's window uses: Core, Gui, Widgets, the Windows platform
# plugin, the styles, PNG and accessibility. OpenGL stays at its default
# (dynamic): the Windows platform plugin of this release does not build without it.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -print-multiarch)/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    -DINPUT_opengl=dynamic
    -DFEATURE_accessibility=ON
    -DFEATURE_png=ON -DFEATURE_system_png=OFF -DFEATURE_gif=OFF -DFEATURE_jpeg=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_opengles2=OFF -DFEATURE_direct2d=OFF
    -DFEATURE_sql_sqlite=OFF -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_freetype=OFF
    -DFEATURE_zstd=OFF -DFEATURE_glib=OFF -DFEATURE_icu=OFF
    -DFEATURE_separate_debug_info=OFF
    # Widgets KeyDeck never shows: about a tenth of the build's steps.
    -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_fontcombobox=OFF
    -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF
    -DFEATURE_splashscreen=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_undocommand=OFF
)

# Debian's source leaves out Wacom's wintab headers, which the Windows platform
# plugin's tablet support includes: that part is built only where they exist.
# KeyDeck takes no pen input; the rest of the plugin is unchanged. And the
# plugin asks for the DirectWrite font database where Gui builds it only
# together with Direct2D: the plugin now asks under the same condition (the
# default GDI font database is the one in use either way).
patch_source() {
    local dir=$1/src/plugins/platforms/windows
    sed -i 's/QT_CONFIG(directwrite3)/(QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d))/' \
        "$dir/qwindowsintegration.cpp"
    sed -i 's/QT_CONFIG(tabletevent)/(QT_CONFIG(tabletevent) \&\& __has_include(<wintab.h>))/' \
        "$dir/qwindowscontext.cpp" "$dir/qwindowspointerhandler.cpp" "$dir/qwindowspointerhandler.h"
    sed -i 's|CONDITION QT_FEATURE_tabletevent$|CONDITION QT_FEATURE_tabletevent AND EXISTS "${QtBase_SOURCE_DIR}/src/3rdparty/wintab/wintab.h"|' \
        "$dir/CMakeLists.txt"
}

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$cache/apt/src.sources" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt=(apt-get -q -o Dir::Etc::SourceList="$cache/apt/src.sources" -o Dir::Etc::SourceParts=/nonexistent
     -o Dir::State::Lists="$cache/apt/lists" -o APT::Sandbox::User=root)
# Offline with a filled cache still works: the last fetched index decides.
"${apt[@]}" update >/dev/null 2>&1 || log "apt-get update failed; using the index fetched before"

# The .dsc line of --print-uris carries the source's checksum.
dsc=$("${apt[@]}" source --print-uris qt6-base 2>/dev/null | grep "\.dsc'" | head -1)
[ -n "$dsc" ] || { log "qt6-base source not found"; exit 1; }
toolchain_text=$(cat "$here/cmake/mingw-w64-qt.cmake")
key=$(printf '%s\n' "$dsc" "${options[@]}" "$script_version" "$toolchain_text" \
    "$(declare -f patch_source)" | sha256sum | cut -c1-16)
prefix="$cache/qt-mingw-$key"
if [ -f "$prefix/.complete" ]; then
    log "cached: $prefix"
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
work="$cache/qt-mingw-build-$key"
rm -rf "$work"
mkdir -p "$work"
# The unpacked source serves every set of options.
src="$cache/qt-src-$(printf '%s\n' "$dsc" | sha256sum | cut -c1-16)"
if [ ! -f "$src/qtbase/.unpacked" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    log "fetching $(echo "$dsc" | awk '{print $2}')"
    (cd "$src" && "${apt[@]}" source --download-only qt6-base >/dev/null)
    (cd "$src" && dpkg-source --no-check -x qt6-base_*.dsc qtbase >/dev/null 2>&1)
    rm -f "$src"/*.tar.* "$src"/*.dsc
    touch "$src/qtbase/.unpacked"
fi
# The patch is applied once to the shared source, whichever build comes first.
patch_mark="$src/qtbase/.patched-$(declare -f patch_source | sha256sum | cut -c1-8)"
if [ ! -f "$patch_mark" ]; then
    patch_source "$src/qtbase"
    touch "$patch_mark"
fi

log "configuring in $work/build"
cmake -G Ninja -S "$src/qtbase" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-qt.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; exit 1; }
log "building ($jobs)"
cmake --build "$work/build" -- "$jobs" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
rm -rf "$prefix"
cmake --install "$work/build" --strip >"$work/install.log" 2>&1 ||
    { tail -40 "$work/install.log" >&2; exit 1; }
# The runtime DLLs the Qt DLLs need, so a deploy step finds them in one place.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$prefix/bin/"
    x86_64-w64-mingw32-strip --strip-unneeded "$prefix/bin/$dll"
done
echo "$(($(date +%s) - start))" >"$prefix/.build-seconds"
touch "$prefix/.complete"
rm -rf "$work"
log "built in $(cat "$prefix/.build-seconds") s: $prefix"
echo "$prefix"
