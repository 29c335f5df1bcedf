"""The group book through the stand-in host against INN: the subscribe
command on a news mailbox without a group file fetches and stores the list,
the user finds and subscribes two groups, applying makes their folders,
news.ini files and sorting rules, and the next poll files the articles there.
Unsubscribing asks first."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
from common.ini import read_ini  # noqa: E402

INN = None

SUBSCRIBE = "Subscribe Newsgroups"
MAILBOX = "news.mb"

# Control identifiers of the group book (plugin/dialogs/group_book.h) and of
# the one-line question (input_query.h).
CMB_SERVER = 400
CHK_ONLINE = 401
BTN_FIND = 402
TV_GROUPS = 410
LV_GROUPS = 411
PAGES = 412
LV_SUBSCRIBE = 413
LV_FOUND = 414
BTN_SUBSCRIBE = 420
BTN_UNSUBSCRIBE = 421
BTN_SHOW = 426
BTN_APPLY = 428
BTN_CLOSE = 429
QUERY_EDIT = 301
QUERY_OK = 1

def setUpModule():
    global INN
    INN = harness.require_inn()


def news_mailbox(host):
    host.write(MAILBOX + "/Mailbox.ini", "[General]\r\nCurrProfile=1\r\n")
    host.write(MAILBOX + "/PRF00001.ini", (
        "[Account]\r\nMailServer=localhost\r\nPOP3Port=%d\r\n"
        "UserID=%s\r\nPOP3Password=x\r\n") % (host.pop3_port, harness.pop3_user(INN)))
    os.makedirs(host.path(MAILBOX, "!inbox"), exist_ok=True)
    host.send("select mailbox " + MAILBOX)
    host.expect("selected mailbox")


def dump(host):
    host.send("ui dump")
    _, lines = host.wait_for("ui end")
    return [l for l in lines if l.startswith("ui ")]


def control_block(lines, control_id):
    """The dump lines of one control: its own line and the deeper ones after it."""
    for i, line in enumerate(lines):
        m = re.match(r"ui( *)\S+ id=%d\b" % control_id, line)
        if m:
            depth = len(m.group(1))
            block = [line]
            for after in lines[i + 1:]:
                if len(after) - len(after[3:].lstrip(" ")) - 3 <= depth:
                    break
                block.append(after)
            return block
    return []


def items(lines, control_id):
    """The texts of a control's items (each item line's first quoted text)."""
    out = []
    for line in control_block(lines, control_id)[1:]:
        m = re.search(r'item "((?:[^"\\]|\\.)*)"', line)
        if m:
            out.append(m.group(1))
    return out


def wait_dump(host, predicate, timeout=60):
    deadline = time.monotonic() + timeout
    while True:
        lines = dump(host)
        if predicate(lines):
            return lines
        if time.monotonic() > deadline:
            raise AssertionError("the group book did not get there:\n" + "\n".join(lines))
        time.sleep(0.2)


def ui(host, command):
    host.send("ui " + command)
    line = host.expect("ui ok", timeout=30)
    return line


def status_text(lines):
    for line in control_block(lines, 430)[1:]:
        m = re.search(r'part "((?:[^"\\]|\\.)*)"', line)
        if m:
            return m.group(1)
    return ""


class GroupBook(unittest.TestCase):

    def open_book(self, host):
        host.send("run " + SUBSCRIBE)
        return wait_dump(host, lambda lines: "orvane" in items(lines, TV_GROUPS)
                         and control_block(lines, BTN_FIND)
                         and "disabled" not in control_block(lines, BTN_FIND)[0])

    def find(self, host, text):
        # The click's answer comes once the question it opens has closed.
        host.send("ui click %d" % BTN_FIND)
        wait_dump(host, lambda lines: control_block(lines, QUERY_EDIT))
        ui(host, "set %d %s" % (QUERY_EDIT, text))
        ui(host, "click %d" % QUERY_OK)
        host.expect("ui ok", timeout=30)
        return wait_dump(host, lambda lines: not control_block(lines, QUERY_EDIT)
                         and "newsgroups et" in status_text(lines))

    def test_subscribe_apply_poll(self):
        with harness.Host(INN, expire=0, online=True) as host:
            news_mailbox(host)
            group_file = os.path.join(host.plugins, "127.0.0.1%d.group" % INN)
            self.assertFalse(os.path.exists(group_file))
            lines = self.open_book(host)
            said = "\n".join(host.lines)
            self.assertIn("R\u00e9cup\u00e9ration de tous les newsgroupes", said)

            # The group file: sorted, CR LF lines, the test groups in it.
            with open(group_file, "rb") as f:
                names = f.read().split(b"\r\n")
            self.assertEqual(names[-1], b"")
            names = [n.decode("cp1252") for n in names[:-1]]
            self.assertEqual(names, sorted(names, key=str.lower))
            self.assertIn("orvane.test.a", names)
            self.assertIn("orvane.test.b", names)
            self.assertRegex(host.state().get("/LastGetGroup", ""), r"^\d{6} \d{6}$")

            # The tree's top level: the server, then the first level of names.
            tree = items(lines, TV_GROUPS)
            self.assertEqual(tree[0], host.key)
            self.assertIn("orvane", tree)

            # Searching "test a" lists only names holding both words.
            lines = self.find(host, "test a")
            found = items(lines, LV_FOUND)
            self.assertEqual(found, [n for n in names if "test" in n.lower() and "a" in n.lower()])
            self.assertIn("orvane.test.a", found)
            self.assertLess(len(found), len(names))

            # Showing the found group expands the tree down to it; online, its
            # count comes from the server.
            ui(host, "select %d orvane.test.a" % LV_FOUND)
            ui(host, "click %d" % BTN_SHOW)
            lines = wait_dump(host, lambda lines: any(
                re.search(r'item "orvane\.test\.a" "[1-9]\d*"', l)
                for l in control_block(lines, LV_GROUPS)))
            self.assertIn("orvane.test", items(lines, TV_GROUPS))

            ui(host, "click %d" % BTN_SUBSCRIBE)
            self.find(host, "orvane.test.b")
            ui(host, "select %d orvane.test.b" % LV_FOUND)
            ui(host, "click %d" % BTN_SUBSCRIBE)
            lines = dump(host)
            self.assertEqual(items(lines, LV_SUBSCRIBE), ["orvane.test.b", "orvane.test.a"])

            ui(host, "click %d" % BTN_APPLY)
            host.expect("command FilteringMgr", timeout=60)

            # The folder chains, news.ini only in the leaves.
            for group in ("orvane.test.a", "orvane.test.b"):
                leaf = host.path(MAILBOX, *group.split("."))
                self.assertTrue(os.path.isdir(leaf), leaf)
                ini = read_ini(os.path.join(leaf, "news.ini"))["General"]
                self.assertEqual(ini["Newsgroup"], group)
                self.assertEqual(ini["Server"], "127.0.0.1")
                self.assertEqual(ini["Port"], str(INN))
            for inner in (("orvane",), ("orvane", "test")):
                self.assertFalse(os.path.exists(host.path(MAILBOX, *inner, "news.ini")))
            self.assertEqual(sum(l.startswith("foldertree rename ") for l in host.lines), 4)
            self.assertEqual(sum(l == "foldertree refresh" for l in host.lines), 2)

            state = host.state()
            self.assertIn("orvane.test.a", state)
            self.assertIn("orvane.test.b", state)
            self.assertEqual(state.get("/Modified"), "1")
            with open(host.path(MAILBOX, "IFilter.def"), "rb") as f:
                rules = f.read().decode("cp1252")
            for group in ("orvane.test.a", "orvane.test.b"):
                self.assertIn("@1:X-Orvane-To:" + group, rules)

            # The next poll files the articles into the new folders.
            result = host.poll(MAILBOX)
            self.assertIn(" ok ", result)
            for group in ("orvane.test.a", "orvane.test.b"):
                msgs = os.listdir(host.path(MAILBOX, *group.split(".")))
                self.assertTrue(any(m.endswith(".msg") for m in msgs), (group, msgs))

            # Unsubscribing asks 65292 and removes the key. The answer is
            # queued before the book opens: a box shown inside a click is
            # answered from the queue as it stands.
            host.send("answer yes")
            self.open_book(host)
            wait_dump(host, lambda lines: items(lines, LV_SUBSCRIBE) == [
                "orvane.test.a", "orvane.test.b"] and "Selectionner" in status_text(lines))
            ui(host, "select %d orvane.test.a" % LV_SUBSCRIBE)
            ui(host, "click %d" % BTN_UNSUBSCRIBE)
            self.assertEqual(items(dump(host), LV_SUBSCRIBE), ["orvane.test.b"])
            host.send("ui click %d" % BTN_APPLY)
            box = host.expect("msgbox ", timeout=30)
            self.assertIn("d\u00e9sabonner du groupe de", box)
            self.assertIn("answer=yes", box)
            host.expect("command FilteringMgr", timeout=60)
            state = host.state()
            self.assertNotIn("orvane.test.a", state)
            self.assertIn("orvane.test.b", state)


if __name__ == "__main__":
    unittest.main()
