#!/bin/sh
# Cross-builds the Windows deliverables (32-bit, mingw-w64) into build-win
# (or into $ORVANE_WIN_BUILD).
#   scripts/build-windows.sh [extra cmake configure arguments]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_WIN_BUILD:-$root/build-win}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake "$build" "$@"
fi
cmake --build "$build"
