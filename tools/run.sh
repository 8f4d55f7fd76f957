#!/usr/bin/env bash
# run.sh [--demo] [args]: installs what is missing, builds KeyDeck (release) and
# starts it; with --demo, starts keydeck-demo, the same program on a simulated
# keyboard (no hardware needed).
set -euo pipefail
cd "$(dirname "$0")/.."
program=keydeck
if [ "${1:-}" = "--demo" ]; then
    program=keydeck-demo
    shift
fi
tools/install-deps.sh run
cmake --preset release -DKEYDECK_BUILD_TESTS=OFF -DKEYDECK_BUILD_BENCH=OFF \
      -DKEYDECK_BUILD_KERNEL_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target "$program" 2>/dev/null ||
    cmake --build --preset release -j "$(nproc)"
if [ ! -x "build/release/bin/$program" ]; then
    echo "KeyDeck's window is not built yet; the core library was built in build/release."
    exit 0
fi
exec "build/release/bin/$program" "$@"
