#!/usr/bin/env bash
# Builds the native tree twice more, instrumented, and runs the native suite
# in each: build-asan (AddressSanitizer with UndefinedBehaviorSanitizer, leaks
# included) and build-tsan (ThreadSanitizer). Any report fails the test that
# caused it. The Wine harness is left out: it runs once, in the normal tree.
#
#   bash scripts/run-sanitizer-suites.sh            # both trees
#   ORVANE_SANITIZERS=thread bash scripts/run-sanitizer-suites.sh
#
# The end-to-end tests use the INN server at ORVANE_INN_PORT when it is set
# (scripts/inn/start-inn.sh); without it they skip. Nothing else leaves the
# loopback address.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# Optimised a little (an unoptimised tree runs the suite several times more
# slowly) and with line tables only, which the reports need and which keeps
# the build short.
flags="-O1 -g1"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# halt_on_error: the first report ends the program, so that its test fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

status=0
for kind in ${ORVANE_SANITIZERS:-address thread}; do
  case "$kind" in
    address) dir="$top/build-asan" ;;
    thread) dir="$top/build-tsan" ;;
    *) echo "ORVANE_SANITIZERS: unknown sanitizer '$kind' (address, thread)" >&2; exit 2 ;;
  esac
  echo "== native suite under the $kind sanitizer ($dir)"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_C_FLAGS_DEBUG="$flags" \
    -DORVANE_SANITIZE="$kind" "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # Instrumented programs run several times more slowly: a longer limit.
  if ! ctest --test-dir "$dir" -LE wine --output-on-failure -j"$jobs" --timeout 1200; then
    echo "== the $kind sanitizer suite failed" >&2
    status=1
  fi
done
exit $status
