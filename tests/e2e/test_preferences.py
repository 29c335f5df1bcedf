"""The plug-in's menus and its preferences dialog, driven as a user would
through the stand-in host's script: `menu main`, `preferences` and the `ui`
lines that act on the dialog while it is up."""

import os
import signal
import socket
import unittest

import harness
from common import TIMEOUT
from common.ini import read_ini

INN = None

# Controls of the preferences dialog.
OK, CANCEL = 1, 2
PAGES = 100
EXPIRE = 111
MAIN_MENU = 117
PORT = 135
ABOUT_PAGE = 2


def setUpModule():
    global INN
    INN = harness.require_inn()


def greets(port):
    """True when a POP3 server greets on port; False when the port refuses."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as s:
            greeting = s.makefile("rb").readline()
            s.sendall(b"QUIT\r\n")
            return greeting.startswith(b"+OK")
    except ConnectionRefusedError:
        return False


def menu(host, which="main"):
    """The items of a menu as the host reports them: [(path, rest)]."""
    host.send("menu " + which)
    items = []
    while True:
        line = host.expect("menu %s " % which)
        if line.startswith("menu %s end " % which):
            return items
        path, rest = line[len("menu %s " % which):].split(" ", 1)
        items.append((path, rest))


def settings(host):
    return read_ini(os.path.join(host.plugins, "Orvane.ini"))["News"]


class Dialog:
    """The preferences dialog opened by `preferences`, acted on with `ui`."""

    def __init__(self, host):
        self.host = host
        host.send("preferences")
        self.opened = host.expect("dialog open ")

    def act(self, line):
        self.host.send("ui " + line)
        self.host.expect("ui ok")

    def controls(self):
        """{id: dump line} of the front dialog's controls."""
        self.host.send("ui dump")
        found = {}
        while True:
            line = self.host.expect("ui ")
            if line == "ui end":
                return found
            words = line.split()
            if len(words) > 2 and words[2].startswith("id="):
                found.setdefault(int(words[2][3:]), line)

    def text(self, control):
        return self.controls()[control].split('"')[1]

    def close(self, button):
        self.host.send("ui click %d" % button)
        self.host.expect("ui ok")
        self.host.expect("dialog closed ")
        self.host.expect("preferences result=")


class Preferences(unittest.TestCase):

    def test_menus_follow_the_main_menu_option_saved_at_exit_only(self):
        with harness.Host(INN) as host:
            items = menu(host)
            self.assertIn("popup text=&Orvane",
                          [rest for path, rest in items if path.startswith("5/")])
            self.assertTrue(any(path.startswith("6/") and rest.endswith("text=Aide de Orvane")
                                for path, rest in items), items)

            dialog = Dialog(host)
            self.assertIn("caption=Pr\xe9f\xe9rences de Orvane", dialog.opened)
            dialog.act("check %d on" % MAIN_MENU)
            dialog.close(OK)
            orvane = [path for path, rest in menu(host) if rest == "popup text=&Orvane"]
            # Top-level at position 4 (the host prints positions from 1), and
            # nowhere else.
            self.assertEqual(orvane, ["5"])
            self.assertNotEqual(settings(host).get("MainMenu"), "1")  # not before exit
            host.stop()
            self.assertEqual(settings(host)["MainMenu"], "1")

    def test_ok_moves_the_gateway_and_a_poll_works_on_the_new_port(self):
        with harness.Host(INN, expire=100) as host:
            old, new = host.pop3_port, harness.free_port()
            dialog = Dialog(host)
            dialog.act("set %d -5" % EXPIRE)
            self.assertEqual(dialog.text(EXPIRE), "0")  # as it is typed
            dialog.act("select %d %d" % (PAGES, ABOUT_PAGE))
            dialog.act("set %d %d" % (PORT, new))
            dialog.close(OK)
            host.pop3_port = new
            host._wait_listening()
            self.assertFalse(greets(old))

            host.write("news.mb/Mailbox.ini", "[General]\r\nCurrProfile=0\r\n"
                       "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=%d\r\n"
                       "UserID=%s\r\nPOP3Password=x\r\n" % (new, harness.pop3_user(INN)))
            self.assertRegex(host.poll("news.mb").replace("\\\\", "/"), r"^poll news\.mb/ ok ")
            self.assertEqual(settings(host)["POP3"], str(old))
            host.stop()
            self.assertEqual((settings(host)["POP3"], settings(host)["Expire"]), (str(new), "0"))

    def test_cancel_after_edits_leaves_values_and_listener(self):
        with harness.Host(INN, expire=100) as host:
            old, new = host.pop3_port, harness.free_port()
            dialog = Dialog(host)
            dialog.act("set %d 7" % EXPIRE)
            dialog.act("check %d on" % MAIN_MENU)
            dialog.act("select %d %d" % (PAGES, ABOUT_PAGE))
            dialog.act("set %d %d" % (PORT, new))
            dialog.close(CANCEL)
            self.assertTrue(greets(old))
            self.assertFalse(greets(new))

            dialog = Dialog(host)
            shown = dialog.controls()
            self.assertIn('"100"', shown[EXPIRE])
            self.assertNotIn("checked", shown[MAIN_MENU])
            self.assertIn('"%d"' % old, shown[PORT])
            dialog.close(CANCEL)
            host.stop()
            self.assertEqual((settings(host)["POP3"], settings(host)["Expire"]),
                             (str(old), "100"))

    def test_bad_ports(self):
        with harness.Host(INN) as host:
            # A port another program holds: the gateway says so, the host
            # runs on and the dialog keeps the port asked for.
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as other:
                other.bind(("127.0.0.1", 0))
                other.listen(1)
                taken = other.getsockname()[1]
                dialog = Dialog(host)
                dialog.act("select %d %d" % (PAGES, ABOUT_PAGE))
                dialog.act("set %d %d" % (PORT, taken))
                dialog.close(OK)
                # It may come while the dialog closes, among the lines read.
                box = next((l for l in host.lines if l.startswith("msgbox ")), None)
                box = box or host.expect("msgbox ")
                self.assertIn("caption=Erreur - Orvane", box)
                self.assertIn("le port num\xe9ro %d." % taken, box)
                dialog = Dialog(host)
                self.assertEqual(dialog.text(PORT), str(taken))

                # Text that is no number: the default port.
                dialog.act("select %d %d" % (PAGES, ABOUT_PAGE))
                dialog.act("set %d pop" % PORT)
                dialog.close(OK)
            dialog = Dialog(host)
            self.assertEqual(dialog.text(PORT), "8110")
            dialog.close(CANCEL)
            host.send("plugininfo")
            host.expect("plugininfo ")

    def test_ui_lines_wait_for_a_dialog_a_menu_choice_opens(self):
        with harness.Host(INN) as host:
            # The choice posts its command: the dialog opens after the
            # choice has returned, and the lines behind it wait for it.
            host.send("menu choose main &Outils/&Orvane/Pr\xe9f\xe9rences de Orvane")
            host.send("ui click %d" % CANCEL)
            host.send("plugininfo")
            host.expect("dialog open ")
            host.expect("ui ok")
            host.expect("dialog closed ")
            host.expect("plugininfo ")

    @unittest.skipIf(harness.TARGET != "native", "a POSIX signal")
    def test_a_signal_ends_the_host_while_the_dialog_is_up(self):
        with harness.Host(INN) as host:
            Dialog(host)
            host.proc.stdin.close()  # end of input first: "quit" waits for the dialog
            host.proc.send_signal(signal.SIGTERM)
            host.expect("bye")
            self.assertEqual(host.proc.wait(timeout=TIMEOUT), 0)
            host.end_process()


if __name__ == "__main__":
    unittest.main()
