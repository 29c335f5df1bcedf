#!/bin/bash
# Makes the README's pictures from the Windows build: velmo-standin.exe with
# Orvane.dll under Wine's X11 graphics driver on a virtual X display (Xvfb),
# in a Wine prefix of its own, driven through the host's commands.
#
#   scripts/screenshots.sh [OUTPUT-DIR]      (default: docs/screenshots)
#
# Writes
#   main-window.png          the host's main window with the plug-in loaded
#   main-menu.txt            the host's menu bar with the plug-in's items
#                            ("menu main", in UTF-8; an open menu is not
#                            captured, the dump stands beside the picture)
#   preferences-PAGE.png     the preferences dialog, one picture per page
#                            (general, log, about)
# Each picture is taken only once the host's window list shows the dialog
# (its "dialog open" line and a "ui dump" naming it); when the dialog does not
# appear, or its window is on the display but not drawn (one flat colour),
# the script fails and writes nothing more.
#
# Environment: ORVANE_WIN_BUILD (default <repo>/build-win).
# Needs wine, Xvfb, xwd, xwininfo and ImageMagick's /usr/bin/convert.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_WIN_BUILD:-$root/build-win}
out=${1:-$root/docs/screenshots}
wait_s=120        # for the host to start under Wine
paint_delay=${ORVANE_SHOT_DELAY:-1}  # seconds for Wine to paint a window before the shot
desktop=800x600   # the virtual desktop the host runs in (its main window's size)

for tool in wine wineserver Xvfb xwd xwininfo /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
for file in velmo-standin.exe Orvane.dll; do
  [ -f "$build/bin/$file" ] || { echo "screenshots: $build/bin/$file is not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-shots.XXXXXX")
xvfb_pid=
host_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screenshots: $*" >&2
  [ -f "$work/host.out" ] && sed 's/^/  host: /' "$work/host.out" | tail -n 20 >&2
  exit 1
}

# A display number nobody uses.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start on :$display"

export DISPLAY=":$display" WINEPREFIX=$work/prefix WINEDEBUG=-all WAYLAND_DISPLAY=
unset WINEARCH
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 ||
  fail "the Wine prefix could not be made"
wineserver -w

# The host's data folder and a private copy of the plug-in; its gateway on a
# port of its own.
mkdir -p "$work/data" "$work/plugins"
cp "$build/bin/Orvane.dll" "$work/plugins/"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[News]\r\nPOP3=%s\r\nVersion=20000\r\n' "$port" >"$work/plugins/Orvane.ini"

mkfifo "$work/in"
touch "$work/host.out"
(cd "$work" && exec wine explorer "/desktop=shot,$desktop" "$build/bin/velmo-standin.exe" \
  --data "$(winepath -w "$work/data")" --plugin "$(winepath -w "$work/plugins/Orvane.dll")" \
  <"$work/in" >"$work/host.out" 2>"$work/host.err") &
host_pid=$!
exec 3>"$work/in"

# Waits until the host's output has a line matching the pattern (after line
# $2 of it); prints that line's number.
wait_line() {
  local pattern=$1 after=${2:-0} limit=${3:-30} n
  for _ in $(seq $((limit * 10))); do
    n=$(tail -n +"$((after + 1))" "$work/host.out" | tr -d '\r' |
      LC_ALL=C grep -n -m1 -a -- "$pattern" | cut -d: -f1)
    if [ -n "$n" ]; then
      echo $((after + n))
      return 0
    fi
    sleep 0.1
  done
  return 1
}
lines() { wc -l <"$work/host.out"; }
send() { printf '%s\n' "$1" >&3; }
shot() {
  sleep "$paint_delay"
  xwd -root -display "$DISPLAY" -silent | /usr/bin/convert xwd:- -crop "$desktop+0+0" +repage "png:$1" ||
    fail "no picture $1"
}

wait_line '^ready' 0 "$wait_s" >/dev/null || fail "the host did not start"
mkdir -p "$out"

mark=$(lines)
send "show"
wait_line '^shown' "$mark" >/dev/null || fail "the main window was not shown"
shot "$out/main-window.png"
mark=$(lines)
send "menu main"
end=$(wait_line '^menu main end ' "$mark") || fail "no menu dump"
# The host's texts are Windows-1252; the file is UTF-8 for reading.
sed -n "$((mark + 1)),${end}p" "$work/host.out" | tr -d '\r' | iconv -f CP1252 -t UTF-8 >"$out/main-menu.txt"

mark=$(lines)
send "preferences"
wait_line '^dialog open .*caption=Pr.f.rences de Orvane' "$mark" >/dev/null ||
  fail "the preferences dialog did not open"
page=0
for name in general log about; do
  mark=$(lines)
  send "ui select 100 $page"
  wait_line '^ui ok' "$mark" >/dev/null || fail "page $page cannot be chosen"
  mark=$(lines)
  send "ui dump"
  end=$(wait_line '^ui end' "$mark") || fail "no dump of the dialog"
  sed -n "$((mark + 1)),${end}p" "$work/host.out" | LC_ALL=C grep -qa '^ui #32770 id=0 "Pr\\xe9f\\xe9rences de Orvane"' ||
    fail "the preferences dialog is not among the open windows"
  shot "$work/page.png"
  # The dialog's place on the screen; a picture whose dialog is one flat
  # colour shows a window that is there but was not drawn.
  # xwininfo: ... WxH+X+Y (to its parent)  +X+Y (on the screen)
  geometry=$(xwininfo -display "$DISPLAY" -root -tree | LC_ALL=C grep -a '"Pr.*f.*rences de Orvane"' |
    head -n 1 | awk '{size = $(NF - 1); sub(/[+-].*/, "", size); print size $NF}')
  [ -n "$geometry" ] || fail "the preferences dialog has no window on the display"
  colours=$(/usr/bin/convert "$work/page.png" -crop "$geometry" +repage -format %k info:)
  [ "${colours:-0}" -gt 2 ] || fail "the preferences dialog is on the display but was not drawn"
  mv "$work/page.png" "$out/preferences-$name.png"
  page=$((page + 1))
done
mark=$(lines)
send "ui click 2"
wait_line '^dialog closed ' "$mark" >/dev/null || fail "the dialog did not close"
send "quit"
wait_line '^bye' "$mark" "$wait_s" >/dev/null || fail "the host did not end"
exec 3>&-
wait "$host_pid" 2>/dev/null || true
host_pid=
echo "screenshots: written to $out"
