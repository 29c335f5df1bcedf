# Shared settings of start-inn.sh and stop-inn.sh (sourced, not run).
#
# ORVANE_INN_PORT  loopback port of the test news server (default 11119)
# ORVANE_INN_DIR   folder of the private INN instance: configuration, database,
#                  spool, logs and run files (default /var/tmp/orvane-inn)
# ORVANE_INN_TLS_PORT  when set: TLS as well. A test certificate authority and
#                  a certificate for "localhost" are made in $ORVANE_INN_DIR/tls
#                  (ca.pem is the authority to trust); innd's readers offer
#                  STARTTLS on ORVANE_INN_PORT, and a reader daemon speaks TLS
#                  from the connect on at this port.
#
# The instance is separate from a system INN: it reads its own inn.conf through
# INNCONF, keeps everything below ORVANE_INN_DIR and runs as user news.

INN_PORT="${ORVANE_INN_PORT:-11119}"
INN_DIR="${ORVANE_INN_DIR:-/var/tmp/orvane-inn}"
INN_BIN=/usr/lib/news/bin
INN_DOMAIN=orvane.test
INN_CONF="$INN_DIR/etc/inn.conf"
INN_PIDFILE="$INN_DIR/run/innd.pid"
INN_USER=news
INN_TLS_PORT="${ORVANE_INN_TLS_PORT:-}"
INN_TLS_DIR="$INN_DIR/tls"
INN_TLS_PIDFILE="$INN_DIR/run/nnrpd-tls.pid"

log() { echo "${0##*/}: $*" >&2; }
die() { log "error: $*"; exit 1; }

# Runs a command as the news user with our inn.conf.
as_news() {
  if command -v runuser >/dev/null 2>&1; then
    runuser -u "$INN_USER" -- env INNCONF="$INN_CONF" "$@"
  else
    su -s /bin/sh "$INN_USER" -c 'exec env INNCONF="$0" "$@"' "$INN_CONF" "$@"
  fi
}

# The pid of our innd when it is running, else nothing.
inn_pid() {
  local pid
  [ -f "$INN_PIDFILE" ] || return 1
  pid="$(tr -dc '0-9' < "$INN_PIDFILE")"
  [ -n "$pid" ] || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  # The pid must still be an innd (pids are reused).
  if [ -r "/proc/$pid/comm" ] && ! grep -q '^innd' "/proc/$pid/comm"; then return 1; fi
  echo "$pid"
}

# True when something answers an NNTP greeting (2xx) on the port.
nntp_answers() {
  local port="$1" line=""
  (
    exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
    IFS= read -r -t 5 -u 3 line || exit 1
    printf 'QUIT\r\n' >&3
    case "$line" in 2*) exit 0 ;; *) exit 1 ;; esac
  ) 2>/dev/null
}

# The pid of our TLS reader daemon when it is running, else nothing.
tls_daemon_pid() {
  local pid
  [ -f "$INN_TLS_PIDFILE" ] || return 1
  pid="$(tr -dc '0-9' < "$INN_TLS_PIDFILE")"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  if [ -r "/proc/$pid/comm" ] && ! grep -q '^nnrpd' "/proc/$pid/comm"; then return 1; fi
  echo "$pid"
}
