"""News accounts and news links through the stand-in host: the account form
answered by `ui` lines creates a host mailbox through the host's own dialogs,
its credentials land in the state file, a poll logs in with them, and
`link URL` hands news links to the plug-in as a second process would."""

import hashlib
import base64
import os
import time
import unittest

from cryptography.hazmat.primitives.ciphers import Cipher, modes
from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish

from common.ini import read_ini, write_ini
from harness import TARGET, Host, Nntp, free_port, require_inn, server_key

# The host's path separator, and a text as the host prints it.
SEP = "\\" if TARGET == "wine" else "/"


def printed(text):
    return text.replace("\\", "\\\\")

INN_USER = "orvane"
INN_PASSWORD = "orvane-secret"

# The account form's control identifiers.
EDIT_SERVER, BTN_ADVANCED, EDIT_USER, EDIT_PASSWORD, EDIT_PORT = 201, 208, 210, 212, 214
BTN_OK = 1


def stored_password(password):
    """Blowfish CFB-8 under SHA-1 of the passphrase, the register starting
    from the encipherment of eight 0xFF bytes, then Base64."""
    key = hashlib.sha1(b"PelDramox\x1fKgU\xf0iau").digest()
    block = Cipher(Blowfish(key), modes.ECB()).encryptor()
    register = block.update(b"\xff" * 8)
    out = bytearray()
    for p in password.encode("cp1252"):
        k = block.update(register)[0]
        c = p ^ k
        out.append(c)
        register = register[1:] + bytes([c])
    return base64.b64encode(bytes(out)).decode("ascii")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def wait_dialog(host, marker, timeout=30.0):
    """Dumps the open dialogs until one line shows marker (a link opens its
    dialog after the hand-over has returned); returns the dump."""
    deadline = time.monotonic() + timeout
    while True:
        host.send("ui dump")
        _, dump = host.wait_for("ui end")
        if any(marker in line for line in dump):
            return dump
        if time.monotonic() > deadline:
            raise AssertionError("no dialog shows %r: %r" % (marker, dump))
        time.sleep(0.05)


def setUpModule():
    global INN_PORT
    INN_PORT = require_inn()


class AccountCreation(unittest.TestCase):

    def answer_form(self, host, server, port, user, password):
        host.send("ui set %d %s" % (EDIT_SERVER, server))
        host.send("ui click %d" % BTN_ADVANCED)
        host.send("ui set %d %s" % (EDIT_PORT, port))
        host.send("ui set %d %s" % (EDIT_USER, user))
        host.send("ui set %d %s" % (EDIT_PASSWORD, password))
        host.send("ui click %d" % BTN_OK)

    def test_create_poll_recreate_and_delete(self):
        with Host(INN_PORT) as host:
            key = server_key(INN_PORT)
            mailbox = "127.0.0.1.mb" + SEP
            # The last question offers subscribing; not now.
            host.send("answer no")
            host.send("run Create New News Account")
            self.answer_form(host, "127.0.0.1", INN_PORT, INN_USER, INN_PASSWORD)
            host.expect("hostdialog newmailbox made 127.0.0.1.mb")
            saved = host.expect("hostdialog setup saved")
            # Reopened and confirmed again, after the offer to subscribe.
            self.assertIn("answer=no", host.expect("msgbox caption=Confirmer - Orvane"))
            host.expect("hostdialog setup saved")

            user = "%s@%s" % (INN_USER, key)
            account = read_ini(host.path("127.0.0.1.mb", "Mailbox.ini"))["Account"]
            self.assertEqual(account["MailServer"], "localhost")
            self.assertEqual(account["POP3Port"], str(host.pop3_port))
            self.assertEqual(account["UserID"], user)
            self.assertEqual(account["POP3Password"], INN_PASSWORD)
            self.assertIn("port=%d user=%s" % (host.pop3_port, user), saved)

            state = read_ini(host.state_path)[key]
            self.assertEqual(state["/UserID"], INN_USER)
            self.assertEqual(state["/Password"], stored_password(INN_PASSWORD))

            # The poll logs into INN with the account's credentials.
            write_ini(host.state_path, {key: [("/UserID", INN_USER),
                                              ("/Password", stored_password(INN_PASSWORD)),
                                              ("orvane.test.a", "")]})
            self.assertIn(" ok ", host.poll(mailbox))

            # Again: the account exists; "No" changes nothing.
            before = read_bytes(host.state_path)
            host.send("answer no")
            host.send("run Create New News Account")
            self.answer_form(host, "127.0.0.1", INN_PORT, INN_USER, "other")
            line = host.expect("msgbox ")
            self.assertIn("answer=no", line)
            self.assertIn("existe d", line)
            host.send("statusbar")
            _, said = host.wait_for("statusbar")
            self.assertFalse([l for l in said if l.startswith("hostdialog")])
            self.assertEqual(read_bytes(host.state_path), before)

            # Deleting the mailbox in the host: "Yes" recycles the plug-in's files.
            host.send("select mailbox " + mailbox)
            host.send("answer yes")
            host.send("hostcmd 0x8022")
            host.expect("hostdialog deletion open")
            host.expect("msgbox caption=Confirmer - Orvane")
            host.send("ui click 7")  # the host's own question: keep the mailbox
            host.expect("hostdialog deletion kept")
            self.assertFalse(os.path.exists(host.state_path))
            if TARGET == "native":  # Windows has a recycle bin of its own
                trash = os.path.join(host.plugins, ".trash", os.path.basename(host.state_path))
                self.assertTrue(os.path.exists(trash))


if __name__ == "__main__":
    unittest.main()


class NewsLinks(unittest.TestCase):
    """`link URL` in a host whose news mailbox n.mb reads orvane.test.a."""

    def setUp(self):
        self.host = Host(INN_PORT, groups={"orvane.test.a": ""})
        key = server_key(INN_PORT)
        folder = SEP.join(["n.mb", "orvane", "test", "a"]) + SEP
        self.folder = folder
        self.host.write("n.mb/Mailbox.ini",
                        "[Account]\r\nMailServer=localhost\r\nPOP3Port=%d\r\nUserID=%s\r\n"
                        % (self.host.pop3_port, key))
        os.makedirs(self.host.path("n.mb", "!inbox"))
        self.host.write(os.path.join("n.mb", "orvane", "test", "a", "news.ini"),
                        "[General]\r\nServer=127.0.0.1\r\nPort=%d\r\nNewsgroup=orvane.test.a\r\n"
                        % INN_PORT)
        self.host.write("n.mb/IFilter.def", "\r\n".join([
            "Version=1", "AutoSorting=1", "OnlyRead=0", "OnlyOneFolder=1",
            ':Begin ""', "!M:" + folder,
            "@0:X-Orvane-Server:%s\tO\tI" % key, "@1:X-Orvane-To:orvane.test.a\tO\tI",
            ':End ""', ""]))
        with open(os.path.join(self.host.plugins, "127.0.0.1%d.group" % INN_PORT), "wb") as f:
            f.write(b"orvane.test.a\r\norvane.test.b\r\n")
        self.host.start()
        self.host.send("select mailbox n.mb/")
        self.host.expect("selected mailbox n.mb")

    def tearDown(self):
        self.host.stop()
        self.host.remove_folder()

    def test_group_link_selects_its_folder(self):
        self.host.send("link NEWS:orvane.test.a")
        self.host.expect("selected folder " + printed(self.folder))

    def test_unknown_group_of_a_known_server_says_so(self):
        self.host.send("select folder " + self.folder)
        self.host.send("link news:orvane.no.such.group")
        line = self.host.expect("msgbox ")
        self.assertIn("orvane.no.such.group n'existe pas", line)

    def test_malformed_links_do_nothing(self):
        for url in ("news:a%2Eb", "news://127.0.0.1:abc/orvane.test.a", "nntp:orvane.test.a",
                    "news:/", "news:" + "a" * 400):
            self.host.send("link " + url)
            self.host.expect("link handed")
        self.host.send("statusbar")
        _, said = self.host.wait_for("statusbar")
        self.assertFalse([l for l in said if l.startswith(("msgbox", "selected", "error"))])

    def test_online_and_offline_links_switch_the_mode(self):
        for url, checked in (("news:///Orvane_SwitchToOnline", True),
                             ("news:///orvane_switchtooffline", False)):
            self.host.send("link " + url)
            self.host.expect("link handed")
            # The link opens after the hand-over has returned: the menu is
            # asked again until the switch shows (or the time is up).
            deadline = time.monotonic() + 20
            while True:
                self.host.send("menu main")
                line, said = self.host.wait_for("menu main end")
                online = [l for l in said if "id=0xA002" in l]
                self.assertTrue(online, said)
                if (" checked " in online[0]) == checked or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            self.assertEqual(" checked " in online[0], checked, online[0])

    def test_article_not_held_is_fetched_now(self):
        with Nntp(INN_PORT) as nntp:
            _, first, _ = nntp.group("orvane.test.a")
            msgid = nntp.message_ids("orvane.test.a", first)[0]
        self.host.send("link news:" + msgid.strip("<>"))
        # The confirm dialog: "fetch now" from the preselected server.
        wait_dialog(self.host, "id=302")
        self.host.send("ui click 302")
        self.host.send("ui click 1")
        self.host.expect("command ReceiveNew")
        self.host.expect("received ", timeout=60)

    def test_server_link_without_account_creates_one_then_opens_the_group(self):
        other = free_port()  # no mailbox serves this server
        self.host.send("answer no")
        self.host.send("link news://127.0.0.1:%d/orvane.test.b" % other)
        dump = wait_dialog(self.host, 'id=201 "127.0.0.1"')
        self.assertTrue([l for l in dump if 'id=214 "%d"' % other in l], dump)
        self.host.send("ui click 1")
        saved = self.host.expect("hostdialog setup saved")
        self.assertIn("user=127.0.0.1:%d" % other, saved)
        line = self.host.expect("msgbox ")
        self.assertIn("orvane.test.b", line)
        self.assertIn("answer=no", line)
