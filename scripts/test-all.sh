#!/usr/bin/env bash
# Runs every test on both targets: installs what is missing, builds the native
# tree, starts a local INN news server, runs the whole CTest suite (native
# tests, end-to-end tests against INN, and the Wine harness, which
# cross-builds the Windows programs and runs them under Wine), then the native
# suite under the sanitizers, and stops INN again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh
bash scripts/install-windows-deps.sh
bash scripts/build-native.sh

export ORVANE_INN_PORT=${ORVANE_INN_PORT:-11119}
# INN with TLS too: STARTTLS on its port, TLS from the connect on at the
# second port; the tests trust the authority that start-inn.sh makes.
export ORVANE_INN_TLS_PORT=${ORVANE_INN_TLS_PORT:-11563}
export ORVANE_INN_STARTTLS_PORT=$ORVANE_INN_PORT
export ORVANE_INN_TLS_CA=${ORVANE_INN_DIR:-/var/tmp/orvane-inn}/tls/ca.pem
bash scripts/inn/start-inn.sh
trap 'bash "$top/scripts/inn/stop-inn.sh" || true' EXIT

ctest --test-dir build --output-on-failure -j2 --timeout 600

# The native suite again under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer (ORVANE_SANITIZERS picks; empty skips them).
bash scripts/run-sanitizer-suites.sh
