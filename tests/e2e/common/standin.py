"""velmo-standin, the stand-in host, with a private copy of the plug-in: its
folders, its settings file and the process driven over standard input and
output."""

import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

from . import TIMEOUT
from .ini import write_ini


class HostError(AssertionError):
    """The host did not say what a test waited for."""


class StandinProcess:
    """A temporary folder holding plugins/ (copies of the plug-in's files and
    its Orvane.ini) and data/ (the host's data folder), and the host process
    run on them.

        host = StandinProcess("orvane-x-", bin_dir, ("Orvane.so", ...),
                              [("POP3", 0), ("Version", 20000)])
        host.start([program, "--data", host.data, "--plugin", ...])
        host.wait_for("ready")
        ...
        host.end_process()
        host.remove_folder()

    What the host writes is read on a thread of its own; each line a wait
    reads is kept in `lines`, for the tests and for failure reports.
    """

    encoding = "cp1252"  # of the lines to and from the host

    def __init__(self, prefix, bin_dir, plugin_files, settings):
        """settings: the [News] section of Orvane.ini as [(key, value), ...]."""
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.plugins = os.path.join(self.root, "plugins")
        self.data = os.path.join(self.root, "data")
        self.proc = None
        self.lines = []  # every output line read so far
        self._queue = queue.Queue()
        self._stderr = None
        try:
            os.makedirs(self.plugins)
            os.makedirs(self.data)
            for name in plugin_files:
                shutil.copy2(os.path.join(bin_dir, name), self.plugins)
            write_ini(os.path.join(self.plugins, "Orvane.ini"), {"News": settings})
        except BaseException:
            self.remove_folder()
            raise

    def start(self, command, stderr_path=None):
        """Starts command (the host program and its arguments). Its standard
        error goes to stderr_path, or among the output lines when None."""
        self._stderr = open(stderr_path, "wb") if stderr_path else None
        try:
            self.proc = subprocess.Popen(
                command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=self._stderr if self._stderr else subprocess.STDOUT)
        except BaseException:
            if self._stderr:
                self._stderr.close()
            raise
        threading.Thread(target=self._read, args=(self.proc.stdout,), daemon=True).start()

    def _read(self, stream):
        # Windows programs end their lines with CR LF: both are cut off. The
        # reader owns the stream and closes it at its end: closing it from
        # another thread would wait for the read in progress, and under Wine a
        # helper process of the prefix may hold the pipe open after the host
        # itself is gone.
        try:
            for raw in stream:
                self._queue.put(raw.rstrip(b"\r\n").decode(self.encoding))
        finally:
            self._queue.put(None)  # the host closed its output
            stream.close()

    def send(self, line):
        """Writes one command line to the host."""
        self.proc.stdin.write(line.encode(self.encoding) + b"\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix, timeout=TIMEOUT):
        """Waits for the next output line that begins with prefix; returns
        (that line, the lines read before it on the way)."""
        deadline = time.monotonic() + timeout
        skipped = []
        while True:
            try:
                line = self._queue.get(timeout=max(deadline - time.monotonic(), 0))
            except queue.Empty:
                raise HostError("no line %r from the host within %g s; it said:\n%s"
                                % (prefix, timeout, self._said())) from None
            if line is None:
                self._queue.put(None)  # later waits fail at once too
                raise HostError("the host ended before it said %r; it said:\n%s"
                                % (prefix, self._said()))
            self.lines.append(line)
            if line.startswith(prefix):
                return line, skipped
            skipped.append(line)

    def expect(self, prefix, timeout=TIMEOUT):
        """Waits for the next output line that begins with prefix; returns it."""
        return self.wait_for(prefix, timeout)[0]

    def _said(self):
        # Lines no wait has read yet belong to the report too.
        while True:
            try:
                line = self._queue.get_nowait()
            except queue.Empty:
                break
            if line is None:
                self._queue.put(None)
                break
            self.lines.append(line)
        return "\n".join(self.lines[-60:])

    def end_process(self, timeout=TIMEOUT):
        """Kills the host if it still runs, waits for it and closes its pipes."""
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=timeout)
        # stdout belongs to the reader thread (a daemon): a pipe still held
        # by another process must not keep the tests waiting here.
        for stream in (self.proc.stdin, self._stderr):
            if stream:
                try:
                    stream.close()
                except OSError:
                    pass  # stdin: what the ended host did not read is dropped
        self.proc = None
        self._stderr = None

    def remove_folder(self):
        shutil.rmtree(self.root, ignore_errors=True)
