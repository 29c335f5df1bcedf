#!/usr/bin/env bash
# Builds a Release tree in build-bench and runs every benchmark: the gateway
# against the direct reader (fast news source and the local INN) and the
# micro benchmarks. Prints the machine and the tables of figures.
#
#   bash bench/run-benchmarks.sh
#
# Environment:
#   ORVANE_BENCH_REPS      repetitions of each gateway measurement (default 5)
#   ORVANE_BENCH_POP3      gateway port in the host's Orvane.ini (default 18110)
#   ORVANE_BENCH_NEWS=0    skip the real-server figures (local INN)
#   ORVANE_BENCH_GATEWAY=0 skip the gateway against the direct reader
#   ORVANE_BENCH_MICRO=0   skip the micro benchmarks
#   ORVANE_BENCH_POLLS=0   skip the end-to-end polls through the stand-in
#   ORVANE_BENCH_POLL_REPS repetitions of each poll (default 3)
#   ORVANE_BENCH_BASELINE  a commit whose host and plug-in are built too, for
#                          the "before" column of the polls (one repetition)
#   ORVANE_BENCH_WINE=0    skip the polls of the Windows build under Wine
#                          (they need an existing cross build in
#                          $ORVANE_WIN_BUILD, default build-win)
#   ORVANE_INN_PORT        port of the local INN (see scripts/inn/README.md)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench"
REPS="${ORVANE_BENCH_REPS:-5}"
POP3="${ORVANE_BENCH_POP3:-18110}"
NEWS_GROUP=orvane.bench.many
NEWS_COUNT=3000
POLL_GROUP=orvane.bench.poll   # the group of the end-to-end polls ...
POLL_COUNT=2000                # ... with this many articles ...
POLL_BYTES=4000                # ... of about this size
POLL_REPS="${ORVANE_BENCH_POLL_REPS:-3}"

say() { echo "run-benchmarks: $*" >&2; }

# ---- Build ----
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" orvane_gateway_bench orvane_bench_host orvane_micro_bench orvane_news_source >&2
# The real host and the plug-in are optional: their absence selects the bench host.
ninja -C "$BUILD" velmo-standin Orvane >&2 || say "host or plug-in does not build; using the bench host"

BENCH="$BUILD/bench/orvane_gateway_bench"
WORK="$(mktemp -d /tmp/orvane-bench.XXXXXX)"
HOST_PID=""
HOST_IN=""
cleanup() {
  if [ -n "$HOST_IN" ]; then
    { echo quit >&3; } 2>/dev/null || true
    exec 3>&- || true
  fi
  if [ -n "$HOST_PID" ]; then
    for _ in $(seq 1 100); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
    kill "$HOST_PID" 2>/dev/null || true
    wait "$HOST_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

listening() { (exec 4<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# ---- Machine ----
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
     "$(awk '/MemTotal/ {printf "%.1f GB", $2/1048576}' /proc/meminfo) memory," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg) at start"

# ---- Host of the gateway: the real host with the plug-in, else the bench host ----
PLUG="$WORK/plug"
mkdir -p "$PLUG" "$WORK/data"
HOST_KIND=""
if [ -x "$BUILD/bin/velmo-standin" ] && [ -f "$BUILD/bin/Orvane.so" ] && ! listening "$POP3"; then
  cp "$BUILD/bin/Orvane.so" "$PLUG/"
  printf '[News]\r\nPOP3=%s\r\nExpire=0\r\nOnline=0\r\nTimeout=60\r\n' "$POP3" > "$PLUG/Orvane.ini"
  mkfifo "$WORK/host-in"
  "$BUILD/bin/velmo-standin" --data "$WORK/data" --plugin "$PLUG/Orvane.so" \
    < "$WORK/host-in" > "$WORK/host-out" 2>&1 &
  HOST_PID=$!
  exec 3> "$WORK/host-in"
  HOST_IN=1
  for _ in $(seq 1 50); do listening "$POP3" && break; sleep 0.1; done
  if listening "$POP3"; then
    HOST_KIND="velmo-standin + Orvane.so"
  else
    say "velmo-standin runs, but the plug-in's gateway does not listen on $POP3; using the bench host"
    echo quit >&3; exec 3>&-; HOST_IN=""
    for _ in $(seq 1 100); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
    wait "$HOST_PID" 2>/dev/null || true
    HOST_PID=""
  fi
fi
if [ -z "$HOST_KIND" ]; then
  rm -f "$WORK/host-in"
  mkfifo "$WORK/host-in"
  "$BUILD/bench/orvane_bench_host" --plugin-dir "$PLUG" --port 0 \
    < "$WORK/host-in" > "$WORK/host-out" 2>&1 &
  HOST_PID=$!
  exec 3> "$WORK/host-in"
  HOST_IN=1
  for _ in $(seq 1 100); do grep -q '^ready' "$WORK/host-out" && break; sleep 0.1; done
  POP3="$(sed -n 's/^ready //p' "$WORK/host-out")"
  [ -n "$POP3" ] || { cat "$WORK/host-out" >&2; say "bench host did not start"; exit 1; }
  HOST_KIND="bench host (orvane_bench_host: the gateway form in a process of its own)"
fi
echo "Gateway host: $HOST_KIND, pid $HOST_PID, POP3 port $POP3"

# ---- The local INN for the real-server figure ----
NEWS_ARGS=()
if [ "${ORVANE_BENCH_NEWS:-1}" != 0 ]; then
  if NEWS_PORT="$(bash "$ROOT/scripts/inn/start-inn.sh")"; then
    # shellcheck source=../scripts/inn/common.sh
    . "$ROOT/scripts/inn/common.sh"
    if ! grep -q "^$NEWS_GROUP " "$INN_DIR/db/active"; then
      as_news "$INN_BIN/ctlinnd" -s -t 30 newgroup "$NEWS_GROUP" y orvane >&2
    fi
    "$BENCH" --fill-port "$NEWS_PORT" --fill-group "$NEWS_GROUP" --fill-count "$NEWS_COUNT" >&2
    NEWS_ARGS=(--news-port "$NEWS_PORT" --news-group "$NEWS_GROUP")
    if ! grep -q "^$POLL_GROUP " "$INN_DIR/db/active"; then
      as_news "$INN_BIN/ctlinnd" -s -t 30 newgroup "$POLL_GROUP" y orvane >&2
    fi
    "$BENCH" --fill-port "$NEWS_PORT" --fill-group "$POLL_GROUP" --fill-count "$POLL_COUNT" \
      --fill-bytes "$POLL_BYTES" >&2
  else
    say "the local INN does not start; no real-server figure"
  fi
fi

# ---- Gateway against direct reads ----
if [ "${ORVANE_BENCH_GATEWAY:-1}" != 0 ]; then
  "$BENCH" --reps "$REPS" --entries 100000 --article-mb 100 \
    --pop3-port "$POP3" --host-pid "$HOST_PID" --plugin-dir "$PLUG" "${NEWS_ARGS[@]}"
fi

# ---- Micro benchmarks ----
if [ "${ORVANE_BENCH_MICRO:-1}" != 0 ]; then
  echo
  "$BUILD/bench/orvane_micro_bench" --benchmark_min_time=0.2 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>&1 | grep -v '_mean\|_stddev\|_cv' || true
fi

# ---- End-to-end polls through the stand-in ----
# The host's own poll (bench/poll_bench.py): every article of an INN group
# against slrnpull fetching the same group, and many groups of the fast news
# source with and without a latency per reply; the same with "Pipelining"
# off; before (ORVANE_BENCH_BASELINE) and under Wine when asked for.
if [ "${ORVANE_BENCH_POLLS:-1}" != 0 ]; then
  echo
  POLL=(python3 "$ROOT/bench/poll_bench.py")
  POLL_ARGS=(--reps "$POLL_REPS" --source "$BUILD/bench/orvane_news_source")
  INN_POLL_ARGS=()
  if [ -n "${NEWS_PORT:-}" ] && [ -n "${NEWS_ARGS[*]}" ]; then
    INN_POLL_ARGS=(--inn-port "$NEWS_PORT" --inn-group "$POLL_GROUP" --inn-count "$POLL_COUNT")
  fi
  if ! command -v slrnpull >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y slrnpull >&2 ||
      say "slrnpull cannot be installed; no slrnpull figure"
  fi
  SLRN=()
  command -v slrnpull >/dev/null 2>&1 && SLRN=(--slrnpull)
  ninja -C "$BUILD" velmo-standin Orvane >&2
  ORVANE_BIN_DIR="$BUILD/bin" "${POLL[@]}" measure --json "$WORK/after.json" --label after \
    "${POLL_ARGS[@]}" "${INN_POLL_ARGS[@]}" "${SLRN[@]}" --pipelining-off >&2
  REPORT=("$WORK/after.json")

  if [ -n "${ORVANE_BENCH_BASELINE:-}" ]; then
    BASE="$ROOT/build-bench-baseline"
    rm -rf "$BASE/src"
    mkdir -p "$BASE/src"
    git -C "$ROOT" archive "$ORVANE_BENCH_BASELINE" | tar -x -C "$BASE/src"
    cmake -S "$BASE/src" -B "$BASE/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$BASE/build" velmo-standin Orvane >&2
    ORVANE_BIN_DIR="$BASE/build/bin" "${POLL[@]}" measure --json "$WORK/before.json" \
      --label "before ($ORVANE_BENCH_BASELINE)" --reps 1 --source "$BUILD/bench/orvane_news_source" \
      "${INN_POLL_ARGS[@]}" >&2
    REPORT+=(--before "$WORK/before.json")
  fi

  WIN_BIN="${ORVANE_WIN_BUILD:-$ROOT/build-win}/bin"
  if [ "${ORVANE_BENCH_WINE:-1}" != 0 ] && [ -n "${INN_POLL_ARGS[*]}" ] &&
     command -v wine >/dev/null 2>&1 && [ -f "$WIN_BIN/Orvane.dll" ]; then
    WINEPREFIX="$(mktemp -d /tmp/orvane-bench-wine.XXXXXX)"
    export WINEPREFIX WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY=
    # The null graphics driver needs no display (as tests/wine does).
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    ORVANE_E2E_TARGET=wine ORVANE_WIN_BIN_DIR="$WIN_BIN" "${POLL[@]}" measure \
      --json "$WORK/wine.json" --label wine --reps "$POLL_REPS" "${INN_POLL_ARGS[@]}" \
      --figures inn_2000,inn_2000_one_at_a_time,gateway_2000 --pipelining-off >&2 ||
      say "the polls under Wine failed"
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    [ -f "$WORK/wine.json" ] && REPORT+=(--wine "$WORK/wine.json")
  else
    say "no polls under Wine (ORVANE_BENCH_WINE=0, no INN, no wine, or no cross build in $WIN_BIN)"
  fi
  "${POLL[@]}" report "${REPORT[@]}"
fi
