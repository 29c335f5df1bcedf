"""The user's road with the Windows release package, under Wine: unpack the
zip into a fresh folder, install with Kestrin.exe into the data folder of a
host that is running (Kestrin asks to end it), start velmo-standin.exe
without --plugin so that it loads the installed plug-in from its data
folder's PlugIns as the mail client does, poll a news account through the
gateway, and uninstall with Kestrin.exe /u: no file of the plug-in and no
uninstall entry stays. A package that lacks a file its description lists
installs nothing.

Run by run-wine-tests.sh in its Wine prefix, with tests/e2e on PYTHONPATH:
    ORVANE_PACKAGE_ZIP=<zip> ORVANE_E2E_TARGET=wine ORVANE_WIN_BIN_DIR=<bin>
    ORVANE_INN_PORT=<port> python3 -m unittest -v test_package_road
It reuses the e2e harness (the stand-in host process, INN, the news-mailbox
fixture of test_standin_poll) and the harness's Kestrin driver
(kestrin_driver.exe), which plays the running host and the user at the
wizard.
"""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import harness
import test_standin_poll
from common.ini import write_ini

INN = None
ZIP = os.environ.get("ORVANE_PACKAGE_ZIP", "")
DRIVER = os.path.join(harness.BIN_DIR, "kestrin_driver.exe")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PACKAGE_MEMBERS = {"Kestrin.exe", "Orvane.dll", "Orvane.inf", "Readme.txt", "ReadmeJPN.txt"}
# What an install for an English-speaking user puts into PlugIns.
INSTALLED = {"Orvane.dll", "Orvane.inf", "Readme.txt"}


def setUpModule():
    global INN
    INN = harness.require_inn()
    for path in (ZIP, DRIVER):
        if not os.path.isfile(path):
            raise RuntimeError("missing: %r (set ORVANE_PACKAGE_ZIP, ORVANE_WIN_BIN_DIR)" % path)


def wine_reg(*args):
    result = subprocess.run(["wine", "reg"] + list(args), capture_output=True,
                            timeout=harness.HOST_TIMEOUT)
    return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r", "")


def drive_kestrin(mode, kestrin, *arguments):
    """kestrin_driver.exe MODE - KESTRIN ARGUMENTS...: its output lines and
    exit status."""
    result = subprocess.run(
        ["wine", DRIVER, mode, "-", harness.host_path(kestrin)] + list(arguments),
        capture_output=True, timeout=4 * harness.HOST_TIMEOUT)
    output = result.stdout.decode("utf-8", "replace").replace("\r", "")
    print(output, flush=True)
    return output.splitlines(), result.returncode


class InstalledHost(harness.Host):
    """The stand-in host with the plug-in Kestrin installed in its data
    folder: started without --plugin, with the news account and settings of
    the e2e harness written into that PlugIns folder."""

    def __init__(self, inn_port):
        super().__init__(inn_port, expire=0)
        # The harness's private copy of the plug-in is not used here.
        shutil.rmtree(self.plugins)
        self.plugins = os.path.join(self.data, "PlugIns")

    def configure(self):
        """What the user sets up after installing: the gateway's port in the
        plug-in's settings, the subscribed groups, the news mailbox."""
        write_ini(os.path.join(self.plugins, "Orvane.ini"), {"News": [
            ("POP3", self.pop3_port), ("Online", 0), ("Expire", 0), ("Version", 20000)]})
        self.write_state(test_standin_poll.READ_MARKS)
        self.write("news.mb/Mailbox.ini", "[General]\r\nCurrProfile=2\r\n")
        self.write("news.mb/PRF00002.ini", (
            "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=%d\r\n"
            "UserID=%s\r\nPOP3Password=x\r\n") % (self.pop3_port, harness.pop3_user(self.inn_port)))
        self.write("news.mb/IFilter.def", test_standin_poll.FILTER_RULES)

    def start(self):
        harness.StandinProcess.start(
            self, harness.host_command() + ["--data", harness.host_path(self.data)],
            stderr_path=os.path.join(self.root, "stderr.txt"))
        try:
            self.expect("ready", timeout=harness.HOST_TIMEOUT)
            self._wait_listening()
        except BaseException:
            self.end_process()
            raise


class PackageRoad(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="orvane-package-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def unpack(self):
        """The zip unpacked into a fresh folder."""
        folder = os.path.join(self.root, "download")
        os.makedirs(folder)
        with zipfile.ZipFile(ZIP) as archive:
            self.assertEqual(set(archive.namelist()), PACKAGE_MEMBERS)
            archive.extractall(folder)
        return folder

    def make_host_program(self, data):
        """A host program folder (V2.exe: the driver, a stand-in host) found
        through the host's uninstall entry, and the data folder setting."""
        program = os.path.join(self.root, "V2")
        os.makedirs(program)
        shutil.copy(DRIVER, os.path.join(program, "V2.exe"))
        wine_reg("add", UNINSTALL_KEY + r"\V2", "/v", "UninstallString",
                 "/d", '"%s\\uninstall.exe"' % harness.host_path(program), "/f")
        wine_reg("add", r"HKCU\Software\Norvale\V2\Settings", "/v", "DataDir",
                 "/d", harness.host_path(data) + "\\", "/f")
        return program

    def test_install_poll_and_uninstall(self):
        download = self.unpack()
        host = InstalledHost(INN)
        self.addCleanup(host.remove_folder)
        program = self.make_host_program(host.data)

        # Install into the data folder while a host runs: Kestrin asks to
        # end it, ends it, copies, registers the uninstall entry.
        lines, status = drive_kestrin("data-host", os.path.join(download, "Kestrin.exe"),
                                      harness.host_path(os.path.join(download, "Orvane.inf")))
        self.assertEqual(status, 0)
        self.assertIn("box: Velmo is running. Are you sure to terminate Velmo?", lines)
        self.assertIn("host: ended", lines)
        self.assertIn("result: Finished installation.", lines)
        self.assertEqual(set(os.listdir(host.plugins)), INSTALLED)
        self.assertTrue(os.path.isfile(os.path.join(program, "Kestrin.exe")))
        code, entry = wine_reg("query", UNINSTALL_KEY + r"\Orvane")
        self.assertEqual(code, 0)
        self.assertRegex(entry, r"DisplayName\s+REG_SZ\s+Orvane\n")
        self.assertIn('"%s\\Kestrin.exe" /u "%s\\Orvane.inf"' % (
            harness.host_path(program), harness.host_path(host.plugins)), entry)

        # The host started the user's way loads the installed plug-in and
        # reads news through its gateway.
        host.configure()
        try:
            host.start()
            host.send("plugininfo")
            self.assertTrue(host.expect("plugininfo ").startswith("plugininfo product=Orvane "))
            self.assertEqual(host.poll("news.mb").replace("\\\\", "/"),
                             "poll news.mb/ ok listed=4 skipped=0 received=4 filed=4")
            host.stop()
        except BaseException:
            print("host output:\n" + host._said(), flush=True)
            host.end_process()
            raise
        for name in ("Orvane.ini", os.path.basename(host.state_path)):
            self.assertTrue(os.path.isfile(os.path.join(host.plugins, name)), name)

        # Uninstalling through the installed copy of Kestrin leaves nothing
        # of the plug-in; the user's mailboxes stay.
        lines, status = drive_kestrin("uninstall", os.path.join(program, "Kestrin.exe"), "/u",
                                      harness.host_path(os.path.join(host.plugins, "Orvane.inf")))
        self.assertEqual(status, 0)
        self.assertIn("box: Are you sure you want to uninstall Orvane?", lines)
        self.assertIn("box: Finished uninstallation.", lines)
        left = os.listdir(host.plugins) if os.path.isdir(host.plugins) else []
        self.assertEqual(left, [])
        self.assertNotEqual(wine_reg("query", UNINSTALL_KEY + r"\Orvane")[0], 0)
        self.assertTrue(os.path.isdir(host.path("news.mb")))

    def test_package_missing_a_listed_file_installs_nothing(self):
        download = self.unpack()
        # The read-me is copied after the library: a copy that stopped at
        # the missing file would leave the library behind.
        os.remove(os.path.join(download, "Readme.txt"))
        data = os.path.join(self.root, "data")
        os.makedirs(data)
        program = self.make_host_program(data)
        wine_reg("delete", UNINSTALL_KEY + r"\Orvane", "/f")

        lines, status = drive_kestrin("data", os.path.join(download, "Kestrin.exe"),
                                      harness.host_path(os.path.join(download, "Orvane.inf")))
        self.assertEqual(status, 0)
        box = lines.index("box: Failed to copy files.")
        self.assertIn(harness.host_path(os.path.join(download, "Readme.txt")), lines[box + 1])
        self.assertIn("result: Failed installation.", lines)
        self.assertIn("options: readme disabled, run host disabled", lines)
        self.assertFalse(os.path.exists(os.path.join(data, "PlugIns")))
        self.assertFalse(os.path.exists(os.path.join(program, "Kestrin.exe")))
        self.assertNotEqual(wine_reg("query", UNINSTALL_KEY + r"\Orvane")[0], 0)


if __name__ == "__main__":
    unittest.main()
