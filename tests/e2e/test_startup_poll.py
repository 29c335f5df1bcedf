"""A host that polls as its first act: the gateway listens before the
plug-in's start-up returns, so that poll is never refused. The host is
started and polled at once many times over (ORVANE_E2E_STARTS), because a
listener still on its way loses the race only now and then."""

import os
import re
import unittest

import harness

INN = None
STARTS = int(os.environ.get("ORVANE_E2E_STARTS", "6" if harness.TARGET == "wine" else "20"))

# Every article of the group is read already: the poll lists nothing, yet it
# has to log in to the gateway and collect.
READ_MARKS = {"orvane.test.a": "1-"}
POLLED = re.compile(r"^poll news\.mb[/\\]+ ok listed=0 ")


def setUpModule():
    global INN
    INN = harness.require_inn()


class StartThenPoll(unittest.TestCase):

    def test_first_command_polls(self):
        for attempt in range(STARTS):
            with self.subTest(attempt=attempt):
                host = harness.Host(INN, expire=0, groups=READ_MARKS)
                try:
                    host.write("news.mb/Mailbox.ini", "[General]\r\nCurrProfile=2\r\n")
                    host.write("news.mb/PRF00002.ini", (
                        "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=%d\r\n"
                        "UserID=%s\r\nPOP3Password=x\r\n")
                        % (host.pop3_port, harness.pop3_user(INN)))
                    host.start(wait_listening=False)
                    try:
                        result = host.poll("news.mb")
                        self.assertRegex(result, POLLED, "\n".join(host.lines[-20:]))
                    finally:
                        host.stop()
                finally:
                    host.end_process()
                    host.remove_folder()


if __name__ == "__main__":
    unittest.main()
