"""End-to-end posting over TLS: an article written in the stand-in host's
compose window reaches INN over TLS from the connect on and over STARTTLS;
with a certificate the system does not trust, nothing is posted.

Needs INN started by scripts/inn/start-inn.sh with ORVANE_INN_TLS_PORT, and
ORVANE_INN_TLS_PORT, ORVANE_INN_STARTTLS_PORT and ORVANE_INN_TLS_CA (as
scripts/test-all.sh sets them); skipped otherwise (exit code 77). The
certificate is for "localhost"; the test authority stands for a trusted one
through SSL_CERT_FILE.
"""

import os
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from posting_harness import Nntp, StandinHost  # noqa: E402

POSTED = -2
FAILED = -1
SKIP_CODE = 77
TLS_PORT = os.environ.get("ORVANE_INN_TLS_PORT", "")
STARTTLS_PORT = os.environ.get("ORVANE_INN_STARTTLS_PORT", "")
CA = os.environ.get("ORVANE_INN_TLS_CA", "")


class PostingOverTls(unittest.TestCase):

    def post(self, port, security, authority):
        """Composes and sends one article through localhost:port; returns its
        Message-Id and the send result."""
        old = os.environ.pop("SSL_CERT_FILE", None)
        if authority:
            os.environ["SSL_CERT_FILE"] = authority
        try:
            host = StandinHost(port, "localhost", {"/Security": security})
        finally:
            os.environ.pop("SSL_CERT_FILE", None)
            if old is not None:
                os.environ["SSL_CERT_FILE"] = old
        self.addCleanup(host.close)
        host.compose(0)
        self.assertEqual(host.header("X-Orvane-Server"), "localhost:%d" % port)
        message_id = "<tls.%s@orvane.test>" % uuid.uuid4().hex
        for line in ("header From: Orvane Tester <tester@orvane.test>",
                     "header Subject: Posted over " + security,
                     "header Message-Id: " + message_id,
                     "body Encrypted on the way.\\n"):
            host.send(line)
        result, _ = host.send_message()
        return message_id, result

    def on_server(self, message_id):
        # INN's own port answers in plain text as well.
        with Nntp(int(STARTTLS_PORT)) as nntp:
            return nntp.article(message_id)

    def test_post_over_tls_and_over_starttls(self):
        for port, security in ((int(TLS_PORT), "TLS"), (int(STARTTLS_PORT), "STARTTLS")):
            with self.subTest(security):
                message_id, result = self.post(port, security, CA)
                self.assertEqual(result, POSTED)
                article = self.on_server(message_id)
                self.assertIsNotNone(article, "%s is not on the server" % message_id)
                self.assertEqual(article.body, b"Encrypted on the way.\r\n")

    def test_untrusted_certificate_posts_nothing(self):
        for port, security in ((int(TLS_PORT), "TLS"), (int(STARTTLS_PORT), "STARTTLS")):
            with self.subTest(security):
                message_id, result = self.post(port, security, None)
                self.assertEqual(result, FAILED)
                self.assertIsNone(self.on_server(message_id))


def main():
    if not (TLS_PORT and STARTTLS_PORT and CA):
        print("e2e_post_tls skipped: ORVANE_INN_TLS_PORT, ORVANE_INN_STARTTLS_PORT or "
              "ORVANE_INN_TLS_CA is not set")
        return SKIP_CODE
    program = unittest.main(exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
