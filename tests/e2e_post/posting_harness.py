"""What the posting tests drive and read: the stand-in host running the real
plug-in over a data folder with one news folder, and a raw NNTP reader of the
local INN server.

Binaries come from ORVANE_BIN_DIR; the news server listens on 127.0.0.1 at
ORVANE_INN_PORT. Everything stays on the loopback address. The host process,
the INI files and the NNTP reader are those of the POP3 end-to-end tests
(tests/e2e/common); what is here is the posting side's own.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from common import TIMEOUT  # noqa: E402
from common.ini import write_ini  # noqa: E402
from common.inn import NntpReader, inn_port  # noqa: E402,F401 (the tests take inn_port here)
from common.standin import StandinProcess  # noqa: E402

BIN_DIR = os.environ.get("ORVANE_BIN_DIR", "")
PLUGIN_FILES = ("Orvane.so", "libOrvanePlatform.so")
NEWSGROUP = "orvane.test.post"
NEWS_FOLDER = "news.mb/post/"


def crlf(text):
    """text with LF line ends made CR LF."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


class StandinHost(StandinProcess):
    """velmo-standin with a copy of the plug-in in a folder of its own and a
    data folder holding the mailbox "news.mb" and its news folder "post",
    started and with that folder selected. close() ends it and removes its
    folder."""

    encoding = "latin-1"  # any byte the host says reads as one character

    def __init__(self, port, server="127.0.0.1", server_keys=None):
        # No gateway port (POP3=0) and no upgrade question (Version).
        super().__init__("orvane-post-", BIN_DIR, PLUGIN_FILES,
                         [("POP3", 0), ("Version", 20000)])
        try:
            if server_keys:
                # Keys of the server's section in its per-server state file.
                write_ini(os.path.join(self.plugins, "Orvane_%s%d.ini" % (server, port)),
                          {"%s:%d" % (server, port): list(server_keys.items())})
            os.makedirs(os.path.join(self.data, "news.mb", "post"))
            write_ini(os.path.join(self.data, "news.mb", "Mailbox.ini"),
                      {"General": [("CurrProfile", 0)]})
            write_ini(self.folder_path("news.ini"), {"General": [
                ("Server", server), ("Port", port), ("Newsgroup", NEWSGROUP)]})
            self.start([os.path.join(BIN_DIR, "velmo-standin"), "--data", self.data,
                        "--plugin", os.path.join(self.plugins, "Orvane.so")])
            self.wait_for("ready")
            self.send("select folder " + NEWS_FOLDER)
            self.wait_for("selected folder " + NEWS_FOLDER)
        except BaseException:
            self.close()
            raise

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

    def compose(self, mode, parent=""):
        """Opens a compose window; returns the lines said while the plug-in
        set it up (message boxes and the like)."""
        self.send(("compose %d %s" % (mode, parent)).strip())
        self.expect("compose window=")
        return self.wait_for("composeready window=")[1]

    def header(self, name):
        """A header of the compose window, None when it has none."""
        self.send("header " + name)
        line = self.expect("header %s" % name)
        rest = line[len("header %s" % name):]
        return None if rest == " absent" else rest[1:]

    def send_message(self):
        """Sends the compose window's message; (result, lines said meanwhile)."""
        self.send("send")
        line, said = self.wait_for("sent result=", timeout=120)
        return int(line.split("=", 1)[1]), said

    def close(self):
        """Asks the host to quit and gives it TIMEOUT to do so before it is
        killed; removes the folder."""
        try:
            if self.proc is not None and self.proc.poll() is None:
                try:
                    self.send("quit")
                    self.proc.stdin.close()
                except OSError:
                    pass
                try:
                    self.proc.wait(timeout=TIMEOUT)
                except subprocess.TimeoutExpired:
                    pass
        finally:
            self.end_process()
            self.remove_folder()

    def errors(self):
        return [line for line in self.lines if line.startswith("error ")]


class Article:
    """An article read back from the server: its raw header lines and body."""

    def __init__(self, raw):
        head, _, self.body = raw.partition(b"\r\n\r\n")
        self.header_lines = head.decode("latin-1").split("\r\n")

    def field(self, name):
        """The unfolded value of the first field `name`, None when absent."""
        lines = self.field_lines(name)
        if not lines:
            return None
        return " ".join([lines[0].split(":", 1)[1].strip()] + [l.strip() for l in lines[1:]])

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


class Nntp(NntpReader):
    """A reader connection to the news server."""

    def article(self, which):
        """The article by Message-Id or number, None when the server has none."""
        code, reply = self.command("ARTICLE %s" % which)
        if code == 220:
            return Article(self.data(unstuff=True))
        if code in (423, 430):
            return None
        raise RuntimeError(reply)

    def newest(self, group, count):
        """The numbers of the newest `count` articles of a group, newest last."""
        _, first, last = self.group(group)
        return list(range(max(first, last - count + 1), last + 1))
