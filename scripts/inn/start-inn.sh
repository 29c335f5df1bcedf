#!/usr/bin/env bash
# Starts a private INN news server on 127.0.0.1 for the tests and prints its port.
#
#   ORVANE_INN_PORT=11119 scripts/inn/start-inn.sh      -> prints "11119" on stdout
#   export ORVANE_INN_PORT="$(scripts/inn/start-inn.sh)"
#
# - Installs INN from Debian's packages (inn2) when it is missing (needs root).
# - Runs innd as user news, bound to 127.0.0.1:$ORVANE_INN_PORT (default 11119),
#   with its own configuration and spool below $ORVANE_INN_DIR
#   (default /var/tmp/orvane-inn); a system INN is not touched.
# - Readers from 127.0.0.1 may read and post without authentication; AUTHINFO
#   user "orvane" with password "orvane-secret" is accepted as well.
# - Creates the test groups and posts the fixture articles (see README.md) with
#   known Message-IDs; both steps are skipped for what already exists.
# - Idempotent: when the server is already running on that port it only checks
#   the groups and articles and prints the port again.
#
# Progress goes to stderr; stdout gets the port number only.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

case "$INN_PORT" in
  '' | *[!0-9]*) die "ORVANE_INN_PORT must be a port number, not '$INN_PORT'" ;;
esac

# --------------------------------------------------------------------------
# Installation
# --------------------------------------------------------------------------

inn_installed() {
  [ -x "$INN_BIN/innd" ] && [ -x "$INN_BIN/nnrpd" ] && [ -x "$INN_BIN/ctlinnd" ] \
    && [ -x "$INN_BIN/makedbz" ] && [ -f /usr/lib/news/examples/active ] \
    && dpkg-query -W -f='${Status}' inn2 2>/dev/null | grep -q 'install ok installed'
}

# inn.conf must name a domain, or INN's tools (and the package's configure
# step) fail on a machine whose host name has no domain part.
ensure_system_domain() {
  local conf=/etc/news/inn.conf
  [ -f "$conf" ] || return 0
  if ! grep -Eq '^[[:space:]]*domain:[[:space:]]*[^[:space:]]' "$conf"; then
    log "adding 'domain: $INN_DOMAIN' to $conf"
    sed -i "1i domain: $INN_DOMAIN" "$conf"
  fi
}

install_inn() {
  inn_installed && return 0
  [ "$(id -u)" = 0 ] || die "INN (package inn2) is not installed and only root can install it"
  command -v apt-get >/dev/null || die "INN is missing and apt-get is not available"
  log "installing INN (package inn2)"
  export DEBIAN_FRONTEND=noninteractive
  local opts=(-y -q -o Dpkg::Options::=--force-confold -o Dpkg::Options::=--force-confdef)
  if ! apt-cache policy inn2 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    apt-get update -q >&2
  fi
  # Keep the packages' scripts from starting daemons (the system innd, the MTA).
  local policy=/usr/sbin/policy-rc.d created_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"
    chmod 755 "$policy"
    created_policy=1
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  # inews first: it brings /etc/news/inn.conf, which then gets the domain
  # before inn2's configure step reads it.
  apt-get install "${opts[@]}" inn2-inews >&2
  ensure_system_domain
  dpkg --configure -a --force-confold >&2 || true
  apt-get install "${opts[@]}" inn2 >&2
  if [ -n "$created_policy" ]; then
    rm -f "$policy"
    trap - EXIT
  fi
  inn_installed || die "INN installation failed"
}

# --------------------------------------------------------------------------
# Private instance
# --------------------------------------------------------------------------

write_config() {
  local etc="$INN_DIR/etc" d
  for d in etc db run log tmp http spool spool/articles spool/overview spool/incoming \
      spool/incoming/tmp spool/incoming/bad spool/outgoing spool/archive; do
    mkdir -p "$INN_DIR/$d"
  done
  # The package's configuration files are the base; ours replace a few.
  if [ ! -f "$etc/.copied" ]; then
    cp -a /etc/news/. "$etc/"
    touch "$etc/.copied"
  fi
  # inn.conf: our settings, then the package's file without the parameters
  # that we set.
  local ours="$INN_DIR/tmp/inn.conf.ours"
  cat > "$ours" <<CONF
# Private INN instance of the Orvane tests (written by scripts/inn/start-inn.sh).
domain:          $INN_DOMAIN
pathhost:        inn.$INN_DOMAIN
server:          127.0.0.1
port:            $INN_PORT
nnrpdpostport:   $INN_PORT
bindaddress:     127.0.0.1
bindaddress6:    none
organization:    "Orvane test news server"
mta:             "/bin/true %s"
mailcmd:         /bin/true
pathetc:         $INN_DIR/etc
pathfilter:      $INN_DIR/etc/filter
pathdb:          $INN_DIR/db
pathrun:         $INN_DIR/run
pathlog:         $INN_DIR/log
pathhttp:        $INN_DIR/http
pathspool:       $INN_DIR/spool
patharticles:    $INN_DIR/spool/articles
pathoverview:    $INN_DIR/spool/overview
pathincoming:    $INN_DIR/spool/incoming
pathtmp:         $INN_DIR/tmp
pathoutgoing:    $INN_DIR/spool/outgoing
patharchive:     $INN_DIR/spool/archive
artcutoff:       0
pgpverify:       false
doinnwatch:      false
docancels:       all
logipaddr:       false
readertrack:     false
nnrpdloadlimit:  0
maxconnections:  0
clienttimeout:   600
initialtimeout:  30
addinjectionpostinghost: false
CONF
  if [ -n "$INN_TLS_PORT" ]; then
    make_certificates
    cat >> "$ours" <<CONF
tlscafile:       $INN_TLS_DIR/ca.pem
tlscertfile:     $INN_TLS_DIR/server.pem
tlskeyfile:      $INN_TLS_DIR/server-key.pem
CONF
  fi
  local keys
  keys="$(sed -n 's/^\([a-z0-9]*\):.*/\1/p' "$ours" | paste -sd'|')"
  {
    cat "$ours"
    echo "# ---- the package's settings follow ----"
    grep -Ev "^[[:space:]]*($keys):" /etc/news/inn.conf
  } > "$etc/inn.conf"
  rm -f "$ours"

  # No peers: every connection, local ones included, is a reader (nnrpd).
  cat > "$etc/incoming.conf" <<'CONF'
# No feeding peers: every connection to the port is handed to nnrpd.
streaming: true
max-connections: 8
CONF

  cat > "$etc/newsfeeds" <<'CONF'
ME:*,!junk,!control*/!local::
CONF

  cat > "$etc/storage.conf" <<'CONF'
method tradspool {
    newsgroups: *
    class: 0
}
CONF

  # Readers on the loopback address read and post without authentication;
  # AUTHINFO with the user of $INN_DIR/etc/newsusers works too.
  local hash
  hash="$(perl -e 'print crypt($ARGV[0], q($6$orvanetest$))' orvane-secret)"
  [ -n "$hash" ] && [ "$hash" != "*0" ] || hash="$(perl -e 'print crypt($ARGV[0], q(or))' orvane-secret)"
  printf 'orvane:%s\n' "$hash" > "$etc/newsusers"
  cat > "$etc/readers.conf" <<CONF
# Loopback readers: read and post without authentication (identity <local>);
# AUTHINFO is checked against $etc/newsusers.
auth "orvane-local" {
    hosts: "localhost, 127.0.0.1, ::1, stdin"
    auth: "ckpasswd -f $etc/newsusers"
    default: "<local>"
}
access "orvane-all" {
    users: "*"
    newsgroups: "*"
    access: RPA
}
CONF

  # Database: active file, descriptions, empty history.
  local db="$INN_DIR/db"
  [ -f "$db/active" ] || cp /usr/lib/news/examples/active "$db/active"
  [ -f "$db/newsgroups" ] || cp /usr/lib/news/examples/newsgroups "$db/newsgroups"
  [ -f "$db/active.times" ] || : > "$db/active.times"
  chown -R "$INN_USER:$INN_USER" "$INN_DIR"
  chmod 755 "$INN_DIR"
  if [ ! -f "$db/history" ]; then
    : > "$db/history"
    chown "$INN_USER:$INN_USER" "$db/history"
    (cd "$db" && as_news "$INN_BIN/makedbz" -i -o) >&2
  fi
}

start_innd() {
  log "starting innd on 127.0.0.1:$INN_PORT (folder $INN_DIR)"
  rm -f "$INN_PIDFILE" "$INN_DIR/run/control" "$INN_DIR/run/nntpin" "$INN_DIR/run/.ctlinnd"*
  (cd "$INN_DIR" && as_news "$INN_BIN/innd" >> "$INN_DIR/log/innd.out" 2>&1) \
    || { tail -20 "$INN_DIR/log/innd.out" >&2; die "innd did not start"; }
  local i
  for i in $(seq 1 300); do
    if inn_pid >/dev/null && nntp_answers "$INN_PORT"; then
      echo "$INN_PORT" > "$INN_DIR/run/orvane-port"
      return 0
    fi
    sleep 0.1
  done
  tail -20 "$INN_DIR/log/innd.out" >&2 || true
  die "innd does not answer on 127.0.0.1:$INN_PORT"
}

ctlinnd_() { as_news "$INN_BIN/ctlinnd" -s -t 30 "$@"; }

# A test authority and a certificate for "localhost" signed by it (once).
make_certificates() {
  [ -f "$INN_TLS_DIR/server.pem" ] && return 0
  command -v openssl >/dev/null || die "openssl is missing (package openssl)"
  mkdir -p "$INN_TLS_DIR"
  (
    cd "$INN_TLS_DIR"
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Orvane test authority" \
      -keyout ca-key.pem -out ca.pem 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
      -keyout server-key.pem -out server.csr 2>/dev/null
    printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n' > server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial \
      -days 3650 -extfile server.ext -out server.pem 2>/dev/null
    rm -f server.csr server.ext ca.srl
    chmod 644 ca.pem server.pem
  ) || die "cannot make the test certificates"
  chown -R "$INN_USER:$INN_USER" "$INN_TLS_DIR"
}

# The reader daemon that speaks TLS from the connect on.
start_tls_daemon() {
  [ -n "$INN_TLS_PORT" ] || return 0
  if tls_daemon_pid >/dev/null; then return 0; fi
  log "starting nnrpd with TLS on 127.0.0.1:$INN_TLS_PORT"
  rm -f "$INN_TLS_PIDFILE"
  (cd "$INN_DIR" && as_news "$INN_BIN/nnrpd" -D -S -b 127.0.0.1 -p "$INN_TLS_PORT" \
    >> "$INN_DIR/log/nnrpd-tls.out" 2>&1) || die "nnrpd with TLS did not start"
  local i
  for i in $(seq 1 100); do
    # nnrpd writes its pid file named by its port.
    local written="$INN_DIR/run/nnrpd-$INN_TLS_PORT.pid"
    if [ -f "$written" ]; then
      cp "$written" "$INN_TLS_PIDFILE"
      return 0
    fi
    sleep 0.1
  done
  pgrep -u "$INN_USER" -n -x nnrpd > "$INN_TLS_PIDFILE" || die "nnrpd with TLS does not run"
}

create_groups() {
  local g
  for g in orvane.test.a orvane.test.b orvane.test.big orvane.test.empty orvane.test.post; do
    if ! grep -q "^$g " "$INN_DIR/db/active"; then
      log "creating group $g"
      ctlinnd_ newgroup "$g" y orvane >&2
    fi
  done
  if ! grep -q '^orvane.test.a' "$INN_DIR/db/newsgroups"; then
    {
      printf 'orvane.test.a\tOrvane test group A.\n'
      printf 'orvane.test.b\tOrvane test group B.\n'
      printf 'orvane.test.big\tOrvane test group with many articles.\n'
      printf 'orvane.test.empty\tOrvane test group without articles.\n'
      printf 'orvane.test.post\tOrvane test group for posting.\n'
    } >> "$INN_DIR/db/newsgroups"
  fi
}

# --------------------------------------------------------------------------
# Fixture articles, posted over NNTP (bash's /dev/tcp, no other tool needed)
# --------------------------------------------------------------------------

REPLY_LINE=""
nntp_read() {  # reads one reply line into REPLY_LINE
  IFS= read -r -t 30 -u 3 REPLY_LINE || die "no answer from the news server"
  REPLY_LINE="${REPLY_LINE%$'\r'}"
}
nntp_cmd() { printf '%s\r\n' "$1" >&3; nntp_read; }

# post_article MSGID NEWSGROUPS SUBJECT DATE REFERENCES BODY
post_article() {
  local id="$1" groups="$2" subject="$3" date="$4" refs="$5" body="$6"
  nntp_cmd "STAT $id"
  case "$REPLY_LINE" in 223*) return 0 ;; esac
  nntp_cmd "POST"
  case "$REPLY_LINE" in 340*) ;; *) die "POST refused: $REPLY_LINE" ;; esac
  {
    printf 'From: Orvane Tester <tester@%s>\r\n' "$INN_DOMAIN"
    printf 'Newsgroups: %s\r\n' "$groups"
    printf 'Subject: %s\r\n' "$subject"
    printf 'Date: %s\r\n' "$date"
    printf 'Message-ID: %s\r\n' "$id"
    [ -n "$refs" ] && printf 'References: %s\r\n' "$refs"
    printf 'Content-Type: text/plain; charset=us-ascii\r\n'
    printf '\r\n'
    local line
    while IFS= read -r line; do
      case "$line" in .*) line=".$line" ;; esac
      printf '%s\r\n' "$line"
    done <<< "$body"
    printf '.\r\n'
  } >&3
  nntp_read
  case "$REPLY_LINE" in 240*) ;; *) die "posting $id failed: $REPLY_LINE" ;; esac
}

big_body() {  # about 200 KB of numbered lines
  local i
  for i in $(seq 1 3000); do
    printf 'Line %04d of the large Orvane test article: 0123456789 abcdefghijklmnopqrstuvwxyz\n' "$i"
  done
}

post_fixtures() {
  exec 3<>"/dev/tcp/127.0.0.1/$INN_PORT" || die "cannot connect to 127.0.0.1:$INN_PORT"
  nntp_read
  case "$REPLY_LINE" in 2*) ;; *) die "greeting: $REPLY_LINE" ;; esac
  nntp_cmd "MODE READER"
  # Quick check: the last fixture present means all are.
  nntp_cmd "STAT <big-large@orvane.test>"
  if [[ "$REPLY_LINE" != 223* ]]; then
    log "posting fixture articles"
    local d="Mon, 01 Jan 2024"
    post_article "<a1@orvane.test>" orvane.test.a "First article in A" "$d 10:01:00 +0000" "" \
      "This is the first article of orvane.test.a."
    post_article "<a2@orvane.test>" orvane.test.a "Dots in A" "$d 10:02:00 +0000" "" \
      "$(printf 'Lines that begin with a dot:\n.single dot\n..two dots\n.\nEnd of article.')"
    post_article "<a3@orvane.test>" orvane.test.a "Re: First article in A" "$d 10:03:00 +0000" \
      "<a1@orvane.test>" "$(printf 'Tester wrote:\n> This is the first article of orvane.test.a.\n\nA reply.')"
    post_article "<a4@orvane.test>" orvane.test.a "Fourth article in A" "$d 10:04:00 +0000" "" \
      "Fourth."
    post_article "<x1@orvane.test>" "orvane.test.a,orvane.test.b" "Cross-posted to A and B" \
      "$d 10:05:00 +0000" "" "This article is in orvane.test.a and orvane.test.b."
    post_article "<b1@orvane.test>" orvane.test.b "First article in B" "$d 11:01:00 +0000" "" \
      "This is the first article of orvane.test.b."
    post_article "<b2@orvane.test>" orvane.test.b "Second article in B" "$d 11:02:00 +0000" \
      "<b1@orvane.test>" "Second."
    local i
    for i in $(seq 1 150); do
      post_article "<big-$i@orvane.test>" orvane.test.big "Big group article $i" \
        "$d 12:00:00 +0000" "" "Article $i of orvane.test.big."
    done
    post_article "<big-large@orvane.test>" orvane.test.big "A large article" \
      "$d 13:00:00 +0000" "" "$(big_body)"
  fi
  nntp_cmd "QUIT"
  exec 3<&- 3>&-
}

# --------------------------------------------------------------------------

install_inn

if pid="$(inn_pid)"; then
  running_port="$(cat "$INN_DIR/run/orvane-port" 2>/dev/null || true)"
  if [ -n "$INN_TLS_PORT" ] && ! grep -q '^tlscertfile:' "$INN_CONF" 2>/dev/null; then
    log "innd runs without TLS; restarting it with TLS"
    "$HERE/stop-inn.sh" >&2
    write_config
    start_innd
  elif [ "$running_port" = "$INN_PORT" ] && nntp_answers "$INN_PORT"; then
    log "innd already running (pid $pid) on 127.0.0.1:$INN_PORT"
  else
    log "innd runs on another port ($running_port); restarting it"
    "$HERE/stop-inn.sh" >&2
    write_config
    start_innd
  fi
else
  if nntp_answers "$INN_PORT"; then
    die "another program already answers on 127.0.0.1:$INN_PORT"
  fi
  write_config
  start_innd
fi
start_tls_daemon
create_groups
post_fixtures
echo "$INN_PORT"
