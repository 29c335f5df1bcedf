"""Helpers of the end-to-end tests: the stand-in host with the real plug-in,
the local INN server, and the plug-in's files.

The tests run the built programs (ORVANE_BIN_DIR, default ../../build-e2e/bin)
against the news server of scripts/inn/start-inn.sh on 127.0.0.1 at
ORVANE_INN_PORT. Everything talks over the loopback address only.

ORVANE_E2E_TARGET=wine runs the Windows build instead: velmo-standin.exe with
Orvane.dll from ORVANE_WIN_BIN_DIR (the cross build's bin folder) under Wine,
in the prefix the caller gives by WINEPREFIX (tests/wine/run-wine-tests.sh
does so). The host gets Windows paths; the tests themselves are the same.

The host process, the INI files and the raw connections stand in common/,
which the posting tests of tests/e2e_post use too; what is here belongs to
the POP3 gateway's tests alone.
"""

import os
import poplib
import shutil
import socket
import subprocess
import sys
import time
import unittest
import uuid

from common import TIMEOUT
from common.ini import read_ini, write_ini
from common.inn import NntpReader, inn_port
from common.standin import HostError, StandinProcess
from common.wire import LineConnection

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.environ.get("ORVANE_E2E_TARGET", "native").strip() or "native"
if TARGET == "native":
    BIN_DIR = os.environ.get(
        "ORVANE_BIN_DIR", os.path.join(HERE, "..", "..", "build-e2e", "bin"))
    STANDIN = os.path.join(BIN_DIR, "velmo-standin")
    PLUGIN_FILES = ("Orvane.so", "libOrvanePlatform.so")
elif TARGET == "wine":
    BIN_DIR = os.environ.get(
        "ORVANE_WIN_BIN_DIR", os.path.join(HERE, "..", "..", "build-win", "bin"))
    STANDIN = os.path.join(BIN_DIR, "velmo-standin.exe")
    PLUGIN_FILES = ("Orvane.dll",)
else:
    raise RuntimeError("ORVANE_E2E_TARGET must be native or wine, not %r" % TARGET)
PLUGIN = PLUGIN_FILES[0]  # the library the host loads

# The plug-in's "Pipelining" setting for every host of the tests
# (ORVANE_E2E_PIPELINING=0 runs them with one NNTP command at a time).
PIPELINING = 0 if os.environ.get("ORVANE_E2E_PIPELINING", "1").strip() == "0" else 1

# Starting and ending the host: a Wine process may need far longer than a
# native one (the prefix's services, loading the program's libraries).
HOST_TIMEOUT = 120.0 if TARGET == "wine" else TIMEOUT

SKIP_NOTE = "e2e skipped: ORVANE_INN_PORT is not set (start scripts/inn/start-inn.sh)"


def require_inn():
    """Call from setUpModule: skips the module when no INN port is given and
    fails when the programs are missing or the server does not answer."""
    port = inn_port()
    if port is None:
        print(SKIP_NOTE, flush=True)
        raise unittest.SkipTest(SKIP_NOTE)
    for path in [STANDIN] + [os.path.join(BIN_DIR, f) for f in PLUGIN_FILES]:
        if not os.path.exists(path):
            raise RuntimeError("not built: %s (set %s)" % (
                path, "ORVANE_WIN_BIN_DIR" if TARGET == "wine" else "ORVANE_BIN_DIR"))
    if TARGET == "wine":
        for tool in ("wine", "winepath"):
            if shutil.which(tool) is None:
                raise RuntimeError("%s is not installed" % tool)
        if not os.environ.get("WINEPREFIX"):
            raise RuntimeError("ORVANE_E2E_TARGET=wine needs WINEPREFIX")
    with Nntp(port) as nntp:
        code, _ = nntp.command("GROUP orvane.test.a")
        if code != 211:
            raise RuntimeError("INN on port %d lacks the test groups" % port)
    return port


def server_key(port):
    return "127.0.0.1:%d" % port


def host_command():
    """The command line that starts the stand-in host (before its arguments)."""
    return ["wine", STANDIN] if TARGET == "wine" else [STANDIN]


def host_path(path):
    """path as the host program sees it: a Windows path under Wine."""
    if TARGET != "wine":
        return path
    result = subprocess.run(["winepath", "-w", path], capture_output=True,
                            timeout=HOST_TIMEOUT)
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    if result.returncode != 0 or not lines or not lines[0].strip():
        raise RuntimeError("winepath -w %s: status %d, %r" % (
            path, result.returncode, result.stderr))
    return lines[0].strip()


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---------------------------------------------------------------------------
# NNTP, raw (the tests' own view of the news server)
# ---------------------------------------------------------------------------

class Nntp(NntpReader):
    """A reader connection to the local INN server with what the POP3 tests
    ask of it: raw articles, message-ids from a number on, new articles."""

    def article(self, which):
        """The raw article (header, empty line, dot-stuffed body) as INN
        sends it after ARTICLE which."""
        code, reply = self.command("ARTICLE " + which)
        if code != 220:
            raise RuntimeError(reply)
        return self.data()

    def message_ids(self, group, first):
        """Message-ids of the articles of group numbered first and above."""
        self.group(group)
        code, reply = self.command("XOVER %d-" % first)
        if code != 224:
            return []
        lines = self.data().decode("latin-1").split("\r\n")
        return [l.split("\t")[4] for l in lines if l]

    def post(self, group, subject, body_lines):
        """Posts a new article; returns its message-id."""
        msgid = "<e2e-%s@orvane.test>" % uuid.uuid4().hex
        code, reply = self.command("POST")
        if code != 340:
            raise RuntimeError("POST refused: " + reply)
        lines = ["From: Orvane Tester <tester@orvane.test>",
                 "Newsgroups: " + group,
                 "Subject: " + subject,
                 "Message-ID: " + msgid,
                 ""] + list(body_lines)
        text = "".join(("." + l if l.startswith(".") else l) + "\r\n" for l in lines)
        self.sock.sendall(text.encode("ascii") + b".\r\n")
        reply = self.reply()
        if not reply.startswith("240"):
            raise RuntimeError("posting failed: " + reply)
        return msgid


# ---------------------------------------------------------------------------
# The stand-in host with the plug-in
# ---------------------------------------------------------------------------

class Host(StandinProcess):
    """One velmo-standin process running a private copy of the plug-in, its
    POP3 gateway on a free port.

        host = Host(inn_port, groups={"orvane.test.a": ""}, online=False)
        host.start()
        ... POP3 on 127.0.0.1:host.pop3_port ...
        host.stop()

    As a `with` block it starts on entry, stops on exit and removes its folder.
    """

    def __init__(self, inn_port, groups=None, online=False, expire=100, timeout=15):
        self.inn_port = inn_port
        self.pop3_port = free_port()
        super().__init__("orvane-e2e-", BIN_DIR, PLUGIN_FILES, [
            ("POP3", self.pop3_port), ("Online", 1 if online else 0),
            ("Expire", expire), ("Timeout", timeout), ("Version", 20000),
            ("Pipelining", PIPELINING)])
        if groups is not None:
            self.write_state(groups)

    # -- files --------------------------------------------------------------

    @property
    def key(self):
        return server_key(self.inn_port)

    @property
    def state_path(self):
        return os.path.join(self.plugins, "Orvane_127.0.0.1%d.ini" % self.inn_port)

    def write_state(self, groups):
        """Subscribes the groups: {group: read-range list ("" = just subscribed)}."""
        write_ini(self.state_path, {self.key: list(groups.items())})

    def state(self):
        """The server's section of the state file as {key: value}."""
        return read_ini(self.state_path)[self.key]

    def path(self, *parts):
        return os.path.join(self.data, *parts)

    def write(self, relative, text):
        full = self.path(relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text.encode("cp1252"))

    # -- process ------------------------------------------------------------

    def start(self, wait_listening=True):
        """Starts the host and waits for its `ready`; with wait_listening,
        also for a greeting from the gateway (the start-up tests leave that
        out, to show that the host may poll at once)."""
        super().start(host_command() + [
            "--data", host_path(self.data),
            "--plugin", host_path(os.path.join(self.plugins, PLUGIN))],
            stderr_path=os.path.join(self.root, "stderr.txt"))
        try:
            self.expect("ready", timeout=HOST_TIMEOUT)
            if wait_listening:
                self._wait_listening()
        except BaseException:
            # No `with` block runs stop() for a host that did not start.
            self.end_process()
            raise

    def _wait_listening(self):
        """Waits until the gateway's greeting comes."""
        deadline = time.monotonic() + HOST_TIMEOUT
        delay = 0.01
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.pop3_port), timeout=TIMEOUT) as s:
                    greeting = s.makefile("rb").readline()
                    s.sendall(b"QUIT\r\n")
                    if greeting.startswith(b"+OK"):
                        return
                    raise AssertionError("gateway greeting: %r" % greeting)
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    raise AssertionError("the gateway does not listen on port %d"
                                         % self.pop3_port)
                time.sleep(delay)  # back-off between connection attempts
                delay = min(delay * 2, 0.2)

    def poll(self, mailbox):
        """Runs the host's own POP3 poll; returns its final line."""
        self.send("poll " + mailbox)
        return self.expect("poll ", timeout=2 * TIMEOUT)

    def stop(self):
        """Ends the host with `quit`: it must say `bye` and exit 0."""
        if self.proc is None:
            return
        try:
            self.send("quit")
            self.expect("bye", timeout=HOST_TIMEOUT)
            code = self.proc.wait(timeout=HOST_TIMEOUT)
            if code != 0:
                raise AssertionError("host exit code %d; %s" % (code, self._stderr_text()))
        finally:
            self.end_process()

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.remove_folder()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        try:
            if exc_type is not None and not isinstance(exc, HostError):
                # What the host said and logged tells why the test failed.
                sys.stderr.write("host output before the failure:\n%s\n" % self._said())
                sys.stderr.write(self._stderr_text())
            self.stop()
        finally:
            self.remove_folder()

    def _stderr_text(self):
        try:
            with open(os.path.join(self.root, "stderr.txt"), "rb") as f:
                text = f.read().decode("cp1252", "replace")
        except OSError:
            return ""
        return "host stderr:\n%s\n" % text if text else ""


def pop3_user(inn_port):
    """The POP3 user name that names the local INN account."""
    return server_key(inn_port)


# ---------------------------------------------------------------------------
# POP3 against the gateway
# ---------------------------------------------------------------------------

def pop3_login(host, password="x"):
    """A logged-in poplib session with the gateway of host."""
    pop = poplib.POP3("127.0.0.1", host.pop3_port, timeout=TIMEOUT)
    try:
        assert pop.user(pop3_user(host.inn_port)) == b"+OK Connecting to NNTP Server"
        reply = pop.pass_(password)
        assert reply == b"+OK Connected to NNTP Server", reply
    except BaseException:
        pop.close()
        raise
    return pop


def pop3_list(pop):
    """STAT and LIST as the host sends them; returns [(number, size)].

    STAT answers without a message count (the messages are only known after
    LIST), so poplib's stat() cannot parse it: the raw command is used."""
    assert pop._shortcmd("STAT") == b"+OK Make preparations for collecting articles"
    reply, lines, _ = pop.list()
    assert reply.startswith(b"+OK Collecting Articles in "), reply
    return [tuple(int(w) for w in l.split()) for l in lines]


def pop3_uidl(pop):
    """{number: uid} from UIDL without argument."""
    reply, lines, _ = pop.uidl()
    assert reply == b"+OK UIDL Command Accepted", reply
    return {int(n): u.decode("ascii") for n, u in (l.split() for l in lines)}


def header_value(lines, name):
    """The value of the first header line called name (bytes lines, header
    ends at the first empty line); None when absent."""
    prefix = name.lower().encode("ascii") + b":"
    for line in lines:
        if line == b"":
            return None
        if line.lower().startswith(prefix):
            return line[len(prefix):].strip().decode("cp1252")
    return None


def split_message(lines):
    """(header lines, body lines) of a message given as lines."""
    cut = lines.index(b"")
    return lines[:cut], lines[cut + 1:]


class RawPop3(LineConnection):
    """The gateway's POP3 wire as it is, dot-stuffing included."""

    name = "POP3"
    error = AssertionError

    def __init__(self, port):
        super().__init__(port)
        try:
            self.line()  # greeting
        except BaseException:
            self.close()
            raise

    def command(self, text):
        self.sock.sendall(text.encode("ascii") + b"\r\n")
        return self.line()
