"""The host's own poll of a news mailbox through the gateway: the messages
arrive in the inbox and the sorting rules file them by X-Orvane-To."""

import glob
import os
import unittest

import harness

INN = None


def setUpModule():
    global INN
    INN = harness.require_inn()


# Read marks that leave exactly these fixture articles unread.
READ_MARKS = {"orvane.test.a": "1,3-", "orvane.test.b": "4-"}
EXPECTED = {  # folder -> message-ids filed there
    "news.mb/a": {"<a2@orvane.test>"},
    "news.mb/b": {"<x1@orvane.test>", "<b1@orvane.test>", "<b2@orvane.test>"},
}

FILTER_RULES = (
    "Version=1\r\n"
    ":Begin \"\"\r\n!M:news.mb\\a\\\r\n@1:X-Orvane-To:orvane.test.a\tO\tI\r\n:End \"\"\r\n"
    ":Begin \"\"\r\n!M:news.mb\\b\\\r\n@1:X-Orvane-To:orvane.test.b\tO\tI\r\n:End \"\"\r\n")


class HostPoll(unittest.TestCase):

    def test_poll_receives_and_files_by_newsgroup(self):
        with harness.Host(INN, expire=0, groups=READ_MARKS) as host:
            host.write("news.mb/Mailbox.ini", "[General]\r\nCurrProfile=2\r\n")
            host.write("news.mb/PRF00002.ini", (
                "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=%d\r\n"
                "UserID=%s\r\nPOP3Password=x\r\n") % (host.pop3_port, harness.pop3_user(INN)))
            host.write("news.mb/IFilter.def", FILTER_RULES)

            # The host names the mailbox folder with its own separator (a
            # backslash on Windows, which its output escapes as two).
            self.assertEqual(host.poll("news.mb").replace("\\\\", "/"),
                             "poll news.mb/ ok listed=4 skipped=0 received=4 filed=4")
            pop3 = [l for l in host.lines if l.startswith("pop3 ")]
            self.assertIn("pop3 < +OK Collecting Articles in " + host.key, pop3)
            self.assertEqual(sum(l.startswith("pop3 > DELE ") for l in pop3), 4)
            self.assertEqual(sum(l.startswith("filed ") for l in host.lines), 4)

            filed = {}
            for folder in EXPECTED:
                for path in sorted(glob.glob(host.path(folder, "*.msg"))):
                    with open(path, "rb") as f:
                        lines = f.read().split(b"\r\n")
                    self.assertEqual(harness.header_value(lines, "X-Orvane-To"),
                                     "orvane.test." + folder[-1])
                    self.assertEqual(harness.header_value(lines, "X-Orvane-Server"), host.key)
                    self.assertIsNone(harness.header_value(lines, "X-Orvane-Status"))
                    filed.setdefault(folder, set()).add(harness.header_value(lines, "Message-ID"))
                    if harness.header_value(lines, "Message-ID") == "<a2@orvane.test>":
                        self.assertIn(b"\r\n.single dot\r\n..two dots\r\n.\r\nEnd of article.",
                                      b"\r\n".join(lines))
            self.assertEqual(filed, EXPECTED)
            self.assertEqual(glob.glob(host.path("news.mb", "!inbox", "*.msg")), [])
            with open(host.path("news.mb", "Uidl.txt"), "rb") as f:
                self.assertEqual(len(f.read().split()), 4)

            host.stop()
            state = host.state()
            for group in READ_MARKS:
                # Every fixture now read: the marks join into one open range.
                self.assertRegex(state[group], r"^\[1-\d+\]1-$", group)


if __name__ == "__main__":
    unittest.main()
