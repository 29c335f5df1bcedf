#!/bin/sh
# Builds the Windows release package of Orvane: cross-builds the Windows
# deliverables (scripts/build-windows.sh) into build-win (or $ORVANE_WIN_BUILD)
# and writes <build>/dist/Orvane-VERSION.zip with Orvane-VERSION.zip.sha256
# beside it (the target orvane_package, package/make_package.py). The zip
# holds Kestrin.exe, Orvane.dll, Orvane.inf and the read-me files; VERSION is
# the plug-in's file version (plugin/frame/orvane_version.h).
#   scripts/package-windows.sh [extra cmake configure arguments]
# ORVANE_SKIP_BUILD=1 packs the tree as it is (it must exist; the package's
# own inputs are still brought up to date).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_WIN_BUILD:-$root/build-win}

if [ "${ORVANE_SKIP_BUILD:-0}" != 1 ]; then
  ORVANE_WIN_BUILD=$build "$root/scripts/build-windows.sh" "$@"
fi
cmake --build "$build" --target orvane_package
