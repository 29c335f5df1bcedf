"""Real POP3 clients (Python's poplib, curl) reading the local INN server
through the gateway of the plug-in running in the stand-in host.

Posts to orvane.test.post (RESOURCE_LOCK orvane_inn).
"""

import os
import re
import subprocess
import tempfile
import time
import unittest

import harness

INN = None

# The fixture articles 1..5 of orvane.test.a, in number order. Other suites
# post (cross-post) to the group as well; "6-" marks all those as read, for
# every later number too, so that a poll offers exactly the fixtures.
FIXTURES_A = ["<a1@orvane.test>", "<a2@orvane.test>", "<a3@orvane.test>",
              "<a4@orvane.test>", "<x1@orvane.test>"]
BEYOND_FIXTURES_A = "6-"


def setUpModule():
    global INN
    INN = harness.require_inn()


def all_read(last):
    """The read-range list that marks articles 1..last read."""
    return "1-%d" % last if last >= 1 else ""


class PollCycle(unittest.TestCase):
    """List, fetch by UIDL, delete, and what the next polls offer."""

    def test_uidl_is_stable_and_dele_marks_read_for_later_polls(self):
        with harness.Nntp(INN) as nntp:
            _, first_post, last_post = nntp.group("orvane.test.post")
        with harness.Host(INN, expire=0, groups={
                "orvane.test.a": BEYOND_FIXTURES_A,
                "orvane.test.post": all_read(last_post)}) as host:

            # Poll 1: everything is fetched, nothing deleted.
            pop = harness.pop3_login(host)
            listing = harness.pop3_list(pop)
            self.assertEqual([n for n, _ in listing], [1, 2, 3, 4, 5])
            uids = harness.pop3_uidl(pop)
            self.assertEqual(sorted(uids), [1, 2, 3, 4, 5])
            for uid in uids.values():
                self.assertRegex(uid, r"^[0-9a-f]{64}$")
            self.assertEqual(len(set(uids.values())), 5, "UIDs must differ")
            for number, msgid in enumerate(FIXTURES_A, 1):
                reply, lines, _ = pop.retr(number)
                self.assertTrue(reply.startswith(b"+OK "), reply)
                self.assertEqual(harness.header_value(lines, "Message-ID"), msgid)
                self.assertEqual(harness.header_value(lines, "X-Orvane-To"), "orvane.test.a")
                self.assertEqual(pop._shortcmd("UIDL %d" % number),
                                 ("+OK %d %s" % (number, uids[number])).encode())
            self.assertEqual(pop.quit(), b"+OK Bye!")

            state = host.state()
            self.assertRegex(state["orvane.test.a"], r"^\[1-\d+\]6-$")
            self.assertEqual(state["orvane.test.post"],
                             "[%d-%d]%s" % (first_post, last_post, all_read(last_post)))

            # Poll 2: the same messages under the same UIDs; the host fetches
            # by UIDL and deletes them.
            pop = harness.pop3_login(host)
            self.assertEqual([n for n, _ in harness.pop3_list(pop)], [1, 2, 3, 4, 5])
            again = harness.pop3_uidl(pop)
            self.assertEqual(again, uids)
            number_of = {uid: n for n, uid in again.items()}
            for msgid, uid in zip(reversed(FIXTURES_A), reversed(list(uids.values()))):
                n = number_of[uid]
                _, lines, _ = pop.retr(n)
                self.assertEqual(harness.header_value(lines, "Message-ID"), msgid)
                self.assertEqual(pop.dele(n), ("+OK %s has been read" % msgid).encode())
            self.assertEqual(pop.quit(), b"+OK Bye!")
            state = host.state()
            self.assertRegex(state["orvane.test.a"], r"^\[1-\d+\]1-$")

            # A new article on the server; the next poll offers it alone.
            with harness.Nntp(INN) as nntp:
                posted = nntp.post("orvane.test.post", "New in post",
                                   ["A new article.", ".leading dot"])
                # Other suites may post at the same time: whatever is new in
                # the group now is what the poll must offer.
                new_ids = nntp.message_ids("orvane.test.post", last_post + 1)
            self.assertIn(posted, new_ids)

            pop = harness.pop3_login(host)
            listing = harness.pop3_list(pop)
            self.assertEqual(len(listing), len(new_ids))
            fresh = harness.pop3_uidl(pop)
            self.assertFalse(set(fresh.values()) & set(uids.values()),
                             "an article read before is offered again")
            offered = []
            for n, _ in listing:
                _, lines, _ = pop.retr(n)
                self.assertEqual(harness.header_value(lines, "X-Orvane-To"), "orvane.test.post")
                offered.append(harness.header_value(lines, "Message-ID"))
                self.assertTrue(pop.dele(n).endswith(b" has been read"))
            self.assertEqual(offered, new_ids)
            self.assertEqual(pop.quit(), b"+OK Bye!")

            # The file as the host's exit leaves it.
            host.stop()
            state = harness.read_ini(host.state_path)[host.key]
            # A poll that finds nothing new forgets read marks above the
            # group's end: the open range of group A is closed at its last.
            for group, least in (("orvane.test.a", 5),
                                 ("orvane.test.post", last_post + len(new_ids))):
                # Everything up to the group's last article is read: "1-last",
                # or just "1" when the group holds a single article.
                match = re.fullmatch(r"\[(\d+)-(\d+)\]1(?:-(\d+))?", state[group])
                self.assertIsNotNone(match, "%s=%s" % (group, state[group]))
                self.assertEqual(match.group(2), match.group(3) or "1", state[group])
                self.assertGreaterEqual(int(match.group(2)), least)
            self.assertEqual(sorted(state), ["/Password", "/UserID",
                                             "orvane.test.a", "orvane.test.post"])


class UidlFirstClients(unittest.TestCase):
    """Clients that ask for UIDs or messages before any LIST."""

    def test_uidl_first_client_gets_every_new_article_once(self):
        with harness.Host(INN, expire=0, groups={"orvane.test.a": BEYOND_FIXTURES_A}) as host:
            # The listing a LIST-first client gets, for comparison.
            pop = harness.pop3_login(host)
            listed = harness.pop3_list(pop)
            listed_uids = harness.pop3_uidl(pop)
            pop.quit()

            # USER, PASS, UIDL, then RETR and DELE per UID, QUIT.
            pop = harness.pop3_login(host)
            uids = harness.pop3_uidl(pop)
            self.assertEqual(uids, listed_uids)
            fetched = []
            for n in sorted(uids):
                _, lines, _ = pop.retr(n)
                fetched.append(harness.header_value(lines, "Message-ID"))
                self.assertTrue(pop.dele(n).endswith(b" has been read"))
            # A LIST after that lists the same messages, not a second copy.
            self.assertEqual(pop.list()[1], [b"%d %d" % item for item in listed])
            self.assertEqual(pop.quit(), b"+OK Bye!")
            self.assertEqual(fetched, FIXTURES_A)

            # The second run gets nothing.
            pop = harness.pop3_login(host)
            self.assertEqual(harness.pop3_uidl(pop), {})
            self.assertEqual(pop.quit(), b"+OK Bye!")

    def test_top_or_retr_first_collects_as_list_would(self):
        with harness.Host(INN, expire=0, groups={"orvane.test.a": BEYOND_FIXTURES_A}) as host:
            for first in ("TOP 2 0", "RETR 2"):
                with self.subTest(first=first):
                    pop = harness.pop3_login(host)
                    pop._putcmd(first)
                    reply, lines, _ = pop._getlongresp()
                    self.assertTrue(reply.startswith(b"+OK "), reply)
                    self.assertEqual(harness.header_value(lines, "Message-ID"), FIXTURES_A[1])
                    self.assertEqual(pop.quit(), b"+OK Bye!")


class QuitReleasesTheAccount(unittest.TestCase):

    # A host polls again as soon as "+OK Bye!" arrives: the ending connection
    # must no longer hold the account by then.
    def test_poll_right_after_quit_is_accepted(self):
        with harness.Host(INN, expire=0, groups={"orvane.test.empty": ""}) as host:
            replies = []
            for _ in range(10):
                first = harness.pop3_login(host)
                harness.pop3_list(first)
                second = harness.RawPop3(host.pop3_port)
                self.assertEqual(second.command("USER " + harness.pop3_user(INN)),
                                 b"+OK Connecting to NNTP Server")
                self.assertEqual(first.quit(), b"+OK Bye!")
                replies.append(second.command("PASS x"))
                second.command("QUIT")
                second.close()
            self.assertEqual(replies, [b"+OK Connected to NNTP Server"] * 10)


class Curl(unittest.TestCase):
    """curl as a second POP3 client.

    curl splits -u/--user at the first ":" and does not decode it, so the
    account "127.0.0.1:PORT" cannot be given there ("127.0.0.1%3APORT" would
    reach the gateway as it is). In the URL's user part curl decodes "%3A":
    pop3://127.0.0.1%3APORT:password@127.0.0.1:GATEWAY/ works.

    The gateway numbers messages by the collection of the same connection, so
    the listing, RETR and UIDL run in one curl call (--next reuses the
    connection).
    """

    def test_curl_lists_fetches_and_gives_the_uids_of_poplib(self):
        with harness.Host(INN, expire=0, groups={"orvane.test.a": BEYOND_FIXTURES_A}) as host, \
                tempfile.TemporaryDirectory() as out:
            url = "pop3://127.0.0.1%%3A%d:x@127.0.0.1:%d/" % (INN, host.pop3_port)
            files = {name: os.path.join(out, name) for name in ("list", "retr", "uidl")}
            common = ["-sS", "--max-time", str(int(harness.TIMEOUT))]
            result = subprocess.run(
                ["curl"] + common + ["-o", files["list"], url,
                 "--next"] + common + ["-o", files["retr"], url + "2",
                 "--next"] + common + ["-X", "UIDL", "-o", files["uidl"], url],
                capture_output=True, timeout=3 * harness.TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr.decode("cp1252", "replace"))
            got = {}
            for name, path in files.items():
                with open(path, "rb") as f:
                    got[name] = f.read()

            pop = harness.pop3_login(host)
            listing = harness.pop3_list(pop)
            uids = harness.pop3_uidl(pop)
            _, lines, _ = pop.retr(2)
            pop.quit()

        self.assertEqual(got["list"], b"".join(b"%d %d\r\n" % item for item in listing))
        self.assertEqual(got["uidl"], b"".join(
            b"%d %s\r\n" % (n, uids[n].encode()) for n in sorted(uids)))
        self.assertEqual(got["retr"], b"".join(line + b"\r\n" for line in lines))
        self.assertIn(b"\r\nMessage-ID: <a2@orvane.test>\r\n", got["retr"])


if __name__ == "__main__":
    unittest.main()
