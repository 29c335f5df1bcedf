"""The tests' own connections to line servers on 127.0.0.1 (INN, the
plug-in's POP3 gateway): CR LF lines, multi-line answers ended by a "." line."""

import socket

from . import TIMEOUT


class LineConnection:
    """A connection that reads the server's lines as raw bytes."""

    name = "server"  # in the texts of errors
    error = RuntimeError  # raised when the server ends the connection early

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.file = self.sock.makefile("rb")

    def close(self):
        self.file.close()
        self.sock.close()

    def line(self):
        """The next line without its CR LF."""
        line = self.file.readline(1 << 20)
        if not line.endswith(b"\r\n"):
            raise self.error("%s connection ended: %r" % (self.name, line))
        return line[:-2]

    def data(self, unstuff=False):
        """The raw bytes of a multi-line answer up to, not including, the
        final "." line; dot-stuffing kept unless unstuff."""
        chunks = []
        while True:
            line = self.file.readline(1 << 20)
            if not line.endswith(b"\r\n"):
                raise self.error("%s data ended early" % self.name)
            if line == b".\r\n":
                return b"".join(chunks)
            chunks.append(line[1:] if unstuff and line.startswith(b"..") else line)
