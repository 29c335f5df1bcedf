"""Polls through the gateway from INN over TLS: from the connect on and with
STARTTLS, a certificate that the system does not trust, and the user's trust
in one certificate.

Needs INN started by scripts/inn/start-inn.sh with ORVANE_INN_TLS_PORT, and
ORVANE_INN_TLS_PORT, ORVANE_INN_STARTTLS_PORT and ORVANE_INN_TLS_CA set (as
scripts/test-all.sh does); skipped otherwise. INN's certificate is for
"localhost", signed by the test authority ORVANE_INN_TLS_CA, which stands for
a trusted authority through SSL_CERT_FILE (OpenSSL reads it at every
handshake) when a test says so.
"""

import contextlib
import os
import poplib
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import harness

INN = None
TLS_PORT = os.environ.get("ORVANE_INN_TLS_PORT", "")
STARTTLS_PORT = os.environ.get("ORVANE_INN_STARTTLS_PORT", "")
CA = os.environ.get("ORVANE_INN_TLS_CA", "")
SKIP_NOTE = "e2e skipped: ORVANE_INN_TLS_PORT, ORVANE_INN_STARTTLS_PORT or ORVANE_INN_TLS_CA is not set"

# The fixtures of orvane.test.a; "6-" marks what other suites add as read.
FIXTURES_A = ["<a1@orvane.test>", "<a2@orvane.test>", "<a3@orvane.test>",
              "<a4@orvane.test>", "<x1@orvane.test>"]
# Under Wine the system's TLS (Schannel) trusts the authorities of Windows'
# store only, which SSL_CERT_FILE does not change.
WINDOWS_TRUST_STORE = harness.TARGET == "wine"
FINGERPRINT = re.compile(r"SHA-256 fingerprint ((?:[0-9A-F]{2}:){31}[0-9A-F]{2})")


def setUpModule():
    global INN
    if not (TLS_PORT and STARTTLS_PORT and CA):
        print(SKIP_NOTE, flush=True)
        raise unittest.SkipTest(SKIP_NOTE)
    INN = harness.require_inn()


def trusted_authority(trusted):
    """The test authority counts as trusted by the system while this lasts
    (for the processes started meanwhile)."""
    return authority(CA if trusted else None)


@contextlib.contextmanager
def authority(path):
    """The authority in path (None: none) counts as trusted by the system
    while this lasts (for the processes started meanwhile)."""
    old = os.environ.get("SSL_CERT_FILE")
    if path:
        os.environ["SSL_CERT_FILE"] = path
    else:
        os.environ.pop("SSL_CERT_FILE", None)
    try:
        yield
    finally:
        if old is None:
            os.environ.pop("SSL_CERT_FILE", None)
        else:
            os.environ["SSL_CERT_FILE"] = old


class TlsHost(harness.Host):
    """A host whose news account is server_name:port, with the state file keys
    of TLS."""

    def __init__(self, server_name, port, keys):
        self.server_name = server_name
        super().__init__(port, expire=0)
        self.write_keys(keys)

    @property
    def key(self):
        return "%s:%d" % (self.server_name, self.inn_port)

    @property
    def state_path(self):
        return os.path.join(self.plugins, "Orvane_%s%d.ini" % (self.server_name, self.inn_port))

    def write_keys(self, keys):
        entries = list(keys.items()) + [("orvane.test.a", "6-")]
        harness.write_ini(self.state_path, {self.key: entries})

    def login(self):
        pop = poplib.POP3("127.0.0.1", self.pop3_port, timeout=harness.TIMEOUT)
        pop.user(self.key)
        try:
            reply = pop.pass_("x")
        except BaseException:
            pop.close()
            raise
        assert reply == b"+OK Connected to NNTP Server", reply
        return pop


class TlsPolls(unittest.TestCase):

    def poll_fixtures(self, host):
        pop = host.login()
        self.assertEqual([n for n, _ in harness.pop3_list(pop)], [1, 2, 3, 4, 5])
        _, lines, _ = pop.retr(2)
        self.assertEqual(harness.header_value(lines, "Message-ID"), FIXTURES_A[1])
        self.assertEqual(pop.dele(2), b"+OK <a2@orvane.test> has been read")
        self.assertEqual(pop.quit(), b"+OK Bye!")
        self.assertRegex(host.state()["orvane.test.a"], r"^\[1-\d+\]2,6-$")

    def refused(self, host):
        """The login's error; it names the certificate's fingerprint."""
        pop = poplib.POP3("127.0.0.1", host.pop3_port, timeout=harness.TIMEOUT)
        try:
            pop.user(host.key)
            with self.assertRaises(poplib.error_proto) as caught:
                pop.pass_("x")
        finally:
            pop.close()
        reply = caught.exception.args[0]
        if isinstance(reply, bytes):
            reply = reply.decode("cp1252")
        self.assertTrue(reply.startswith("-ERR TLS certificate of %s is not trusted ("
                                         % host.server_name), reply)
        match = FINGERPRINT.search(reply)
        self.assertIsNotNone(match, reply)
        # Nothing was collected: the read marks are as they were.
        self.assertEqual(host.state()["orvane.test.a"], "6-")
        return match.group(1)

    def test_poll_over_tls_and_over_starttls(self):
        with trusted_authority(True):
            for port, keys in ((int(TLS_PORT), {"/Security": "TLS"}),
                               (int(STARTTLS_PORT), {"/Security": "STARTTLS"})):
                with self.subTest(port=port), TlsHost("localhost", port, keys) as host:
                    if WINDOWS_TRUST_STORE:
                        # The test authority cannot be made trusted there:
                        # the user trusts the certificate itself.
                        host.write_keys(dict(keys, **{"/TrustedCertificate": self.refused(host)}))
                    self.poll_fixtures(host)

    def test_untrusted_certificate_is_refused_until_the_user_trusts_it(self):
        cases = (("unknown authority", False, "localhost"),
                 ("wrong host name", True, "127.0.0.1"))
        for name, authority_trusted, server_name in cases:
            with self.subTest(name), trusted_authority(authority_trusted), \
                    TlsHost(server_name, int(TLS_PORT), {"/Security": "TLS"}) as host:
                fingerprint = self.refused(host)
                # The gateway goes on serving; trusting that certificate
                # makes the poll work.
                host.write_keys({"/Security": "TLS", "/TrustedCertificate": fingerprint})
                self.poll_fixtures(host)
                # Another certificate than the trusted one is refused again.
                other = ("AA" if not fingerprint.startswith("AA") else "BB") + fingerprint[2:]
                host.write_keys({"/Security": "TLS", "/TrustedCertificate": other})
                self.assertEqual(self.refused(host), fingerprint)


def openssl(*args, cwd):
    subprocess.run(["openssl"] + list(args), cwd=cwd, check=True, capture_output=True,
                   timeout=60)


def certificate_with_nul_in_name(folder):
    """An authority (ca.pem) and a certificate for "localhost\\0.evil.test"
    (cert.pem, key.pem) signed by it, in folder."""
    name = b"localhost\x00.evil.test"
    dns = b"\x82" + bytes([len(name)]) + name
    alt_names = b"\x30" + bytes([len(dns)]) + dns
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=DER:%s\nbasicConstraints=CA:FALSE\n" % alt_names.hex().upper())
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
            "/CN=Orvane NUL test authority", "-keyout", "ca-key.pem", "-out", "ca.pem", cwd=folder)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
            "-keyout", "key.pem", "-out", "cert.csr", cwd=folder)
    openssl("x509", "-req", "-in", "cert.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
            "-CAcreateserial", "-days", "30", "-extfile", "ext.cnf", "-out", "cert.pem",
            cwd=folder)


def wait_until_listening(port):
    deadline = time.monotonic() + harness.TIMEOUT
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


class CertificateWithNulInName(unittest.TestCase):
    """A certificate whose name is "localhost", a NUL and more, from a trusted
    authority, does not pass for "localhost"."""

    @unittest.skipIf(shutil.which("openssl") is None, "openssl is missing")
    def test_nul_in_the_name_is_refused_and_the_gateway_goes_on(self):
        with tempfile.TemporaryDirectory() as folder:
            certificate_with_nul_in_name(folder)
            port = harness.free_port()
            server = subprocess.Popen(
                ["openssl", "s_server", "-quiet", "-accept", "127.0.0.1:%d" % port,
                 "-cert", "cert.pem", "-key", "key.pem"],
                cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            try:
                wait_until_listening(port)
                with authority(os.path.join(folder, "ca.pem")), \
                        TlsHost("localhost", port, {"/Security": "TLS"}) as host:
                    pop = poplib.POP3("127.0.0.1", host.pop3_port, timeout=harness.TIMEOUT)
                    try:
                        pop.user(host.key)
                        with self.assertRaises(poplib.error_proto) as caught:
                            pop.pass_("x")
                    finally:
                        pop.close()
                    reply = caught.exception.args[0]
                    reply = reply.decode("cp1252") if isinstance(reply, bytes) else reply
                    self.assertTrue(reply.startswith(
                        "-ERR TLS certificate of localhost is not trusted ("), reply)
                    self.assertRegex(reply, FINGERPRINT)
                    self.assertEqual(host.state()["orvane.test.a"], "6-")
                    # The gateway still answers.
                    again = poplib.POP3("127.0.0.1", host.pop3_port, timeout=harness.TIMEOUT)
                    self.assertTrue(again.getwelcome().startswith(b"+OK Orvane"))
                    again.quit()
            finally:
                server.kill()
                server.wait()
                server.stdin.close()


if __name__ == "__main__":
    unittest.main()
