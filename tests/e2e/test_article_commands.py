"""Reading and answering news the way a news reader does, through the
stand-in host: bodies fetched on demand in online mode, the download-more
commands, the newsgroup pop-up of the message view (reply to the follow-up
group, subscribe offer) and cancelling one's own article."""

import glob
import os
import re
import time
import unittest
import uuid

import harness

INN = None

MY_ADDRESS = "me@orvane.test"


def setUpModule():
    global INN
    INN = harness.require_inn()


def rules(*pairs):
    """IFilter.def as the plug-in writes it: one block per (folder, group)
    filing the group's articles from the INN server into the folder."""
    sep = "\\" if harness.TARGET == "wine" else "/"
    text = "Version=1\r\n"
    for folder, group in pairs:
        text += (":Begin \"\"\r\n!M:news.mb%s%s%s\r\n@0:X-Orvane-Server:%s\tO\tI\r\n"
                 "@1:X-Orvane-To:%s\tO\tI\r\n:End \"\"\r\n"
                 % (sep, folder, sep, harness.server_key(INN), group))
    return text


def set_up_mailbox(host, folders):
    """A news mailbox whose current profile polls the gateway, with one news
    folder (and its rule) per {folder: group}."""
    host.write("news.mb/Mailbox.ini", "[General]\r\nCurrProfile=2\r\n")
    host.write("news.mb/PRF00002.ini", (
        "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=%d\r\nUserID=%s\r\n"
        "POP3Password=x\r\nMailAddress=%s\r\n") % (
            host.pop3_port, harness.pop3_user(INN), MY_ADDRESS))
    host.write("news.mb/IFilter.def", rules(*folders.items()))
    for folder, group in folders.items():
        host.write("news.mb/%s/news.ini" % folder,
                   "[General]\r\nServer=127.0.0.1\r\nPort=%d\r\nNewsgroup=%s\r\n" % (INN, group))


def poll(test, host, count):
    """Polls the news mailbox; returns the mail identifiers filed."""
    host.send("poll news.mb")
    line, before = host.wait_for("poll ", timeout=2 * harness.TIMEOUT)
    test.assertIn(" ok ", line)
    filed = [l[len("filed "):] for l in before if l.startswith("filed ")]
    test.assertEqual(len(filed), count, "\n".join(before))
    return filed


def stored_path(host, mail):
    """The file of a mail identifier FOLDER?KEY."""
    folder, key = mail.replace("\\\\", "/").replace("\\", "/").split("?")
    return host.path(folder, key + ".msg")


def stored(host, mail):
    """The stored message of a mail identifier, as bytes."""
    with open(stored_path(host, mail), "rb") as f:
        return f.read()


class BodiesAndMoreArticles(unittest.TestCase):

    def test_bodies_on_demand_and_download_more(self):
        # Articles 1 to 3 of orvane.test.a are new.
        with harness.Host(INN, online=True, expire=0,
                          groups={"orvane.test.a": "4-"}) as host:
            set_up_mailbox(host, {"a": "orvane.test.a"})
            mails = poll(self, host, 3)
            for mail in mails:
                self.assertIn(b"\r\nX-Orvane-Status: 0\r\n", stored(host, mail))

            # Opening one fetches its body and replaces the stored message.
            host.send("select mail " + mails[0])
            line = host.expect("setsource ")
            self.assertTrue(line.endswith(" status=absent"), line)
            whole = stored(host, mails[0])
            msgid = harness.header_value(whole.split(b"\r\n"), "Message-ID")
            with harness.Nntp(INN) as nntp:
                article = nntp.article(msgid)
            body = article.split(b"\r\n\r\n", 1)[1].replace(b"\r\n..", b"\r\n.")
            self.assertIn(body.rstrip(b"\r\n"), whole)
            self.assertNotIn(b"X-Orvane-Status", whole)
            self.assertEqual(glob.glob(os.path.join(host.data, "temp", "*")), [])

            # The other two together: one question with their count.
            host.send("answer yes")
            host.send("select mails %s %s" % (mails[1], mails[2]))
            host.send("run Download Selected Body")
            box = host.expect("msgbox ")
            self.assertIn("buttons=yesno", box)
            self.assertIn("corps 2.", box)
            replaced = {host.expect("setsource ").split()[1] for _ in range(2)}
            self.assertEqual(len(replaced), 2)
            for mail in mails[1:]:
                self.assertNotIn(b"X-Orvane-Status", stored(host, mail))
            # Nothing left to fetch: no question, nothing queued.
            host.send("run Download All Body")
            host.send("statusbar")
            _, before = host.wait_for("statusbar ")
            self.assertFalse([l for l in before if l.startswith("msgbox ")], before)

            # Download-more edits the group's entry and saves it at once.
            host.send("select folder " + mails[0].split("?")[0])
            host.send("run Download 100 more articles")
            host.send("statusbar")
            _, before = host.wait_for("statusbar ")
            self.assertFalse([l for l in before if l.startswith("msgbox ")], before)
            self.assertRegex(host.state()["orvane.test.a"], r"^\[[^/]*/100$")
            host.send("answer yes")
            host.send("run Download 100 more articles")
            box = host.expect("msgbox ")
            self.assertIn("récupérer 100 articles", box)
            self.assertIn("augmenter à 200 ?", box)
            host.send("statusbar")
            host.expect("statusbar ")
            self.assertRegex(host.state()["orvane.test.a"], r"^\[[^/]*/200$")

            host.send("answer yes")
            host.send("run Re-download all articles")
            host.expect("msgbox ")
            host.send("statusbar")
            host.expect("statusbar ")
            self.assertEqual(host.state()["orvane.test.a"], "")

    def test_bad_stored_messages_get_a_clear_result(self):
        with harness.Host(INN, online=True, expire=0,
                          groups={"orvane.test.a": "4-"}) as host:
            set_up_mailbox(host, {"a": "orvane.test.a"})
            mails = poll(self, host, 3)

            # No routing server: nothing to ask, the message stays as it was.
            path = stored_path(host, mails[0])
            before = stored(host, mails[0])
            lines = [l for l in before.split(b"\r\n") if not l.startswith(b"X-Orvane-Server:")]
            with open(path, "wb") as f:
                f.write(b"\r\n".join(lines))
            host.send("select mail " + mails[0])
            self.assertTrue(host.expect("status ").startswith("status Failed to Receive <"))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"\r\n".join(lines))

            # An article the server no longer has (430): the message keeps its
            # header and says so below it.
            before = stored(host, mails[1])
            with open(stored_path(host, mails[1]), "wb") as f:
                f.write(re.sub(rb"(?im)^(Message-ID: *<)", rb"\1gone-", before, count=1))
            host.send("select mail " + mails[1])
            line = host.expect("setsource ")
            self.assertTrue(line.endswith(" status=0"), line)
            after = stored(host, mails[1])
            self.assertIn("Cet article a été annnulé.".encode("cp1252"), after)
            self.assertIn(b"NNTP Result: 430", after)
            self.assertEqual(glob.glob(os.path.join(host.data, "temp", "*")), [])

    def test_more_articles_reach_the_next_poll(self):
        # A poll offers the newest five; asking for 200 more brings the older
        # ones at the next.
        with harness.Host(INN, online=False, expire=5,
                          groups={"orvane.test.big": ""}) as host:
            set_up_mailbox(host, {"big": "orvane.test.big"})
            mails = poll(self, host, 5)
            host.send("select folder " + mails[0].split("?")[0])
            host.send("answer yes")
            for _ in range(2):
                host.send("run Download 100 more articles")
            host.expect("msgbox ")
            host.send("statusbar")
            host.expect("statusbar ")
            self.assertTrue(host.state()["orvane.test.big"].endswith("/200"))
            host.send("poll news.mb")
            line, before = host.wait_for("poll ", timeout=2 * harness.TIMEOUT)
            self.assertIn(" ok ", line)
            self.assertEqual(sum(l.startswith("filed ") for l in before), 146)
            self.assertNotIn("/", host.state()["orvane.test.big"])

    def test_offline_download_bodies_says_so(self):
        with harness.Host(INN, online=False, expire=0,
                          groups={"orvane.test.a": "4-"}) as host:
            set_up_mailbox(host, {"a": "orvane.test.a"})
            mails = poll(self, host, 3)
            host.send("select folder " + mails[0].split("?")[0])
            host.send("run Download All Body")
            box = host.expect("msgbox ")
            self.assertIn("icon=exclamation", box)
            self.assertIn("Merci de vous mettre en mode de connexion active.", box)


class PopupFollowUpAndCancel(unittest.TestCase):

    def post(self, nntp, sender, newsgroups, followup=None):
        msgid = "<e2e-%s@orvane.test>" % uuid.uuid4().hex
        code, reply = nntp.command("POST")
        self.assertEqual(code, 340, reply)
        lines = ["From: " + sender, "Newsgroups: " + newsgroups,
                 "Subject: pop-up test " + msgid, "Message-ID: " + msgid]
        if followup:
            lines.append("Followup-To: " + followup)
        lines += ["", "Body of " + msgid]
        nntp.sock.sendall(("".join(l + "\r\n" for l in lines) + ".\r\n").encode("ascii"))
        reply = nntp.reply()
        self.assertTrue(reply.startswith("240"), reply)
        return msgid

    def test_popup_reply_and_cancel(self):
        with harness.Nntp(INN) as nntp:
            _, _, last = nntp.group("orvane.test.post")
            mine = self.post(nntp, "Me <%s>" % MY_ADDRESS, "orvane.test.post,orvane.test.a",
                             followup="orvane.test.b")
            theirs = self.post(nntp, "Other <other@orvane.test>", "orvane.test.post")
        with harness.Host(INN, online=False, expire=0,
                          groups={"orvane.test.post": "1-%d" % last}) as host:
            set_up_mailbox(host, {"post": "orvane.test.post"})
            mails = poll(self, host, 2)
            by_id = {harness.header_value(stored(host, m).split(b"\r\n"), "Message-ID"): m
                     for m in mails}

            # The pop-up holds both groups and the follow-up group.
            host.send("select mail " + by_id[mine])
            host.send("popup choose Followup-To:")
            host.send("recipients")
            line, before = host.wait_for("popup chosen ")
            items = [l for l in before if l.startswith("popup item ")]
            self.assertEqual(items, [
                "popup item 0 text=Newsgroups:",
                "popup item 1 checked text=  orvane.test.post",
                "popup item 2 text=  orvane.test.a",
                "popup item 3 text=Followup-To:",
                "popup item 4 text=  orvane.test.b"])
            self.assertEqual(line, "popup chosen 3")
            host.expect("command Reply")
            host.expect("composeready ")
            host.send("header To")
            self.assertEqual(host.expect("header To"), "header To=orvane.test.b")
            # The host signs with the mailbox's address.
            host.send("header From: Me <%s>" % MY_ADDRESS)
            host.send("body A follow-up.\\n")
            host.send("send")
            self.assertEqual(host.expect("sent result="), "sent result=-2")
            with harness.Nntp(INN) as nntp:
                _, _, last_b = nntp.group("orvane.test.b")
                code, reply = nntp.command("HEAD %d" % last_b)
                self.assertEqual(code, 221, reply)
                head = nntp.data()
            self.assertIn(mine.encode("ascii"), head)
            self.assertIn(b"Newsgroups: orvane.test.b\r\n", head)

            # A group with a folder: the article is looked up in its index and
            # made current there.
            host.send("select mail " + by_id[theirs])
            host.expect("selected mail ")
            host.send("select mail " + by_id[mine])
            host.expect("selected mail ")
            host.send("popup choose orvane.test.post")
            host.send("recipients")
            host.expect("popup chosen 1")
            self.assertEqual(host.expect("selected mail ").replace("\\\\", "/"),
                             "selected mail " + by_id[mine].replace("\\\\", "/"))

            # A group without a folder offers the subscription.
            host.send("select mail " + by_id[mine])
            host.send("answer no")
            host.send("popup choose orvane.test.b")
            host.send("recipients")
            box = host.expect("msgbox ")
            self.assertIn('abonner à "orvane.test.b" ?', box)

            # Someone else's article: nothing happens.
            host.send("select mail " + by_id[theirs])
            host.send("run Cancel this article")
            host.send("statusbar")
            _, before = host.wait_for("statusbar ")
            self.assertFalse([l for l in before if l.startswith("msgbox ")], before)

            # One's own: No is the default answer, and then nothing is posted.
            host.send("select mail " + by_id[mine])
            host.send("run Cancel this article")
            box = host.expect("msgbox ")
            self.assertIn("buttons=yesno answer=no", box)
            self.assertIn("Poster le message d'annulation sur 127.0.0.1:%d" % INN, box)
            host.send("answer yes")
            host.send("run Cancel this article")
            host.expect("msgbox ")
            box = host.expect("msgbox ")
            self.assertIn("Succès dans l'envoi du message d'annulation", box)

        # The server takes the article away from both groups.
        deadline = time.monotonic() + 10
        with harness.Nntp(INN) as nntp:
            while True:
                code, _ = nntp.command("STAT " + mine)
                if code == 430 or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            self.assertEqual(code, 430)
            code, _ = nntp.command("STAT " + theirs)
            self.assertEqual(code, 223)


if __name__ == "__main__":
    unittest.main()
