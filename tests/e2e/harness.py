"""Helpers of the end-to-end tests: the stand-in host with the real plug-in,
the local INN server, and the plug-in's files.

The tests run the built programs (ORVANE_BIN_DIR, default ../../build-e2e/bin)
against the news server of scripts/inn/start-inn.sh on 127.0.0.1 at
ORVANE_INN_PORT. Everything talks over the loopback address only.

ORVANE_E2E_TARGET=wine runs the Windows build instead: velmo-standin.exe with
Orvane.dll from ORVANE_WIN_BIN_DIR (the cross build's bin folder) under Wine,
in the prefix the caller gives by WINEPREFIX (tests/wine/run-wine-tests.sh
does so). The host gets Windows paths; the tests themselves are the same.
"""

import os
import poplib
import queue
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import uuid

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

TIMEOUT = 30.0  # seconds for any single wait of these tests
# Starting and ending the host: a Wine process may need far longer than a
# native one (the prefix's services, loading the program's libraries).
HOST_TIMEOUT = 120.0 if TARGET == "wine" else TIMEOUT

SKIP_NOTE = "e2e skipped: ORVANE_INN_PORT is not set (start scripts/inn/start-inn.sh)"


def inn_port():
    """The port of the local INN server, or None when the tests shall skip."""
    value = os.environ.get("ORVANE_INN_PORT", "").strip()
    return int(value) if value else None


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
# INI files (the plug-in's settings and state files: CR LF, [section], key=value)
# ---------------------------------------------------------------------------

def write_ini(path, sections):
    """sections: {name: [(key, value), ...]} in order."""
    text = []
    for name, pairs in sections.items():
        text.append("[%s]" % name)
        text.extend("%s=%s" % (k, v) for k, v in pairs)
        text.append("")
    with open(path, "wb") as f:
        f.write("\r\n".join(text).encode("cp1252"))


def read_ini(path):
    """{section: {key: value}}, keys in file order; raises on malformed lines."""
    sections = {}
    current = None
    with open(path, "rb") as f:
        raw = f.read().decode("cp1252")
    for number, line in enumerate(raw.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
            continue
        if current is None or "=" not in line:
            raise ValueError("%s:%d: not an INI line: %r" % (path, number, line))
        key, value = line.split("=", 1)
        current[key] = value
    return sections


# ---------------------------------------------------------------------------
# NNTP, raw (the tests' own view of the news server)
# ---------------------------------------------------------------------------

class Nntp:
    """A small reader connection to the local INN server."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.file = self.sock.makefile("rb")
        greeting = self._line()
        if not greeting.startswith(b"20"):
            raise RuntimeError("NNTP greeting: %r" % greeting)
        self.command("MODE READER")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            self.command("QUIT")
        except OSError:
            pass
        self.file.close()
        self.sock.close()

    def _line(self):
        line = self.file.readline(1 << 20)
        if not line.endswith(b"\r\n"):
            raise RuntimeError("NNTP connection ended: %r" % line)
        return line[:-2]

    def command(self, text):
        """Sends one command; returns (code, reply line)."""
        self.sock.sendall(text.encode("ascii") + b"\r\n")
        reply = self._line().decode("latin-1")
        return int(reply[:3]), reply

    def data(self):
        """The raw bytes of a multi-line answer up to, not including, the
        final "." line (dot-stuffing kept)."""
        chunks = []
        while True:
            line = self.file.readline(1 << 20)
            if not line.endswith(b"\r\n"):
                raise RuntimeError("NNTP data ended early")
            if line == b".\r\n":
                return b"".join(chunks)
            chunks.append(line)

    def group(self, name):
        """(count, first, last) of a group."""
        code, reply = self.command("GROUP " + name)
        if code != 211:
            raise RuntimeError(reply)
        words = reply.split()
        return int(words[1]), int(words[2]), int(words[3])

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
        reply = self._line().decode("latin-1")
        if not reply.startswith("240"):
            raise RuntimeError("posting failed: " + reply)
        return msgid


# ---------------------------------------------------------------------------
# The stand-in host with the plug-in
# ---------------------------------------------------------------------------

class Host:
    """One velmo-standin process running a private copy of the plug-in.

        host = Host(inn_port, groups={"orvane.test.a": ""}, online=False)
        host.start()
        ... POP3 on 127.0.0.1:host.pop3_port ...
        host.stop()
    """

    def __init__(self, inn_port, groups=None, online=False, expire=100, timeout=15):
        self.inn_port = inn_port
        self.root = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.plugins = os.path.join(self.root, "plugins")
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.plugins)
        os.makedirs(self.data)
        for name in PLUGIN_FILES:
            shutil.copy2(os.path.join(BIN_DIR, name), self.plugins)
        self.pop3_port = free_port()
        write_ini(os.path.join(self.plugins, "Orvane.ini"), {"News": [
            ("POP3", self.pop3_port), ("Online", 1 if online else 0),
            ("Expire", expire), ("Timeout", timeout), ("Version", 20000)]})
        if groups is not None:
            self.write_state(groups)
        self.proc = None
        self.lines = []  # every output line so far
        self._queue = queue.Queue()
        self._reader = None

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

    def start(self):
        command = host_command() + [
            "--data", host_path(self.data),
            "--plugin", host_path(os.path.join(self.plugins, PLUGIN))]
        self._stderr = open(os.path.join(self.root, "stderr.txt"), "wb")
        self.proc = subprocess.Popen(
            command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.expect("ready", timeout=HOST_TIMEOUT)
            self._wait_listening()
        except BaseException:
            # No `with` block runs stop() for a host that did not start.
            self._end_process()
            raise

    def _read(self):
        # Windows programs end their lines with CR LF: both are cut off.
        for raw in self.proc.stdout:
            self._queue.put(raw.decode("cp1252").rstrip("\r\n"))
        self._queue.put(None)

    def send(self, command):
        self.proc.stdin.write(command.encode("cp1252") + b"\n")
        self.proc.stdin.flush()

    def expect(self, prefix, timeout=TIMEOUT):
        """Waits for the next output line that starts with prefix; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no line %r from the host; got:\n%s"
                                     % (prefix, "\n".join(self.lines[-30:])))
            try:
                line = self._queue.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("host ended before %r; got:\n%s"
                                     % (prefix, "\n".join(self.lines[-30:])))
            self.lines.append(line)
            if line.startswith(prefix):
                return line

    def _wait_listening(self):
        """The gateway starts listening on its own thread after `ready`: wait
        until its greeting comes."""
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
                with open(os.path.join(self.root, "stderr.txt"), "rb") as f:
                    err = f.read().decode("cp1252", "replace")
                raise AssertionError("host exit code %d; stderr:\n%s" % (code, err))
        finally:
            self._end_process()

    def _end_process(self):
        """Kills the host if it still runs and closes its pipes."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=TIMEOUT)
        self.proc.stdin.close()
        self.proc.stdout.close()
        self._stderr.close()
        self.proc = None

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.cleanup()
            raise
        return self

    def __exit__(self, *exc):
        try:
            self.stop()
        finally:
            self.cleanup()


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


class RawPop3:
    """The gateway's POP3 wire as it is, dot-stuffing included."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.file = self.sock.makefile("rb")
        self.line()  # greeting

    def line(self):
        line = self.file.readline(1 << 20)
        if not line.endswith(b"\r\n"):
            raise AssertionError("POP3 connection ended: %r" % line)
        return line[:-2]

    def command(self, text):
        self.sock.sendall(text.encode("ascii") + b"\r\n")
        return self.line()

    def data(self):
        """Raw bytes up to, not including, the final "." line."""
        chunks = []
        while True:
            line = self.file.readline(1 << 20)
            if not line.endswith(b"\r\n"):
                raise AssertionError("POP3 data ended early")
            if line == b".\r\n":
                return b"".join(chunks)
            chunks.append(line)

    def close(self):
        self.file.close()
        self.sock.close()
