"""The mail form of articles served by the gateway: header-only messages in
online mode, whole articles with the routing headers in offline mode."""

import unittest

import harness

INN = None


def setUpModule():
    global INN
    INN = harness.require_inn()


# Fixture articles of orvane.test.a that a poll with these read marks offers:
# POP3 number -> (article number, message-id, the To: lines of the whole
# article (from Newsgroups), the To: line of the header-only form (from Xref)).
READ_MARKS = {"orvane.test.a": "1,4,6-"}
OFFERED = {
    1: (2, "<a2@orvane.test>", [b"To: orvane.test.a"], b"To: orvane.test.a"),
    2: (3, "<a3@orvane.test>", [b"To: orvane.test.a"], b"To: orvane.test.a"),
    3: (5, "<x1@orvane.test>", [b"To: orvane.test.a,", b" orvane.test.b"],
        b"To: orvane.test.a,orvane.test.b"),
}

PLACEHOLDER = [
    "Cet article n'a pas été récupéré.".encode("cp1252"),
    b"Merci de vous mettre en mode de connexion active.",
    b"news:///Orvane_SwitchToOnline",
]


class MailForm(unittest.TestCase):

    def test_online_mode_gives_header_only_messages(self):
        key = harness.server_key(INN)
        with harness.Host(INN, online=True, expire=0, groups=READ_MARKS) as host:
            pop = harness.pop3_login(host)
            self.assertEqual([n for n, _ in harness.pop3_list(pop)], sorted(OFFERED))
            for n, (number, msgid, _, to_line) in OFFERED.items():
                with self.subTest(msgid=msgid):
                    _, lines, _ = pop.retr(n)
                    header, body = harness.split_message(lines)
                    self.assertEqual(body, PLACEHOLDER)
                    self.assertEqual(harness.header_value(header, "Message-Id"), msgid)
                    self.assertEqual(harness.header_value(header, "Xref").split()[1],
                                     "orvane.test.a:%d" % number)
                    # The header's tail: the groups of Xref, then the routing
                    # headers with the "body not fetched" mark.
                    self.assertEqual(header[-4:], [
                        to_line, b"X-Orvane-Server: " + key.encode(),
                        b"X-Orvane-To: orvane.test.a", b"X-Orvane-Status: 0"])
                    # TOP n 0 gives the same header.
                    _, top, _ = pop.top(n, 0)
                    self.assertEqual(top, header[:-1] + [b""])
            pop.quit()

    def test_offline_mode_passes_the_article_through_with_routing_headers(self):
        key = harness.server_key(INN).encode()
        with harness.Nntp(INN) as nntp:
            articles = {n: nntp.article(entry[1]) for n, entry in OFFERED.items()}
        with harness.Host(INN, online=False, expire=0, groups=READ_MARKS) as host:
            # The POP3 wire itself, dot-stuffing and all.
            wire = {}
            raw = harness.RawPop3(host.pop3_port)
            self.assertTrue(raw.command("USER " + harness.pop3_user(INN)).startswith(b"+OK"))
            self.assertEqual(raw.command("PASS x"), b"+OK Connected to NNTP Server")
            raw.command("STAT")
            self.assertTrue(raw.command("LIST").startswith(b"+OK"))
            self.assertEqual([l.split()[0] for l in raw.data().split(b"\r\n") if l],
                             [b"%d" % n for n in sorted(OFFERED)])
            for n in OFFERED:
                self.assertTrue(raw.command("RETR %d" % n).endswith(b" octets"))
                wire[n] = raw.data()
            self.assertEqual(raw.command("QUIT"), b"+OK Bye!")
            raw.close()

        for n, (number, msgid, to_lines, _) in OFFERED.items():
            with self.subTest(msgid=msgid):
                article = articles[n]
                head, _, body = article.partition(b"\r\n\r\n")
                added = []
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"nntp-posting-date:"):
                        added.append(b"Received: ;" + line.split(b":", 1)[1].strip())
                    elif line.lower().startswith(b"newsgroups:"):
                        added.extend(to_lines)
                added += [b"X-Orvane-Server: " + key, b"X-Orvane-To: orvane.test.a"]
                expected = head + b"\r\n" + b"\r\n".join(added) + b"\r\n\r\n" + body
                self.assertEqual(wire[n], expected)

        # The dots of the fixture's body on the wire and after poplib's
        # unstuffing.
        self.assertTrue(wire[1].endswith(
            b"\r\n\r\nLines that begin with a dot:\r\n..single dot\r\n...two dots\r\n"
            b"..\r\nEnd of article.\r\n"))

    def test_poplib_unstuffs_the_dotted_body(self):
        with harness.Host(INN, online=False, expire=0, groups=READ_MARKS) as host:
            pop = harness.pop3_login(host)
            harness.pop3_list(pop)
            _, lines, _ = pop.retr(1)
            pop.quit()
        header, body = harness.split_message(lines)
        self.assertEqual(harness.header_value(header, "Message-ID"), "<a2@orvane.test>")
        self.assertEqual(header[-2:], [b"X-Orvane-Server: " + harness.server_key(INN).encode(),
                                       b"X-Orvane-To: orvane.test.a"])
        self.assertEqual(body, [b"Lines that begin with a dot:", b".single dot",
                                b"..two dots", b".", b"End of article."])


if __name__ == "__main__":
    unittest.main()
