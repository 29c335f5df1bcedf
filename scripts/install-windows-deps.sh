#!/bin/sh
# Installs what the Windows build and its Wine tests need on Debian: the
# 32-bit mingw-w64 cross compilers and binutils, and Wine with its 32-bit
# part. Does nothing when everything is present. Run as root.
set -eu

packages="g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "install-windows-deps: all present"
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
