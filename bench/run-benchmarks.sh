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
#   ORVANE_BENCH_NEWS=0    skip the real-server figure (local INN)
#   ORVANE_BENCH_MICRO=0   skip the micro benchmarks
#   ORVANE_INN_PORT        port of the local INN (see scripts/inn/README.md)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench"
REPS="${ORVANE_BENCH_REPS:-5}"
POP3="${ORVANE_BENCH_POP3:-18110}"
NEWS_GROUP=orvane.bench.many
NEWS_COUNT=3000

say() { echo "run-benchmarks: $*" >&2; }

# ---- Build ----
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" orvane_gateway_bench orvane_bench_host orvane_micro_bench >&2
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
  else
    say "the local INN does not start; no real-server figure"
  fi
fi

# ---- Gateway against direct reads ----
"$BENCH" --reps "$REPS" --entries 100000 --article-mb 100 \
  --pop3-port "$POP3" --host-pid "$HOST_PID" --plugin-dir "$PLUG" "${NEWS_ARGS[@]}"

# ---- Micro benchmarks ----
if [ "${ORVANE_BENCH_MICRO:-1}" != 0 ]; then
  echo
  "$BUILD/bench/orvane_micro_bench" --benchmark_min_time=0.2 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>&1 | grep -v '_mean\|_stddev\|_cv' || true
fi
