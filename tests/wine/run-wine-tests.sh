#!/bin/bash
# Runs the Windows build under Wine: cross-builds build-win (unless told not
# to), then checks
#   (a) Orvane.dll exports the 15 VMC_ callbacks and NewsProtocolHandler,
#       and velmo-standin.exe the 54 VMA_ functions, by their plain names;
#   (b) the platform smoke test program passes, and the dialog smoke test
#       (the native suite's dialog scenarios on the system's controls);
#   (c) the plug-in loads in the Windows stand-in host, reports its version
#       texts, and leaves Orvane.ini with the saved settings after "quit";
#   (d) with ORVANE_INN_PORT set (the local INN server of scripts/inn), the
#       end-to-end POP3 tests of tests/e2e (test_pop3_clients, test_mail_form,
#       test_standin_poll)
#       pass against the Windows stand-in host and Orvane.dll, as they do
#       against the native build; one check for each module;
#   (e) the installer Kestrin.exe: the checks of its Win32 system services
#       (kestrin_system_check.exe); then, driven by kestrin_driver.exe as a
#       user would: a missing inf ends it at once with exit code 1; an inf without
#       Name gets "Invalid inf file"; "Extract only" (no host found) copies
#       the files; a copy that fails is reported and ends in "Failed
#       installation."; the texts are Japanese for a Japanese user; a Japanese
#       folder name reaches the files intact; with a stand-in host running,
#       Cancel to the question whether to end it closes the wizard, a host
#       that does not end within 15 s is given up on, OK ends it; then an
#       install
#       into the host's data folder copies the files and Kestrin.exe,
#       registers the per-user uninstall entry, and "Run Velmo" starts the
#       host in its folder; "/u" on the installed inf
#       removes the files and the entry;
#   (f) the release package (scripts/package-windows.sh on this tree): it is
#       written, and packing the same build again gives the same bytes; with
#       ORVANE_INN_PORT set, the user's road with it (test_package_road.py):
#       unpack, install with the host running, the stand-in host loads the
#       installed plug-in and polls news, uninstall leaves nothing; a package
#       that lacks a listed file installs nothing.
# Each step counts as one check; the last line is "N passed, M failed" and the
# exit status is non-zero when anything failed.
#
# Wine runs in a throw-away prefix with the null graphics driver, so no
# display is needed; the prefix and its wineserver are removed at the end.
#
# Environment:
#   ORVANE_WIN_BUILD   the cross build tree (default: <repo>/build-win)
#   ORVANE_SKIP_BUILD  1: do not (re)build, use the tree as it is
#   ORVANE_KEEP_PREFIX 1: keep the Wine prefix (its path is printed)
#   ORVANE_INN_PORT    port of the local INN server on 127.0.0.1; unset: (d)
#                      is skipped
set -u

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVANE_WIN_BUILD:-$root/build-win}
bin=$build/bin
objdump=i686-w64-mingw32-objdump
step_timeout=300

passed=0
failed=0
pass() {
  echo "PASS: $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

for tool in wine wineserver "$objdump"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    fail "$tool is not installed (scripts/install-windows-deps.sh)"
    finish
  fi
done

# --- Build -----------------------------------------------------------------
if [ "${ORVANE_SKIP_BUILD:-0}" != 1 ]; then
  if ORVANE_WIN_BUILD=$build "$root/scripts/build-windows.sh" >"$build.log" 2>&1; then
    pass "cross build"
  else
    tail -n 40 "$build.log"
    fail "cross build (log: $build.log)"
  fi
fi

# --- Wine prefix -------------------------------------------------------------
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orvane-wine.XXXXXX")
export WINEPREFIX=$prefix
# The recycle bin of a Wine program is the freedesktop trash of the data
# folder: keep what the checks recycle inside the prefix.
export XDG_DATA_HOME=$prefix/xdg-data
export WINEDEBUG=-all
export DISPLAY=
export WAYLAND_DISPLAY=
unset WINEARCH  # 32-bit programs run in the default (64-bit, WoW64) prefix
cleanup() {
  wineserver -k >/dev/null 2>&1
  if [ "${ORVANE_KEEP_PREFIX:-0}" = 1 ]; then
    echo "Wine prefix kept: $prefix"
  else
    rm -rf "$prefix"
  fi
}
trap cleanup EXIT

# Windows need a graphics driver; the null driver needs no display. The
# setting is read when the prefix's first process starts, so the server is
# restarted after writing it.
if ! wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1; then
  fail "Wine prefix could not be created"
  finish
fi
wineserver -w

# Runs a Windows program under Wine with a time-out; output to stdout.
run_wine() {
  timeout "$step_timeout" wine "$@"
}

# Windows paths of Unix files, for programs run under Wine.
winpath() {
  winepath -w "$1" 2>/dev/null
}

# --- (a) Exports -------------------------------------------------------------
dll=$bin/Orvane.dll
if [ -f "$dll" ]; then
  exports=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^\t\[/{print $NF; next} t{t=0}')
  missing=""
  for name in VMC_OnStart VMC_OnExit VMC_OnMenuInit VMC_OnOpenFolder VMC_OnOpenMail \
    VMC_OnEveryMinute VMC_OnOpenCompose VMC_OnOutgoing VMC_OnKeyDispatch VMC_OnRetrieve \
    VMC_OnSend VMC_OnFinishRetrieve VMC_OnPlugInSetup VMC_OnPlugInInfo VMC_OnDragDrop \
    NewsProtocolHandler; do
    grep -qx "$name" <<<"$exports" || missing="$missing $name"
  done
  decorated=$(grep -E '@[0-9]+$|^_' <<<"$exports" | tr '\n' ' ')
  if [ -z "$missing" ] && [ -z "$decorated" ]; then
    pass "Orvane.dll exports the 16 entry points by plain name"
  else
    fail "Orvane.dll exports: missing [${missing# }] decorated [${decorated% }]"
  fi
else
  fail "Orvane.dll exports: $dll not built"
fi

# The stand-in exports the host's 54 VMA_ functions, by plain name too.
standin=$bin/velmo-standin.exe
if [ -f "$standin" ]; then
  exports=$("$objdump" -p "$standin" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^\t\[/{print $NF; next} t{t=0}')
  plain=$(grep -cE '^VMA_[A-Za-z0-9_]+$' <<<"$exports")
  decorated=$(grep -cE '^_?VMA_.*@[0-9]+$' <<<"$exports")
  if [ "$plain" -eq 54 ] && [ "$decorated" -eq 0 ]; then
    pass "velmo-standin.exe exports the 54 VMA_ functions by plain name"
  else
    fail "velmo-standin.exe exports $plain plain and $decorated decorated VMA_ names (54 plain expected)"
  fi
fi

# --- (b) Platform smoke test ---------------------------------------------------
smoke=$bin/platform_smoke.exe
if [ ! -f "$smoke" ] && [ -f "$build/platform/liborvane_platform.a" ]; then
  # The tree does not build tests/wine (tests/CMakeLists.txt leaves it out of
  # the cross build): build the program here against the tree's libraries.
  smoke=$build/wine-harness/platform_smoke.exe
  mkdir -p "$(dirname "$smoke")"
  echo "platform_smoke.exe is not a target of $build: building it in $(dirname "$smoke")"
  i686-w64-mingw32-windres -I"$root" "$root/tests/wine/platform_smoke.rc" -O coff \
    -o "$(dirname "$smoke")/platform_smoke.res.o" &&
    i686-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I"$root" \
      "$root/tests/wine/platform_smoke.cpp" "$(dirname "$smoke")/platform_smoke.res.o" \
      "$build/platform/liborvane_platform.a" \
      $(ls "$build/platform/liborvane_platform_net.a" 2>/dev/null) \
      -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
      -luser32 -lkernel32 -lgdi32 -lcomctl32 -ladvapi32 -lversion -lshell32 -lws2_32 -o "$smoke" &&
    i686-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I"$root" -shared \
      "$root/tests/wine/smoke_module.cpp" "$build/platform/liborvane_platform.a" \
      -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
      -luser32 -lkernel32 -lgdi32 -lcomctl32 -ladvapi32 -lversion -lshell32 \
      -o "$(dirname "$smoke")/smoke_module.dll" ||
    rm -f "$smoke"
fi
if [ -f "$smoke" ]; then
  output=$(cd "$(dirname "$smoke")" && run_wine "$smoke" 2>&1)
  status=$?
  echo "$output" | sed 's/^/  smoke: /'
  if [ $status -eq 0 ] && grep -q ' passed, 0 failed' <<<"$output"; then
    pass "platform smoke test"
  else
    fail "platform smoke test (status $status)"
  fi
else
  fail "platform smoke test: $smoke not built"
fi

# --- (b2) Dialogs with the system's controls ------------------------------------------
# The dialog scenarios that the native suite runs, here on the system's
# controls, driven from another thread as the stand-in host drives them; and
# the driver of one module acting on a dialog of another (dialog_module.dll).
dialogs=$bin/dialog_smoke.exe
if [ ! -f "$dialogs" ] && [ -f "$build/platform/liborvane_platform.a" ]; then
  dialogs=$build/wine-harness/dialog_smoke.exe
  mkdir -p "$(dirname "$dialogs")"
  echo "dialog_smoke.exe is not a target of $build: building it in $(dirname "$dialogs")"
  i686-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I"$root" \
    "$root/tests/wine/dialog_smoke.cpp" "$root/tests/platform/dialog_scenarios.cpp" \
    "$build/platform/liborvane_platform.a" -static -static-libgcc -static-libstdc++ \
    -luser32 -lkernel32 -lgdi32 -lcomctl32 -ladvapi32 -lversion -o "$dialogs" &&
    i686-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I"$root" -shared \
      "$root/tests/wine/dialog_module.cpp" "$build/platform/liborvane_platform.a" \
      -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
      -luser32 -lkernel32 -lgdi32 -lcomctl32 -ladvapi32 -lversion \
      -o "$(dirname "$dialogs")/dialog_module.dll" ||
    rm -f "$dialogs"
fi
if [ -f "$dialogs" ]; then
  output=$(cd "$(dirname "$dialogs")" && run_wine "$dialogs" 2>&1)
  status=$?
  output=$(tr -d '\r' <<<"$output")
  echo "$output" | sed 's/^/  dialogs: /'
  if [ $status -eq 0 ] && grep -q ' passed, 0 failed' <<<"$output"; then
    pass "dialogs with the system's controls, driven from another thread"
  else
    fail "dialog smoke test (status $status)"
  fi
else
  fail "dialog smoke test: $dialogs not built"
fi

# --- (c) The plug-in in the Windows stand-in host --------------------------------
if [ -f "$standin" ] && [ -f "$dll" ]; then
  # A data folder and a plug-in folder of their own: the settings file lands
  # beside the library.
  work=$prefix/orvane-run
  mkdir -p "$work/data" "$work/plugins"
  cp "$dll" "$work/plugins/Orvane.dll"
  output=$(printf 'plugininfo\nquit\n' |
    run_wine "$standin" --data "$(winpath "$work/data")" \
      --plugin "$(winpath "$work/plugins/Orvane.dll")" 2>&1 | tr -d '\r')
  status=$?
  echo "$output" | sed 's/^/  stand-in: /'
  if [ $status -eq 0 ] && grep -qx ready <<<"$output" && grep -qx bye <<<"$output"; then
    pass "stand-in loads Orvane.dll, starts it and quits"
  else
    fail "stand-in with Orvane.dll (status $status)"
  fi

  # The version texts as VMC_OnPlugInInfo hands them to the host.
  info=$(grep '^plugininfo ' <<<"$output")
  if [ -n "$info" ]; then
    missing=""
    for text in "Orvane" "Orvane Project" "2.0" "Plug-in lecteur de News pour V2"; do
      grep -qF "$text" <<<"$info" || missing="$missing [$text]"
    done
    if [ -z "$missing" ]; then
      pass "VMC_OnPlugInInfo gives the four version texts"
    else
      fail "VMC_OnPlugInInfo lacks$missing"
    fi
  else
    echo "SKIP: VMC_OnPlugInInfo (the stand-in has no plugininfo command)"
  fi

  # The host's menus filled by the plug-in, a menu choice and a host command
  # reaching the main window, and the dialog commands, in the Windows host.
  menus=$(printf 'menu main\nmenu list\nmenu choose main 0x801D\nhostcmd 0x80AC\nui dump\nquit\n' |
    run_wine "$standin" --data "$(winpath "$work/data")" \
      --plugin "$(winpath "$work/plugins/Orvane.dll")" 2>&1 | tr -d '\r')
  top=$(grep -cE '^menu main [0-9]+ popup ' <<<"$menus")
  if [ "$top" -eq 6 ] && grep -qx 'menu main 5/4 popup text=&Orvane' <<<"$menus" &&
    grep -qE '^menu list [0-9]+ id=0x80A7 ' <<<"$menus" &&
    grep -qx 'wmcommand 0x801D' <<<"$menus" && grep -qx 'wmcommand 0x80AC' <<<"$menus" &&
    grep -qx 'ui end' <<<"$menus"; then
    pass "stand-in menus filled by Orvane.dll; menu choice, host command and ui dump"
  else
    echo "$menus" | sed 's/^/  menus: /'
    fail "stand-in menus with Orvane.dll ($top top-level menus)"
  fi

  # The settings saved at exit, beside the library.
  ini=$work/plugins/Orvane.ini
  if [ -f "$ini" ] && tr -d '\r' <"$ini" | grep -qx '\[News\]' &&
    tr -d '\r' <"$ini" | grep -qx 'Version=20000' && tr -d '\r' <"$ini" | grep -qx 'POP3=8110'; then
    pass "quit leaves Orvane.ini with the saved settings"
  else
    [ -f "$ini" ] && sed 's/^/  Orvane.ini: /' "$ini"
    fail "Orvane.ini after quit"
  fi
else
  echo "SKIP: stand-in checks (velmo-standin.exe or Orvane.dll not built)"
fi

# --- (d) The end-to-end POP3 tests against the Windows build ---------------------
# The same test modules as the native e2e tests, with the harness starting
# velmo-standin.exe under Wine in this prefix; a check for each module.
# test_pop3_clients posts one article to INN (the CTest test holds
# RESOURCE_LOCK orvane_inn). At the time limit a module prints every thread's
# stack (SIGUSR1), then is killed. A module that fails is shown, then run once
# more after the prefix's processes are ended: one CI run stalled in a module
# under Wine and the stall could not be reproduced here, so a one-off keeps
# its full report without failing the run, while a fault that repeats fails
# both runs.
e2e_modules="test_pop3_clients test_mail_form test_standin_poll"
run_e2e_module() {
  (cd "$root/tests/e2e" &&
    ORVANE_E2E_TARGET=wine ORVANE_WIN_BIN_DIR=$bin PYTHONDONTWRITEBYTECODE=1 \
      timeout -s USR1 -k 30 "$step_timeout" python3 -m unittest -v "$1" 2>&1)
}
if [ -z "${ORVANE_INN_PORT:-}" ]; then
  echo "SKIP: e2e POP3 tests under Wine (ORVANE_INN_PORT is not set; start scripts/inn/start-inn.sh)"
elif ! command -v python3 >/dev/null 2>&1; then
  fail "e2e POP3 tests under Wine: python3 is not installed"
elif [ ! -f "$standin" ] || [ ! -f "$dll" ]; then
  fail "e2e POP3 tests under Wine: velmo-standin.exe or Orvane.dll not built"
else
  for module in $e2e_modules; do
    output=$(run_e2e_module "$module")
    status=$?
    echo "$output" | sed "s/^/  e2e $module: /"
    if [ $status -ne 0 ]; then
      echo "  e2e $module: failed (status $status); ending the prefix's processes and running it once more"
      wineserver -k >/dev/null 2>&1
      wineserver -w >/dev/null 2>&1
      output=$(run_e2e_module "$module")
      status=$?
      echo "$output" | sed "s/^/  e2e $module (second run): /"
    fi
    if [ $status -eq 0 ] && ! grep -q 'e2e skipped' <<<"$output"; then
      pass "e2e $module under Wine"
    else
      fail "e2e $module under Wine (status $status)"
    fi
  done
fi

# --- (e) The installer Kestrin.exe ----------------------------------------------
# A description file of a made-up plug-in with a file in a sub-folder and a
# read-me; kestrin_driver.exe starts Kestrin.exe, drives its wizard or answers
# its message boxes, and ends with Kestrin's exit code.
kestrin=$bin/Kestrin.exe
driver=$bin/kestrin_driver.exe
kestrin_timeout=120
# kestrin_drive MODE FOLDER KESTRIN.EXE ARGUMENTS...: output to stdout.
# With $kestrin_locale set, Wine runs it for a user of that locale.
kestrin_locale=
kestrin_drive() {
  timeout "$kestrin_timeout" env ${kestrin_locale:+LC_ALL=$kestrin_locale} wine "$driver" "$@" 2>&1 |
    tr -d '\r'
  return "${PIPESTATUS[0]}"
}
kestrin_reg() {
  timeout "$kestrin_timeout" wine reg "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
if [ -f "$kestrin" ] && [ -f "$driver" ]; then
  kwork=$prefix/kestrin-run
  src=$kwork/src
  mkdir -p "$src/sub dir" "$kwork/extract" "$kwork/V2" "$kwork/data"
  printf '[General]\r\nName=Demo Plug\r\nUninstallKey=DemoPlug\r\nReadme=readme.txt\r\n[Files]\r\n0=Demo.dll\r\n1=sub dir\\extra.dat\r\n[Delete]\r\n0=Demo.ini\r\n' >"$src/demo.inf"
  printf '[General]\r\nUninstallKey=DemoPlug\r\n[Files]\r\n0=Demo.dll\r\n' >"$src/noname.inf"
  echo library >"$src/Demo.dll"
  echo data >"$src/sub dir/extra.dat"
  echo readme >"$src/readme.txt"
  inf_w=$(winpath "$src/demo.inf")
  kestrin_w=$(winpath "$kestrin")

  # (e0) The Win32 system services on their own, in a folder of their own.
  check=$bin/kestrin_system_check.exe
  if [ -f "$check" ]; then
    mkdir -p "$kwork/system"
    output=$(cd "$kwork/system" && timeout "$kestrin_timeout" wine "$check" 2>&1 | tr -d '\r')
    status=$?
    echo "$output" | sed 's/^/  kestrin system: /'
    if [ $status -eq 0 ] && grep -q ' passed, 0 failed' <<<"$output"; then
      pass "Kestrin's Win32 system services"
    else
      fail "Kestrin's Win32 system services (status $status)"
    fi
  else
    fail "Kestrin's Win32 system services: $check not built"
  fi

  # (e1) A missing inf: exit code 1 at once, no window.
  start=$(date +%s)
  timeout 60 wine "$kestrin" 'C:\no such folder\missing.inf' >/dev/null 2>&1
  status=$?
  elapsed=$(($(date +%s) - start))
  if [ $status -eq 1 ] && [ $elapsed -lt 30 ]; then
    pass "Kestrin.exe with a missing inf ends with exit code 1"
  else
    fail "Kestrin.exe with a missing inf: status $status after ${elapsed}s (1 at once expected)"
  fi

  # (e2) An inf without Name: message 1, exit code 0.
  output=$(kestrin_drive box - "$kestrin_w" "$(winpath "$src/noname.inf")")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && grep -qx 'box: Invalid inf file' <<<"$output"; then
    pass "Kestrin.exe shows \"Invalid inf file\" for an inf without Name"
  else
    fail "Kestrin.exe with an inf without Name (status $status)"
  fi

  # (e3) No host found: only "Extract only"; the files land in the folder chosen.
  output=$(kestrin_drive extract "$(winpath "$kwork/extract")\\Demo Plug" "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  missing=""
  for file in Demo.dll "sub dir/extra.dat" readme.txt; do
    [ -f "$kwork/extract/Demo Plug/$file" ] || missing="$missing [$file]"
  done
  if [ $status -eq 0 ] && grep -qx 'title: Demo Plug Install Wizard' <<<"$output" &&
    grep -qx 'result: Finished installation.' <<<"$output" && [ -z "$missing" ]; then
    pass "Kestrin.exe extracts the plug-in's files when no host is found"
  else
    fail "Kestrin.exe extract only (status $status, missing$missing)"
  fi

  # (e3b) A copy that fails: message 9 with the system's text, then the
  # finish page says so and offers neither the read-me nor the host. The
  # folder chosen lies below a file.
  echo file >"$kwork/extract/a-file"
  output=$(kestrin_drive extract "$(winpath "$kwork/extract")\\a-file\\below" "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && grep -qx 'box: Failed to copy files.' <<<"$output" &&
    grep -qx 'result: Failed installation.' <<<"$output" &&
    grep -qx 'options: readme disabled, run host disabled' <<<"$output"; then
    pass "Kestrin.exe reports a failed copy and shows \"Failed installation.\""
  else
    fail "Kestrin.exe with a failing copy (status $status)"
  fi

  # (e4) A Japanese user gets the Japanese texts of the wizard and of the
  # message boxes. The language is taken when the prefix's first process
  # starts, so the server is restarted around these runs. Without a Japanese
  # locale on this machine Wine cannot name Unix files in Japanese then: the
  # folder's name stays ASCII here.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  kestrin_locale=ja_JP.UTF-8
  output=$(kestrin_drive extract "$(winpath "$kwork/extract")\\jp" "$kestrin_w" "$inf_w")
  status=$?
  output2=$(kestrin_drive box - "$kestrin_w" "$(winpath "$src/noname.inf")")
  status2=$?
  kestrin_locale=
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  printf '%s\n%s\n' "$output" "$output2" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && [ $status2 -eq 0 ] &&
    grep -qx 'title: Demo Plug インストール ウィザード' <<<"$output" &&
    grep -qx 'result: インストールを完了しました。' <<<"$output" &&
    grep -qx 'box: inf ファイルが不正です。' <<<"$output2" && [ -f "$kwork/extract/jp/Demo.dll" ]; then
    pass "Kestrin.exe shows its Japanese texts to a Japanese user"
  else
    fail "Kestrin.exe in Japanese (status $status, $status2)"
  fi

  # (e5) A folder name outside ASCII reaches the files intact. It goes to the
  # driver through a UTF-8 file, as Wine's command line would not carry it.
  printf '%s\\デモ\n' "$(winpath "$kwork/extract")" >"$kwork/japanese-folder.txt"
  output=$(kestrin_drive extract "@$(winpath "$kwork/japanese-folder.txt")" "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && grep -qx 'result: Finished installation.' <<<"$output" &&
    [ -f "$kwork/extract/デモ/sub dir/extra.dat" ]; then
    pass "Kestrin.exe extracts into a folder with a Japanese name"
  else
    fail "Kestrin.exe extract into a Japanese folder name (status $status)"
  fi

  # (e6) Install into the host's data folder: a host program folder (with
  # V2.exe) found through its uninstall entry, and the data folder setting.
  # The host program is the driver: started as V2.exe it is a stand-in host.
  cp "$driver" "$kwork/V2/V2.exe"
  kestrin_reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\V2' \
    /v UninstallString /d "\"$(winpath "$kwork/V2")\\uninstall.exe\"" /f >/dev/null
  kestrin_reg add 'HKCU\Software\Norvale\V2\Settings' /v DataDir /d "$(winpath "$kwork/data")\\" /f >/dev/null
  plugins=$kwork/data/PlugIns
  # Cancel to the question whether to end the running host closes the
  # wizard; the host keeps running and nothing is copied.
  output=$(kestrin_drive cancel-host - "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && grep -qx 'box: Velmo is running. Are you sure to terminate Velmo?' <<<"$output" &&
    grep -qx 'host: still running' <<<"$output" && [ ! -e "$plugins" ]; then
    pass "Kestrin.exe closes the wizard and leaves the host alone when ending it is cancelled"
  else
    fail "Kestrin.exe cancel at the running host (status $status)"
  fi

  # A host that does not end within Kestrin's 15 s: "Could not teminate
  # Velmo", Cancel gives up, nothing is copied, the host is left running.
  output=$(kestrin_drive stubborn-host - "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  if [ $status -eq 0 ] && grep -qx 'box: Could not teminate Velmo' <<<"$output" &&
    grep -qx 'result: Failed installation.' <<<"$output" &&
    grep -qx 'host: still running' <<<"$output" && [ ! -e "$plugins" ]; then
    pass "Kestrin.exe gives up on a host that does not end, without copying"
  else
    fail "Kestrin.exe with a host that does not end (status $status)"
  fi

  # A stand-in host runs: Kestrin asks to end it, ends it, then installs.
  output=$(kestrin_drive data-host - "$kestrin_w" "$inf_w")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  missing=""
  for file in Demo.dll "sub dir/extra.dat" readme.txt demo.inf; do
    [ -f "$plugins/$file" ] || missing="$missing [$file]"
  done
  [ -f "$kwork/V2/Kestrin.exe" ] || missing="$missing [V2/Kestrin.exe]"
  entry=$(kestrin_reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DemoPlug')
  echo "$entry" | sed 's/^/  kestrin: /'
  command="\"$(winpath "$kwork/V2")\\Kestrin.exe\" /u \"$(winpath "$plugins")\\demo.inf\""
  if [ $status -eq 0 ] && grep -qx 'result: Finished installation.' <<<"$output" && [ -z "$missing" ] &&
    grep -qx 'box: Velmo is running. Are you sure to terminate Velmo?' <<<"$output" &&
    grep -qx 'host: ended' <<<"$output" && grep -qx 'host: started' <<<"$output" &&
    [ "$(cat "$kwork/V2/started-in.txt" 2>/dev/null)" = "$(winpath "$kwork/V2")" ] &&
    grep -qE '^ +DisplayName +REG_SZ +Demo Plug$' <<<"$entry" &&
    grep -qF "REG_SZ    $command" <<<"$entry"; then
    pass "Kestrin.exe ends the running host, installs into the data folder's PlugIns, registers the uninstall entry and runs the host again in its folder"
  else
    fail "Kestrin.exe data-folder install (status $status, missing$missing)"
  fi

  # (e7) Uninstall through the installed copy: the files and the entry go.
  [ -d "$plugins" ] && echo settings >"$plugins/Demo.ini"
  output=$(kestrin_drive uninstall - "$(winpath "$kwork/V2/Kestrin.exe")" /u "$(winpath "$plugins/demo.inf")")
  status=$?
  echo "$output" | sed 's/^/  kestrin: /'
  left=$(find "$plugins" -mindepth 1 2>/dev/null)
  if [ $status -eq 0 ] && grep -qx 'box: Are you sure you want to uninstall Demo Plug?' <<<"$output" &&
    grep -qx 'box: Finished uninstallation.' <<<"$output" && [ -z "$left" ] &&
    ! kestrin_reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DemoPlug' >/dev/null; then
    pass "Kestrin.exe /u removes the installed files and the uninstall entry"
  else
    echo "$left" | sed 's/^/  left: /'
    fail "Kestrin.exe /u (status $status)"
  fi
else
  fail "Kestrin.exe checks: Kestrin.exe or kestrin_driver.exe not built"
fi

# --- (f) The release package ------------------------------------------------------
# BEGIN release package checks
# The package command on this tree (its programs are built above); a second
# run must write the same bytes. Then the user's road with the zip, under
# this prefix, by test_package_road.py (it reuses tests/e2e and the driver).
package_run() {
  ORVANE_WIN_BUILD=$build ORVANE_SKIP_BUILD=1 timeout "$step_timeout" \
    "$root/scripts/package-windows.sh" >"$build/package.log" 2>&1
}
package_zip=
if package_run; then
  package_zip=$(sed -n 's/^package: //p' "$build/package.log" | tail -n 1)
  sed -n '/^package: /,$p' "$build/package.log" | sed 's/^/  /'
  first_sum=$(sha256sum "$package_zip" | cut -d' ' -f1)
  if [ -f "$package_zip" ] && (cd "$(dirname "$package_zip")" && sha256sum -c --quiet "$(basename "$package_zip").sha256"); then
    pass "package $(basename "$package_zip") written with its SHA-256 sum"
  else
    fail "package: no zip or a wrong sum file"
  fi
  if package_run && [ "$(sha256sum "$package_zip" | cut -d' ' -f1)" = "$first_sum" ]; then
    pass "packing the same build again gives the same bytes"
  else
    fail "package: a second run gave other bytes"
  fi
else
  tail -n 20 "$build/package.log"
  fail "package command (log: $build/package.log)"
fi
if [ -z "${ORVANE_INN_PORT:-}" ]; then
  echo "SKIP: the package's road under Wine (ORVANE_INN_PORT is not set)"
elif [ -n "$package_zip" ] && [ -f "$driver" ]; then
  output=$(cd "$root/tests/wine" &&
    ORVANE_PACKAGE_ZIP=$package_zip ORVANE_E2E_TARGET=wine ORVANE_WIN_BIN_DIR=$bin \
      PYTHONPATH=$root/tests/e2e PYTHONDONTWRITEBYTECODE=1 \
      timeout -s USR1 -k 30 "$step_timeout" python3 -m unittest -v test_package_road 2>&1)
  status=$?
  echo "$output" | sed 's/^/  package road: /'
  if [ $status -eq 0 ] && ! grep -q 'e2e skipped' <<<"$output"; then
    pass "the package installs under Wine, the host loads it from PlugIns and polls news, uninstall leaves nothing; a package lacking a listed file installs nothing"
  else
    fail "the package's road under Wine (status $status)"
  fi
else
  fail "the package's road under Wine: no package or no kestrin_driver.exe"
fi
# END release package checks

finish
