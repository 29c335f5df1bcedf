#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ with libFuzzer for a while (not part of the
# suite, which only replays the corpora). Builds build-fuzz with clang first.
#
#   bash scripts/run-fuzzers.sh                 # 10 minutes per target
#   ORVANE_FUZZ_SECONDS=60 bash scripts/run-fuzzers.sh read_ranges gateway_dialogue
#
# One target at a time, at low priority. New inputs go to
# build-fuzz/fuzz-work/<target>/corpus (the seed corpus in fuzz/<target>/corpus
# is read, never written); a finding is written to
# build-fuzz/fuzz-work/<target>/ and stops that target's run. Mend it, then
# keep the input in fuzz/<target>/regressions so that the suite replays it.
# The last lines of each log give executions and coverage; they are collected
# in build-fuzz/fuzz-work/summary.txt.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ORVANE_FUZZ_SECONDS:-600}
build="$top/build-fuzz"
work="$build/fuzz-work"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target orvane_fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$top/fuzz" && for d in */; do [ -f "$d/target.cpp" ] && echo "${d%/}"; done)
fi

mkdir -p "$work"
: >"$work/summary.txt"
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  echo "== $target: $seconds s"
  inputs=("$work/$target/corpus" "$top/fuzz/$target/corpus")
  [ -d "$top/fuzz/$target/regressions" ] && inputs+=("$top/fuzz/$target/regressions")
  # -timeout: an input that takes longer is a hang; -rss_limit_mb: a finding too.
  if ! (cd "$work/$target" && nice -n 10 "$build/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$work/$target/" "${inputs[@]}" >"$work/$target/log.txt" 2>&1); then
    echo "   finding: see $work/$target/log.txt" >&2
    status=1
  fi
  {
    echo "$target: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$work/$target/log.txt" | tail -1)"
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target/log.txt" | sed 's/^/  /'
  } | tee -a "$work/summary.txt"
done
exit $status
