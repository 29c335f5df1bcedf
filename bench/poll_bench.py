"""End-to-end polls through the stand-in host, timed: the host's own "poll"
of a news mailbox whose POP3 account is the plug-in's gateway, from the
command to the host's "poll ... ok" line: collection, retrieval of every
message and storing it in the inbox (the mailbox has no sorting rules, so
the host keeps one file per message, as slrnpull keeps one per article).

    python3 bench/poll_bench.py measure --json OUT [--label TEXT] [--reps N]
        [--inn-port P --inn-group G] [--slrnpull] [--source PATH]
        [--figures NAME,...] [--pipelining-off]
    python3 bench/poll_bench.py report AFTER.json [--before BEFORE.json]
        [--wine WINE.json]

measure runs the figures below and writes their medians to OUT (JSON):

  inn_2000       every article of the INN group G (Expire 0, nothing read)
  gateway_2000   the same messages read by a plain POP3 client (Python's
                 poplib: LIST, then RETR and DELE of each) instead of the
                 host: the gateway's share of inn_2000
  slrnpull_2000  slrnpull fetching the same group into a fresh spool
                 (--slrnpull; the program must be installed)
  groups100_d0   100 groups of the fast news source (--source: the
                 orvane_news_source program), 2 new articles in each, no delay
  groups100_d50  the same with 50 ms added to every reply of the source
  group1_d50     one such group with 50 ms per reply
  ..._one_at_a_time  (--pipelining-off) the same with the plug-in's
                 "Pipelining" setting off

The host and the plug-in are those the end-to-end tests run
(tests/e2e/harness.py): ORVANE_BIN_DIR for the native build,
ORVANE_E2E_TARGET=wine with ORVANE_WIN_BIN_DIR and WINEPREFIX for the
Windows build under Wine.

report prints the tables of BENCHMARKS.md from the files that measure wrote.
"""

import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

GROUPS = 100               # groups of the many-groups polls
ARTICLES_PER_GROUP = 50    # articles in each of them ...
NEW_PER_GROUP = 2          # ... of which this many are new at every poll
ARTICLE_BYTES = 4000       # size of the source's articles
DELAY_MS = 50              # latency of the delayed source
POLL_TIMEOUT = 900.0       # seconds one poll may take (the slowest before the mends)
MAILBOX = "news.mb"


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%d CPUs, %s" % (os.cpu_count() or 0, model or platform.processor())


def load_average():
    try:
        return " ".join("%.2f" % v for v in os.getloadavg())
    except OSError:
        return "?"


# ---------------------------------------------------------------------------
# One poll through the stand-in host
# ---------------------------------------------------------------------------

def host_poll(harness, server_port, state, expire, pipelining):
    """Starts a host whose news mailbox polls the server at server_port with
    the read lists `state`, times one poll, stops the host. Returns (seconds,
    listed, received)."""
    harness.PIPELINING = 1 if pipelining else 0
    with harness.Host(server_port, groups=state, expire=expire, timeout=60) as host:
        host.write(MAILBOX + "/Mailbox.ini", (
            "[General]\r\nCurrProfile=0\r\n\r\n[Account]\r\nMailServer=127.0.0.1\r\n"
            "POP3Port=%d\r\nUserID=%s\r\nPOP3Password=x\r\n")
            % (host.pop3_port, harness.pop3_user(server_port)))
        # No sorting rules: the messages stay in the inbox, one file each,
        # as slrnpull keeps one file per article in its spool.
        start = time.monotonic()
        host.send("poll " + MAILBOX)
        line = host.expect("poll ", timeout=POLL_TIMEOUT)
        seconds = time.monotonic() - start
        words = dict(w.split("=", 1) for w in line.split() if "=" in w and "error" not in w)
        if " ok " not in line:
            raise RuntimeError("poll failed: " + line)
        return seconds, int(words["listed"]), int(words["received"])


def gateway_poll(harness, server_port, state, expire, pipelining):
    """The gateway's share of a poll: a plain POP3 client retrieves and
    deletes every message; returns (seconds, listed, received)."""
    import poplib
    harness.PIPELINING = 1 if pipelining else 0
    with harness.Host(server_port, groups=state, expire=expire, timeout=60) as host:
        start = time.monotonic()
        pop = poplib.POP3("127.0.0.1", host.pop3_port, timeout=POLL_TIMEOUT)
        pop.user(harness.pop3_user(server_port))
        pop.pass_("x")
        _, listing, _ = pop.list()
        for number in range(1, len(listing) + 1):
            pop.retr(number)
            pop.dele(number)
        pop.quit()
        return time.monotonic() - start, len(listing), len(listing)


def slrnpull_run(inn_port, group):
    """slrnpull fetching every article of the group into a fresh spool;
    returns (seconds, articles in the spool)."""
    spool = tempfile.mkdtemp(prefix="orvane-slrnpull.")
    try:
        with open(os.path.join(spool, "slrnpull.conf"), "w") as f:
            f.write("default 0 0 0\n%s 0 0 0\n" % group)  # all articles, kept for ever
        start = time.monotonic()
        subprocess.run(["slrnpull", "-d", spool, "-h", "127.0.0.1:%d" % inn_port, "--no-post"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=POLL_TIMEOUT)
        seconds = time.monotonic() - start
        folder = os.path.join(spool, "news", *group.split("."))
        count = sum(1 for name in os.listdir(folder) if name.isdigit())
        return seconds, count
    finally:
        shutil.rmtree(spool, ignore_errors=True)


class NewsSource:
    """orvane_news_source as a child process."""

    def __init__(self, program, groups, delay_ms):
        self.proc = subprocess.Popen(
            [program, "--groups", str(groups), "--articles", str(ARTICLES_PER_GROUP),
             "--bytes", str(ARTICLE_BYTES), "--delay-ms", str(delay_ms)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        words = self.proc.stdout.readline().split()
        if len(words) != 2 or words[0] != b"port":
            self.close()
            raise RuntimeError("orvane_news_source did not start")
        self.port = int(words[1])

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


def source_state(groups):
    """Read lists that leave the newest NEW_PER_GROUP articles of each group
    new, as after a poll that found the group one step earlier."""
    seen = ARTICLES_PER_GROUP - NEW_PER_GROUP
    return {"bench.g%03d" % g: "[1-%d]1-%d" % (seen, seen) for g in range(groups)}


# ---------------------------------------------------------------------------
# measure
# ---------------------------------------------------------------------------

def measure(args):
    import harness  # after sys.path; reads ORVANE_E2E_TARGET and the bin folders
    figures = {}
    wanted = set(args.figures.split(",")) if args.figures else None
    variants = [(True, "")] + ([(False, "_one_at_a_time")] if args.pipelining_off else [])

    def record(name, runs, listed, received):
        figures[name] = {"median": statistics.median(runs), "runs": runs,
                         "listed": listed, "received": received}
        print("%-32s %8.3f s  (runs %s; listed %d, received %d)" % (
            name, figures[name]["median"], " ".join("%.3f" % r for r in runs), listed,
            received), flush=True)

    def poll_figure(name, port, state, expire, expected, poll=host_poll):
        for pipelining, suffix in variants:
            if wanted is not None and name + suffix not in wanted:
                continue
            runs = []
            for _ in range(args.reps):
                seconds, listed, received = poll(harness, port, state, expire, pipelining)
                if received != expected:
                    raise RuntimeError("%s: %d messages received, %d expected"
                                       % (name, received, expected))
                runs.append(seconds)
            record(name + suffix, runs, listed, received)

    if args.inn_port and args.inn_group:
        count = args.inn_count
        poll_figure("inn_2000", args.inn_port, {args.inn_group: ""}, 0, count)
        poll_figure("gateway_2000", args.inn_port, {args.inn_group: ""}, 0, count, gateway_poll)
        if args.slrnpull and (wanted is None or "slrnpull_2000" in wanted):
            runs = []
            for _ in range(args.reps):
                seconds, fetched = slrnpull_run(args.inn_port, args.inn_group)
                if fetched != count:
                    raise RuntimeError("slrnpull fetched %d articles, %d expected"
                                       % (fetched, count))
                runs.append(seconds)
            record("slrnpull_2000", runs, count, count)
    if args.source:
        for delay, names in ((0, ("groups100_d0",)), (DELAY_MS, ("groups100_d50", "group1_d50"))):
            source = NewsSource(args.source, GROUPS, delay)
            try:
                for name in names:
                    groups = 1 if name.startswith("group1") else GROUPS
                    poll_figure(name, source.port, source_state(groups), 100,
                                groups * NEW_PER_GROUP)
            finally:
                source.close()
    result = {"label": args.label, "target": harness.TARGET, "machine": machine(),
              "load_at_end": load_average(), "time": time.strftime("%Y-%m-%d %H:%M UTC",
                                                                   time.gmtime()),
              "figures": figures}
    with open(args.json, "w") as f:
        json.dump(result, f, indent=1)


# ---------------------------------------------------------------------------
# report
# ---------------------------------------------------------------------------

def report(args):
    def load(path):
        if not path:
            return None
        with open(path) as f:
            return json.load(f)

    after, before, wine = load(args.after), load(args.before), load(args.wine)

    def fig(run, name):
        if run is None or name not in run["figures"]:
            return None
        return run["figures"][name]["median"]

    def secs(v):
        return "–" if v is None else ("%.3f s" % v if v < 10 else "%.1f s" % v)

    def ratio_row(what, value, reference, target, limit):
        r = None if value is None or reference is None or reference == 0 else value / reference
        met = "–" if limit is None else "?" if r is None else ("yes" if r <= limit else "no")
        print("| %s | %s | %s | %s | %s | %s |" % (
            what, secs(value), secs(reference), "–" if r is None else "%.2f" % r, target, met))

    print("Machine: %s; after: %s, load average at its end %s" % (
        after["machine"], after["time"], after["load_at_end"]))
    if before:
        print("Before: %s, load average at its end %s" % (before["time"], before["load_at_end"]))
    if wine:
        print("Wine: %s, load average at its end %s" % (wine["time"], wine["load_at_end"]))
    print()
    print("| Measurement (median) | time | compared with | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    ratio_row("INN, 2 000 articles: poll vs slrnpull", fig(after, "inn_2000"),
              fig(after, "slrnpull_2000"), "<= 0.3", 0.3)
    groups = fig(after, "groups100_d0")
    print("| 100 groups, %d new in each, loopback | %s | – | – | <= 0.5 s | %s |" % (
        NEW_PER_GROUP, secs(groups), "?" if groups is None else ("yes" if groups <= 0.5 else "no")))
    ratio_row("100 groups vs 1 group, %d ms per reply" % DELAY_MS, fig(after, "groups100_d50"),
              fig(after, "group1_d50"), "<= 3x", 3.0)
    ratio_row("Wine vs native, INN 2 000 articles", fig(wine, "inn_2000"), fig(after, "inn_2000"),
              "<= 2x", 2.0)
    ratio_row("Wine vs native, gateway's share (POP3 client)", fig(wine, "gateway_2000"),
              fig(after, "gateway_2000"), "–", None)
    print()
    names = ["inn_2000", "gateway_2000", "slrnpull_2000", "groups100_d0", "groups100_d50",
             "group1_d50"]
    print("| Figure (median) | before | after | after, Pipelining=0 | Wine | Wine, Pipelining=0 |")
    print("|---|---|---|---|---|---|")
    for name in names:
        print("| %s | %s | %s | %s | %s | %s |" % (
            name, secs(fig(before, name)), secs(fig(after, name)),
            secs(fig(after, name + "_one_at_a_time")), secs(fig(wine, name)),
            secs(fig(wine, name + "_one_at_a_time"))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--json", required=True)
    m.add_argument("--label", default="")
    m.add_argument("--reps", type=int, default=3)
    m.add_argument("--inn-port", type=int, default=0)
    m.add_argument("--inn-group", default="")
    m.add_argument("--inn-count", type=int, default=2000)
    m.add_argument("--slrnpull", action="store_true")
    m.add_argument("--source", default="")
    m.add_argument("--figures", default="")
    m.add_argument("--pipelining-off", action="store_true")
    r = sub.add_parser("report")
    r.add_argument("after")
    r.add_argument("--before", default="")
    r.add_argument("--wine", default="")
    args = parser.parse_args()
    if args.command == "measure":
        measure(args)
    else:
        report(args)


if __name__ == "__main__":
    main()
