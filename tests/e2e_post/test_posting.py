"""End-to-end posting: articles written in the stand-in host's compose window
on a news folder travel through the real plug-in to the local INN server and
are read back from it.

Run by CTest (tests/e2e_post/CMakeLists.txt); needs ORVANE_BIN_DIR and
ORVANE_INN_PORT (scripts/inn/start-inn.sh). Without ORVANE_INN_PORT the suite
is skipped (exit code 77).
"""

import os
import sys
import tempfile
import time
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from posting_harness import (NEWSGROUP, NEWS_FOLDER, Nntp, StandinHost, crlf,  # noqa: E402
                             inn_port)

POSTED = -2
MAIL = 0
SKIP_CODE = 77


def new_message_id(tag):
    return "<%s.%s@orvane.test>" % (tag, uuid.uuid4().hex)


class PostingTest(unittest.TestCase):

    def setUp(self):
        self.port = inn_port()
        self.host = StandinHost(self.port)
        self.addCleanup(self.host.close)

    def transcript(self):
        return "host said:\n" + "\n".join(self.host.lines[-80:])

    def fetch(self, message_id):
        with Nntp(self.port) as nntp:
            return nntp.article(message_id)

    def close_group_book(self):
        """Waits until the group book has loaded, then closes it ("Fermer")."""
        deadline = time.monotonic() + 60
        while True:
            self.host.send("ui dump")
            lines = self.host.wait_for("ui end")[1]
            loaded = any('"Livre des groupes"' in l for l in lines) and any(
                "id=402 " in l and "disabled" not in l for l in lines)
            if loaded:
                break
            self.assertLess(time.monotonic(), deadline, "\n".join(lines))
            time.sleep(0.2)
        self.host.send("ui click 429")
        self.host.expect("ui ok")

    def assert_posted(self, message_id):
        result, said = self.host.send_message()
        self.assertEqual(result, POSTED, self.transcript())
        self.assertFalse(self.host.errors(), self.transcript())
        self.assertIn("closed window=", "\n".join(said))
        article = self.fetch(message_id)
        self.assertIsNotNone(article, "%s is not on the server" % message_id)
        return article

    def assert_news_header(self, article):
        """What every posted article's header shows of the conversion."""
        for line in article.header_lines:
            lower = line.lower()
            for dropped in ("cc:", "bcc:", "x-orvane-", "x-velmo-", "in-reply-to:"):
                self.assertFalse(lower.startswith(dropped), line)
        self.assertIn("with Orvane Plug-In ver. ", article.field("X-Mailer") or "")
        self.assertTrue((article.field("X-Mailer") or "").startswith("Velmo 2.00 (stand-in)"))

    def test_new_article_in_a_news_folder_is_posted_as_news(self):
        said = self.host.compose(0)
        boxes = [line for line in said if line.startswith("msgbox ")]
        self.assertEqual(len(boxes), 1, said)
        self.assertIn("icon=information", boxes[0])
        self.assertIn(NEWSGROUP, boxes[0])
        # The set-up addressed it to the folder's group and tied it to the server.
        self.assertEqual(self.host.header("To"), NEWSGROUP)
        self.assertEqual(self.host.header("X-Orvane-Server"), "127.0.0.1:%d" % self.port)
        self.assertEqual(self.host.header("X-Orvane-To"), NEWSGROUP)

        message_id = new_message_id("new")
        for line in ("header To: %s, orvane.test.nowhere" % NEWSGROUP,
                     "header From: Orvane Tester <tester@orvane.test>",
                     "header Subject: Posted from the compose window",
                     "header Message-Id: " + message_id,
                     "header Cc: carbon@example.org",
                     "header Bcc: blind@example.org",
                     "body First line.\\nSecond line.\\n"):
            self.host.send(line)

        # The header buttons: "To" does not open the host's address book, and
        # Cc / Bcc are refused with an error box.
        for button in (1, 2, 3):
            self.host.send("press %d" % button)
            said = self.host.wait_for("pressed %d " % button)[1]
            self.assertFalse([line for line in said if line.startswith("headerbutton")], said)
            boxes = [line for line in said if line.startswith("msgbox ")]
            if button == 1:
                # "To" asks the plug-in for the cross-post selection ("Set
                # Newsgroups", posted to the window): the group book opens in
                # its selection mode, fetching the server's list first; the
                # user closes it without choosing.
                if not boxes:
                    boxes = [self.host.expect("msgbox ")]
                self.assertEqual(len(boxes), 1, said)
                self.assertIn("caption=Information - Orvane", boxes[0])
                self.assertIn("newsgroupes", boxes[0])
                self.close_group_book()
            else:
                self.assertEqual(len(boxes), 1, said)
                self.assertIn("caption=Erreur - Orvane icon=exclamation", boxes[0])
                self.assertIn("Cc et Bcc", boxes[0])

        # Into the outbox: still news, so Cc and Bcc go and the routing stays.
        self.host.send("outbox")
        self.host.expect("outbox window=")
        self.assertIsNone(self.host.header("Cc"))
        self.assertIsNone(self.host.header("Bcc"))
        self.assertEqual(self.host.header("X-Orvane-Server"), "127.0.0.1:%d" % self.port)

        article = self.assert_posted(message_id)
        self.assert_news_header(article)
        self.assertEqual(article.field_lines("Newsgroups"),
                         ["Newsgroups: %s,orvane.test.nowhere" % NEWSGROUP])
        self.assertEqual(article.field("Subject"), "Posted from the compose window")
        self.assertIsNone(article.field("References"))
        self.assertEqual(article.body, b"First line.\r\nSecond line.\r\n")
        self.assertEqual(os.listdir(os.path.join(self.host.data, "news.mb")).count("!sent"), 0,
                         "a posted article is no mail")

    def test_reply_is_posted_with_the_parents_references(self):
        parent_id = new_message_id("parent")
        parent = self.host.store_parent(0x1C, (
            "From: Someone <someone@orvane.test>\n"
            "Newsgroups: %s\n"
            "Subject: Original question\n"
            "Message-Id: %s\n"
            "References: <a1@orvane.test>\t<a3@orvane.test>\n"
            "X-Orvane-Server: 127.0.0.1:%d\n"
            "X-Orvane-To: %s\n"
            "\n"
            "What now?\n") % (NEWSGROUP, parent_id, self.port, NEWSGROUP))
        said = self.host.compose(5, parent)
        self.assertTrue([line for line in said if line.startswith("msgbox ")], said)
        self.assertEqual(self.host.header("To"), NEWSGROUP)
        self.assertIsNone(self.host.header("In-Reply-To"))

        message_id = new_message_id("reply")
        # Cc and Bcc given without passing the outbox: the conversion drops them.
        for line in ("header From: Orvane Tester <tester@orvane.test>",
                     "header Message-Id: " + message_id,
                     "header Cc: carbon@example.org",
                     "header Bcc: blind@example.org",
                     "body An answer.\\n"):
            self.host.send(line)
        article = self.assert_posted(message_id)
        self.assert_news_header(article)
        self.assertEqual(article.field("Subject"), "Re: Original question")
        self.assertEqual(article.field_lines("Newsgroups"), ["Newsgroups: " + NEWSGROUP])
        self.assertEqual(
            [line.strip() for line in article.field_lines("References")],
            ["References: <a1@orvane.test>", "<a3@orvane.test>", parent_id])
        self.assertEqual(article.body, b"An answer.\r\n")

    def test_reply_the_author_asked_to_get_by_mail_stays_mail(self):
        # (extra parent fields, answer to the Reply-To question, expected To,
        #  whether the reply is news)
        cases = [
            ("Followup-To: poster\n", None, "Someone <someone@orvane.test>", False),
            ("Reply-To: private@orvane.test\n", "yes", "private@orvane.test", False),
            ("Reply-To: private@orvane.test\n", "no", NEWSGROUP, True),
        ]
        for key, (fields, answer, to, news) in enumerate(cases, 1):
            with self.subTest(fields=fields, answer=answer):
                parent = self.host.store_parent(key, (
                    "From: Someone <someone@orvane.test>\n"
                    "Newsgroups: %s\n%s"
                    "Subject: Question %d\n"
                    "Message-Id: %s\n"
                    "\n"
                    "Body.\n") % (NEWSGROUP, fields, key, new_message_id("asker")))
                if answer:
                    self.host.send("answer " + answer)
                said = self.host.compose(5, parent)
                questions = [line for line in said if "buttons=yesno" in line]
                self.assertEqual(len(questions), 1 if answer else 0, said)
                self.assertEqual(self.host.header("To"), to)
                server = self.host.header("X-Orvane-Server")
                self.assertEqual(server is not None, news, server)
                if not news:
                    self.host.send("header Message-Id: " + new_message_id("bymail"))
                    result, _ = self.host.send_message()
                    self.assertEqual(result, MAIL, self.transcript())

    def test_message_to_an_email_address_stays_mail(self):
        self.host.compose(0)
        message_id = new_message_id("mail")
        for line in ("header To: friend@example.org",
                     "header From: Orvane Tester <tester@orvane.test>",
                     "header Subject: Just mail",
                     "header Message-Id: " + message_id,
                     "body Not for the news.\\n"):
            self.host.send(line)
        self.host.send("outbox")
        self.host.expect("outbox window=")
        self.assertIsNone(self.host.header("X-Orvane-Server"))
        self.assertIsNone(self.host.header("X-Orvane-To"))

        result, said = self.host.send_message()
        self.assertEqual(result, MAIL, self.transcript())
        mailed = [line for line in said if line.startswith("mailed ")]
        self.assertEqual(mailed, ["mailed news.mb/!sent/?00000001"], said)
        with open(os.path.join(self.host.data, "news.mb", "!sent", "00000001.msg"), "rb") as f:
            kept = f.read()
        self.assertIn(b"To: friend@example.org\r\n", kept)
        self.assertNotIn(b"X-Orvane-", kept)
        self.assertTrue(kept.endswith(b"\r\n\r\nNot for the news.\r\n"))
        self.assertIsNone(self.fetch(message_id), "mail reached the news server")

    def test_lines_beginning_with_a_dot_arrive_intact(self):
        self.host.compose(0)
        message_id = new_message_id("dots")
        body = ".single dot\n..two dots\n.\n. blank after the dot\nlast line\n"
        for line in ("header From: Orvane Tester <tester@orvane.test>",
                     "header Subject: Dots at line starts",
                     "header Message-Id: " + message_id,
                     "body " + body.replace("\n", "\\n")):
            self.host.send(line)
        article = self.assert_posted(message_id)
        self.assertEqual(article.body, crlf(body).encode("latin-1"))

    def test_large_article_is_posted_as_a_partial_series(self):
        self.host.send("registry set Partial 1")
        self.host.send("registry set PartialSize 64")
        self.host.expect("registry PartialSize=64")
        lines = []
        size = 0
        number = 0
        while size < 300 * 1024:
            number += 1
            # Now and then a line that begins with a dot, to cross the cuts.
            line = ("." if number % 97 == 0 else "") + "Line %06d of the large article %s" % (
                number, "x" * (number % 40))
            lines.append(line)
            size += len(line) + 2
        body = "\r\n".join(lines) + "\r\n"
        body_file = tempfile.NamedTemporaryFile(prefix="orvane-large-", suffix=".txt",
                                                delete=False)
        self.addCleanup(os.unlink, body_file.name)
        with body_file:
            body_file.write(body.encode("latin-1"))

        self.host.compose(0)
        base_id = new_message_id("large")
        for line in ("header From: Orvane Tester <tester@orvane.test>",
                     "header Subject: A large article in parts",
                     "header Message-Id: " + base_id,
                     "bodyfile " + body_file.name):
            self.host.send(line)
        result, _ = self.host.send_message()
        self.assertEqual(result, POSTED, self.transcript())
        self.assertFalse(self.host.errors(), self.transcript())

        # Find the parts among the newest articles of the group by their id.
        parts = {}
        with Nntp(self.port) as nntp:
            for n in nntp.newest(NEWSGROUP, 40):
                article = nntp.article(n)
                if article is None:
                    continue
                content_type = article.field("Content-Type") or ""
                if "id=" + base_id in content_type.replace(" ", ""):
                    parameters = dict(p.strip().split("=", 1) for p in content_type.split(";")[1:])
                    parts[int(parameters["number"])] = (article, int(parameters["total"]))
        self.assertTrue(parts, "no part of %s on the server" % base_id)
        total = parts[min(parts)][1]
        self.assertGreaterEqual(total, 5)  # 300 KB in pieces of at most 63 KB
        self.assertEqual(sorted(parts), list(range(1, total + 1)))
        ids = set()
        for k, (article, part_total) in parts.items():
            self.assertEqual(part_total, total)
            self.assertTrue(article.field("Content-Type").startswith("message/partial"))
            self.assertTrue(article.field("Subject").endswith(" [%d/%d]" % (k, total)),
                            article.field("Subject"))
            self.assertLessEqual(len(article.body), 64 * 1024)
            self.assert_news_header(article)
            ids.add(article.field("Message-ID"))
        self.assertEqual(len(ids), total, "part identifiers are not distinct")
        self.assertNotIn(base_id, ids)
        self.assertIsNone(parts[1][0].field("References"))
        self.assertEqual(parts[2][0].field("References"), parts[1][0].field("Message-ID"))

        # Joined, the parts give the inner header and the original body.
        joined = b"".join(parts[k][0].body for k in range(1, total + 1))
        inner, _, rebuilt = joined.partition(b"\r\n\r\n")
        self.assertIn(b"Message-Id: " + base_id.encode(), inner.split(b"\r\n"))
        self.assertIn(b"Subject: A large article in parts", inner.split(b"\r\n"))
        self.assertEqual(len(rebuilt), len(body))
        self.assertTrue(rebuilt == body.encode("latin-1"), "joined body differs from the original")


def main():
    if inn_port() is None:
        print("e2e_post skipped: ORVANE_INN_PORT is not set (start scripts/inn/start-inn.sh)")
        return SKIP_CODE
    program = unittest.main(exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
