"""The local INN server of scripts/inn/start-inn.sh, as the tests see it
beside the plug-in: its port and a raw reader connection."""

import os

from .wire import LineConnection


def inn_port():
    """The port of the local INN server (ORVANE_INN_PORT), or None when it is
    not given and the tests shall skip."""
    value = os.environ.get("ORVANE_INN_PORT", "").strip()
    return int(value) if value else None


class NntpReader(LineConnection):
    """A reader connection to the news server: one command at a time, reply
    lines as text (latin-1), multi-line answers as raw bytes (data()).

        with NntpReader(port) as nntp:
            count, first, last = nntp.group("orvane.test.a")
    """

    name = "NNTP"

    def __init__(self, port):
        super().__init__(port)
        try:
            greeting = self.reply()
            if not greeting.startswith("20"):
                raise RuntimeError("NNTP greeting: %r" % greeting)
            self.command("MODE READER")
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            self.command("QUIT")
        except OSError:
            pass
        self.close()

    def reply(self):
        """The next reply line as text."""
        return self.line().decode("latin-1")

    def command(self, text):
        """Sends one command; returns (code, reply line)."""
        self.sock.sendall(text.encode("latin-1") + b"\r\n")
        reply = self.reply()
        return int(reply[:3]), reply

    def group(self, name):
        """(count, first, last) of a group."""
        code, reply = self.command("GROUP " + name)
        if code != 211:
            raise RuntimeError(reply)
        words = reply.split()
        return int(words[1]), int(words[2]), int(words[3])
