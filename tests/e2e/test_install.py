"""cmake --install into a scratch prefix, then the installed programs run from there against a copy
of the installed sample data, the installed telnet service finding the installed door by itself,
and every installed manual page opened with man -l."""

import glob
import os
import re
import shutil
import socket
import subprocess
import tempfile
import unittest

from harness import BUILD_DIR, SOURCE_DIR, Terminal, run_plain

ENTRY_SIZE = 452
PROGRAMS = ["quillard", "quillkit", "upgrade2", "upgrade1"]


def setUpModule():
    global PREFIX, WORK
    WORK = tempfile.mkdtemp(prefix="quill-install-")
    PREFIX = os.path.join(WORK, "prefix")
    done = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", PREFIX],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("cmake --install failed:\n" + done.stdout + done.stderr)


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def installed(*parts):
    return os.path.join(PREFIX, *parts)


class InstalledTestCase(unittest.TestCase):
    def data_copy(self):
        """A fresh data directory copied from the installed sample, with a logs directory."""
        path = tempfile.mkdtemp(prefix="data-", dir=WORK)
        shutil.copytree(installed("share", "quillard", "sample"), path, dirs_exist_ok=True)
        os.mkdir(os.path.join(path, "logs"))
        return path


class LayoutTest(InstalledTestCase):
    def test_programs_pages_guide_and_sample_in_their_places(self):
        for name in PROGRAMS:
            self.assertTrue(os.access(installed("bin", name), os.X_OK), name)
            self.assertTrue(os.path.isfile(installed("share", "man", "man1", name + ".1")), name)
        self.assertTrue(os.access(installed("share", "quillard", "serve-telnet"), os.X_OK))
        self.assertTrue(os.path.isfile(installed("share", "doc", "quillard", "sysop-guide.md")))
        self.assertTrue(os.path.isfile(installed("share", "doc", "quillard", "copyright")))
        # The pages name the places of this prefix, where the files are.
        with open(installed("share", "man", "man1", "quillard.1"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("\n.BR %s ;\n" % installed("share", "doc", "quillard"), page)
        self.assertIn("\n.B %s\n" % installed("share", "quillard"), page)
        self.assertTrue(os.path.isfile(installed("share", "quillard", "serve-telnet")))
        sample = sorted(os.listdir(installed("share", "quillard", "sample")))
        for name in ["QUILLARD.BBS", "QUILLARD.XFR", "BBS_LOGO.RIP", "QUILLAR1.RIP", "QUILLAR2.RIP",
                     "BBSEARCH.RIP"] + ["BBSHELP%d.%s" % (n, ext) for n in (1, 2, 3)
                                        for ext in ("ANS", "ASC", "RIP")]:
            self.assertIn(name, sample)
        # The generators stay in the source tree.
        self.assertFalse([n for n in sample if n.endswith((".py", ".txt"))], sample)
        with open(installed("share", "quillard", "sample", "QUILLARD.BBS"), "rb") as f:
            with open(os.path.join(SOURCE_DIR, "sample", "QUILLARD.BBS"), "rb") as g:
                self.assertEqual(f.read(), g.read())


class InstalledProgramsTest(InstalledTestCase):
    def test_tool_writes_listings_from_the_installed_sample(self):
        data = self.data_copy()
        env = {"QUILLARD": data}
        status, out, err = run_plain([installed("bin", "quillkit"), "RENUMBER"], env=env, cwd=data)
        self.assertEqual((status, err), (0, b""))
        self.assertIn(b">>>> DONE! <<<<", out)
        status, out, err = run_plain([installed("bin", "quillkit"), "LISTING", "all.txt"], env=env, cwd=data)
        self.assertEqual((status, err), (0, b""))
        with open(os.path.join(data, "all.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
        entries = os.path.getsize(os.path.join(data, "QUILLARD.BBS")) // ENTRY_SIZE
        self.assertEqual(entries, 45)
        self.assertEqual(len(lines), 3 + 11 * entries + 1)  # the file ends with CR LF
        self.assertEqual(lines[3], b"BBS Name  : Amber Lantern                  Number    : (555)010-1186")
        # Without QUILLARD the tool says so, on standard error too, and does nothing.
        status, out, err = run_plain([installed("bin", "quillkit"), "LISTING", "x.txt"], env={}, cwd=data)
        self.assertEqual(status, 1)
        self.assertIn(b"QUILLARD environment variable not found!!", out)
        self.assertEqual(err, b"QUILLARD environment variable not found!!\n")
        self.assertFalse(os.path.exists(os.path.join(data, "x.txt")))

    def test_door_runs_locally_on_the_installed_sample(self):
        data = self.data_copy()
        logs = os.path.join(data, "logs")
        door = Terminal([installed("bin", "quillard"), "/S=100", "/N=3", "/L=" + data + "/BBSLIST"],
                        env={"QUILLARD": data, "DOORKIT_LOGDIR": logs}, cwd=data)
        self.addCleanup(door.close)
        door.wait_for("Enter Choice:", timeout=30)
        self.assertTrue(door.row(5).startswith("[   1] Amber Lantern"), door.row(5))
        self.assertIn("[N]uke", "\n".join(door.rows()))  # the sample's drop file is the sysop's
        door.send("m")
        door.wait_for("[  30]", timeout=20)
        door.send("q")
        door.wait_for("Returning to QUILL POINT BBS", timeout=20)
        self.assertEqual(door.wait_exit(20), 0)
        self.assertEqual(os.listdir(logs), [])

        usage = Terminal([installed("bin", "quillard"), "/?"], env={}, cwd=WORK)
        self.addCleanup(usage.close)
        self.assertEqual(usage.wait_exit(20), 0)
        self.assertIn("Command Line Parameters", "\n".join(usage.rows()))

    def test_converters_from_the_prefix(self):
        data = self.data_copy()
        with open(os.path.join(data, "QUILLARD.BBS"), "rb") as f:
            current = f.read()
        old = os.path.join(WORK, "old-listing")
        os.makedirs(old, exist_ok=True)
        # A version 2.0 listing is the current one without the entry numbers.
        with open(os.path.join(old, "QUILLARD.BBS"), "wb") as f:
            f.write(b"".join(current[k + 2:k + ENTRY_SIZE] for k in range(0, len(current), ENTRY_SIZE)))
        status, out, err = run_plain([installed("bin", "upgrade2")], stdin=b"y" + old.encode() + b"\n")
        self.assertEqual((status, err), (0, b""), out)
        self.assertIn(b"New QUILLARD.BBS created in: " + old.encode() + b"/", out)
        with open(os.path.join(old, "QUILLARD.BBS"), "rb") as f:
            self.assertEqual(f.read(), current)
        self.assertEqual(sorted(n.lower() for n in os.listdir(old)),
                         ["quillard.bbs", "quillard.lck", "quillard.old"])

        status, out, err = run_plain([installed("bin", "upgrade1")], stdin=b"n")
        self.assertEqual((status, err), (0, b""))
        self.assertIn(b"QUILLARD.BBS not changed!!", out)

    def test_installed_telnet_service_finds_the_installed_door(self):
        data = self.data_copy()
        service = subprocess.Popen(
            [installed("share", "quillard", "serve-telnet"), "--port", "0", "--data", data,
             "--state", os.path.join(WORK, "telnet-state"), "--caller", "Alice Archer"],
            env={}, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: (service.terminate(), service.wait(10), service.stdout.close()))
        line = service.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+); door (\S+);", line)
        self.assertIsNotNone(match, line)
        self.assertEqual(match.group(2), os.path.realpath(installed("bin", "quillard")))
        caller = Terminal(["telnet", "127.0.0.1", match.group(1)])
        self.addCleanup(caller.close)
        caller.wait_for("You call as Alice Archer. Press Enter to start:", timeout=30)
        caller.send("\r")
        caller.wait_for("Enter Choice:", timeout=30)
        caller.send("q")
        caller.wait_for("Returning to LOOPBACK BBS", timeout=20)
        caller.wait_exit(20)


class ManualPagesTest(unittest.TestCase):
    def man(self, name):
        """The rendered page as plain text; man's and groff's warnings fail the test."""
        env = {"PATH": "/usr/bin:/bin", "LANG": "C", "MANWIDTH": "80", "MANPAGER": "cat"}
        done = subprocess.run(["man", "--warnings", "-l", installed("share", "man", "man1", name + ".1")],
                              capture_output=True, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"", name)
        # Bold and underline come as overstrikes when the output is no terminal.
        return re.sub(r".\x08", "", done.stdout.decode("utf-8", "replace"))

    def test_every_page_opens_with_its_sections(self):
        for name in PROGRAMS:
            with self.subTest(page=name):
                text = self.man(name)
                self.assertRegex(text, r"NAME\n\s+%s +- " % name)
                for section in ("SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
                    self.assertRegex(text, r"(?m)^%s$" % section, name)

    def test_pages_name_every_setting_and_command_word(self):
        # Read from the sources, so a setting or command added later without its line here fails.
        kit = ""
        for root, _, files in os.walk(os.path.join(SOURCE_DIR, "platform", "doorkit")):
            for file in files:
                if file.endswith(".cpp"):
                    with open(os.path.join(root, file)) as f:
                        kit += f.read()
        settings = sorted(set(re.findall(r'"(DOORKIT_[A-Z]+)"', kit)))
        self.assertGreaterEqual(len(settings), 7, settings)
        door = self.man("quillard")
        for setting in settings + ["QUILLARD", "QUILLARD_LOCKWAIT", "QUILLARD_NOFSYNC"]:
            self.assertRegex(door, r"(?m)^ +%s$" % setting)
        for option in ("/S=level", "/N=node", "/L=base", "/R+, /R-", "/?"):
            self.assertRegex(door, r"(?m)^ +%s" % re.escape(option))
        for code in ("0", "1", "2", "3", "4", "7", "8", "9", "255"):
            self.assertRegex(door, r"(?m)^ +%s +\S" % code)
        words = []
        for file in glob.glob(os.path.join(SOURCE_DIR, "tools", "*.cpp")):
            with open(file) as f:
                words += re.findall(r'const ToolCommand k\w+\{"([A-Z]+)", ', f.read())
        self.assertGreaterEqual(len(words), 9, words)
        tool = self.man("quillkit")
        for word in words:
            self.assertRegex(tool, r"(?m)^ +%s\b" % word)


if __name__ == "__main__":
    unittest.main()
