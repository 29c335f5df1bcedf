"""What the posting tests drive and read: the stand-in host running the real
plug-in over a data folder with one news folder, and a raw NNTP reader of the
local INN server.

Binaries come from ORVANE_BIN_DIR; the news server listens on 127.0.0.1 at
ORVANE_INN_PORT. Everything stays on the loopback address.
"""

import os
import queue
import shutil
import socket
import subprocess
import tempfile
import threading
import time

BIN_DIR = os.environ.get("ORVANE_BIN_DIR", "")
PLUGIN_FILES = ("Orvane.so", "libOrvanePlatform.so")
TIMEOUT = 30.0  # seconds for any single wait
NEWSGROUP = "orvane.test.post"
NEWS_FOLDER = "news.mb/post/"


def inn_port():
    """The news server's port, or None when it is not given."""
    value = os.environ.get("ORVANE_INN_PORT", "").strip()
    return int(value) if value else None


def crlf(text):
    """text with LF line ends made CR LF."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


class HostError(AssertionError):
    """The host did not say what a test waited for."""


class StandinHost:
    """velmo-standin with a copy of the plug-in in a folder of its own and a
    data folder holding the mailbox "news.mb" and its news folder "post"."""

    def __init__(self, port):
        self.root = tempfile.mkdtemp(prefix="orvane-post-")
        self.plugins = os.path.join(self.root, "plugins")
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.plugins)
        os.makedirs(os.path.join(self.data, "news.mb", "post"))
        for name in PLUGIN_FILES:
            shutil.copy(os.path.join(BIN_DIR, name), self.plugins)
        # No gateway port (POP3=0) and no upgrade question (Version).
        self._write(os.path.join(self.plugins, "Orvane.ini"),
                    "[News]\nPOP3=0\nVersion=20000\n")
        self._write(os.path.join(self.data, "news.mb", "Mailbox.ini"),
                    "[General]\nCurrProfile=0\n")
        self._write(self.folder_path("news.ini"),
                    "[General]\nServer=127.0.0.1\nPort=%d\nNewsgroup=%s\n" % (port, NEWSGROUP))
        self.lines = []  # everything the host said, for failure reports
        self._queue = queue.Queue()
        self.process = subprocess.Popen(
            [os.path.join(BIN_DIR, "velmo-standin"), "--data", self.data,
             "--plugin", os.path.join(self.plugins, "Orvane.so")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.wait_for("ready")
        self.send("select folder " + NEWS_FOLDER)
        self.wait_for("selected folder " + NEWS_FOLDER)

    @staticmethod
    def _write(path, text):
        with open(path, "wb") as f:
            f.write(crlf(text).encode("cp1252"))

    def folder_path(self, name):
        return os.path.join(self.data, "news.mb", "post", name)

    def store_parent(self, key, text):
        """Puts a message into the news folder; returns its mail identifier."""
        raw = crlf(text).encode("latin-1")
        name = "%08X.msg" % key
        with open(self.folder_path(name), "wb") as f:
            f.write(raw)
        header = raw.split(b"\r\n\r\n", 1)[0].decode("latin-1")

        def field(title):
            for line in header.split("\r\n"):
                if line.lower().startswith(title.lower() + ":"):
                    return line.split(":", 1)[1].strip()
            return ""

        record = "\x01".join([name, "%08X" % key, str(len(raw)), field("Date"), field("From"),
                              field("Subject"), field("Message-Id")])
        index = self.folder_path("folder.idx")
        first = "" if os.path.exists(index) else "2.00\r\n"
        with open(index, "ab") as f:
            f.write((first + record + "\r\n").encode("latin-1"))
        return "%s?%08X" % (NEWS_FOLDER, key)

    def _read(self):
        for raw in self.process.stdout:
            self._queue.put(raw.rstrip(b"\r\n").decode("latin-1"))
        self._queue.put(None)

    def send(self, line):
        self.process.stdin.write(line.encode("latin-1") + b"\n")
        self.process.stdin.flush()

    def wait_for(self, prefix, timeout=TIMEOUT):
        """(the next line that begins with prefix, the lines before it)."""
        deadline = time.monotonic() + timeout
        skipped = []
        while True:
            left = deadline - time.monotonic()
            try:
                line = self._queue.get(timeout=max(left, 0))
            except queue.Empty:
                line = None
                left = 0
            if line is None:
                raise HostError("no line %r from the host; it said:\n%s" % (
                    prefix, "\n".join(self.lines[-60:])))
            self.lines.append(line)
            if line.startswith(prefix):
                return line, skipped
            skipped.append(line)

    def line(self, prefix, timeout=TIMEOUT):
        return self.wait_for(prefix, timeout)[0]

    def compose(self, mode, parent=""):
        """Opens a compose window; returns the lines said while the plug-in
        set it up (message boxes and the like)."""
        self.send(("compose %d %s" % (mode, parent)).strip())
        self.line("compose window=")
        return self.wait_for("composeready window=")[1]

    def header(self, name):
        """A header of the compose window, None when it has none."""
        self.send("header " + name)
        line = self.line("header %s" % name)
        rest = line[len("header %s" % name):]
        return None if rest == " absent" else rest[1:]

    def send_message(self):
        """Sends the compose window's message; (result, lines said meanwhile)."""
        self.send("send")
        line, said = self.wait_for("sent result=", timeout=120)
        return int(line.split("=", 1)[1]), said

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("quit")
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def errors(self):
        return [line for line in self.lines if line.startswith("error ")]


class Article:
    """An article read back from the server: its raw header lines and body."""

    def __init__(self, raw):
        head, _, self.body = raw.partition(b"\r\n\r\n")
        self.header_lines = head.decode("latin-1").split("\r\n")

    def field(self, name):
        """The unfolded value of the first field `name`, None when absent."""
        for i, line in enumerate(self.header_lines):
            if line.lower().startswith(name.lower() + ":"):
                value = line.split(":", 1)[1].strip()
                for more in self.header_lines[i + 1:]:
                    if not more[:1] in (" ", "\t"):
                        break
                    value += " " + more.strip()
                return value
        return None

    def field_lines(self, name):
        """The raw lines of field `name`: its own and its continuation lines."""
        for i, line in enumerate(self.header_lines):
            if line.lower().startswith(name.lower() + ":"):
                lines = [line]
                for more in self.header_lines[i + 1:]:
                    if not more[:1] in (" ", "\t"):
                        break
                    lines.append(more)
                return lines
        return []


class Nntp:
    """A reader connection to the news server."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.file = self.sock.makefile("rb")
        greeting = self._line()
        if not greeting.startswith("20"):
            raise RuntimeError("NNTP greeting: %r" % greeting)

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
        return line[:-2].decode("latin-1")

    def command(self, text):
        """(code, reply line)."""
        self.sock.sendall(text.encode("latin-1") + b"\r\n")
        reply = self._line()
        return int(reply[:3]), reply

    def _data(self):
        """A multi-line answer with the dot-stuffing undone."""
        lines = []
        while True:
            line = self.file.readline(1 << 20)
            if not line.endswith(b"\r\n"):
                raise RuntimeError("NNTP data ended early")
            if line == b".\r\n":
                return b"".join(lines)
            lines.append(line[1:] if line.startswith(b"..") else line)

    def article(self, which):
        """The article by Message-Id or number, None when the server has none."""
        code, reply = self.command("ARTICLE %s" % which)
        if code == 220:
            return Article(self._data())
        if code in (423, 430):
            return None
        raise RuntimeError(reply)

    def newest(self, group, count):
        """The numbers of the newest `count` articles of a group, newest last."""
        code, reply = self.command("GROUP " + group)
        if code != 211:
            raise RuntimeError(reply)
        first, last = int(reply.split()[2]), int(reply.split()[3])
        return list(range(max(first, last - count + 1), last + 1))
