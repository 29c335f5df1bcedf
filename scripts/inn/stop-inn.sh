#!/usr/bin/env bash
# Stops the private INN instance started by start-inn.sh (nothing when it is
# not running). Same environment: ORVANE_INN_DIR (default /var/tmp/orvane-inn).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

if tls_pid="$(tls_daemon_pid)"; then
  log "stopping the TLS reader daemon (pid $tls_pid)"
  kill -TERM "$tls_pid" 2>/dev/null || true
  rm -f "$INN_TLS_PIDFILE"
fi
pid="$(inn_pid)" || { log "innd is not running"; exit 0; }
log "stopping innd (pid $pid)"
as_news "$INN_BIN/ctlinnd" -s -t 20 shutdown "orvane tests done" >/dev/null 2>&1 \
  || kill -TERM "$pid" 2>/dev/null || true
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  log "innd did not stop; killing it"
  kill -KILL "$pid" 2>/dev/null || true
fi
# Readers (nnrpd) started by that innd end with their connections; end those
# that still run from our instance.
for p in $(pgrep -u "$INN_USER" -x nnrpd 2>/dev/null || true); do
  if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "INNCONF=$INN_CONF"; then
    kill -TERM "$p" 2>/dev/null || true
  fi
done
rm -f "$INN_PIDFILE" "$INN_DIR/run/orvane-port"
