#!/usr/bin/env bash
# The main job: the Orvane plug-in running inside the stand-in host, with a
# local INN news server behind its POP3-NNTP gateway.
#
# Installs what is missing, builds, starts INN (port $ORVANE_INN_PORT, default
# 11119), lays out a demo folder ($ORVANE_DEMO_DIR, default
# /var/tmp/orvane-demo) with a news mailbox "News.mb" subscribed to the test
# groups, and starts velmo-standin with the plug-in. Type stand-in commands
# (see the README), e.g. "poll News.mb/" to read the news, then "quit".
# Standard input that is not a terminal is read as a command script; when it
# is empty the demo polls the news mailbox once and quits.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh
bash scripts/build-native.sh

export ORVANE_INN_PORT=${ORVANE_INN_PORT:-11119}
bash scripts/inn/start-inn.sh >/dev/null
inn_key="127.0.0.1:$ORVANE_INN_PORT"
gateway_port=${ORVANE_GATEWAY_PORT:-8110}

demo=${ORVANE_DEMO_DIR:-/var/tmp/orvane-demo}
plugins=$demo/plugins
data=$demo/data
mkdir -p "$plugins" "$data/News.mb/!inbox"
cp -f build/bin/Orvane.so build/bin/libOrvanePlatform.so "$plugins/"

# Files written once: what the plug-in and the host change later is kept.
crlf() { sed 's/$/\r/'; }
[ -f "$plugins/Orvane.ini" ] || printf '[News]\nPOP3=%s\nVersion=20000\n' "$gateway_port" | crlf >"$plugins/Orvane.ini"
state="$plugins/Orvane_127.0.0.1$ORVANE_INN_PORT.ini"
[ -f "$state" ] || printf '[%s]\norvane.test.a=\norvane.test.b=\n' "$inn_key" | crlf >"$state"
mailbox="$data/News.mb"
[ -f "$mailbox/Mailbox.ini" ] || printf '[General]\nCurrProfile=0\n\n[Account]\nMailServer=localhost\nPOP3Port=%s\nUserID=%s\nPOP3Password=demo\n' \
  "$gateway_port" "$inn_key" | crlf >"$mailbox/Mailbox.ini"
if [ ! -f "$mailbox/IFilter.def" ]; then
  for group in orvane.test.a orvane.test.b; do
    mkdir -p "$mailbox/$group"
    printf '[General]\nServer=127.0.0.1\nPort=%s\nNewsgroup=%s\n' "$ORVANE_INN_PORT" "$group" | crlf >"$mailbox/$group/news.ini"
    printf ':Begin ""\n!M:News.mb/%s/\n@0:X-Orvane-To:%s\tO\tI\n:End ""\n' "$group" "$group" | crlf
  done >"$mailbox/IFilter.def"
fi

standin=(build/bin/velmo-standin --data "$data" --plugin "$plugins/Orvane.so")
echo "Orvane in velmo-standin; INN on port $ORVANE_INN_PORT, gateway on port $gateway_port."
echo "Demo folder: $demo"
if [ -t 0 ]; then
  echo 'Commands: "poll News.mb/" reads the news; "quit" ends (see README).'
  exec "${standin[@]}"
fi
script=$(cat)
[ -n "$script" ] || script=$'poll News.mb/\nquit'
exec "${standin[@]}" <<<"$script"
