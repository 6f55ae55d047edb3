"""Failing writes and damaged files: a file size limit (ulimit -f), a read-only data directory
and a missing one, for the door and the tool; listings with partial records and length bytes
past their fields, a three-byte colour file, a short EXITINFO.BBS, drop files with missing and
overlong lines. Each ends in a clear outcome (the run-time error report and its status, the
door's ".LOG" line, or a normal run) and leaves the listing unchanged or valid, never a crash."""

import os
import re
import unittest

from harness import ScratchDir, Terminal, dorinfo, launched, program, run_plain
from reliability import decode, encode, listing_problems, read_listing, sanitizer_report

def sample_listing(count):
    names = ["Entry %02d" % k for k in range(1, count + 1)]
    return b"".join(encode(n, name, poster="Alice Archer", phone="555-0100")
                    for n, name in enumerate(names, 1))


class Scratch:
    """A data directory that is the door's current directory, with its logs in "logs"."""

    def __init__(self, listing=b"", drop=None, files=None):
        self.dir = ScratchDir()
        os.mkdir(self.dir.file("logs"))
        if listing:
            self.dir.write("QUILLARD.BBS", listing)
        self.dir.write("DORINFO1.DEF", dorinfo() if drop is None else drop)
        for name, data in (files or {}).items():
            self.dir.write(name, data)

    def door(self, limit=-1, unprivileged=False, data_dir=None):
        env = {"QUILLARD": data_dir or self.dir.path + "/",
               "DOORKIT_LOGDIR": self.dir.file("logs") + "/"}
        return Terminal(launched([program("quillard"), "/S=0"], limit, unprivileged), env=env,
                        cwd=self.dir.path, ansi_bbs=True)

    def tool(self, *args, limit=-1, unprivileged=False, data_dir=None):
        env = {"QUILLARD": data_dir or self.dir.path + "/"}
        return run_plain(launched([program("quillkit")] + list(args), limit, unprivileged),
                         env=env, cwd=self.dir.path)

    def log(self):
        path = self.dir.file("logs/QUILL001.LOG")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("cp437")

    def leftovers(self):
        return sorted(n for n in os.listdir(self.dir.path)
                      if n.lower() in ("temporv.dat", "temporv2.dat", "temporv3.dat", "quillard.tmp"))

    def cleanup(self):
        os.chmod(self.dir.path, 0o755)
        self.dir.cleanup()


def add_entry(door, name="New Entry"):
    door.wait_raw(b"Enter Choice: ", timeout=60)
    door.send("a")
    door.wait_for("Enter name of BBS", timeout=30)
    for value in [name, "555", "Here", "Sam", "Sw", "2400", "24h", "Fido", "", "", ""]:
        door.send(value + "\r", pause=0.01)
    door.wait_for("[1..9] to change or [E]nd Editing :", timeout=30)
    door.send("e")
    door.wait_for("[S]ave listing, [Q]uit without Saving :", timeout=30)
    door.send("s")


class FailingWritesTest(unittest.TestCase):
    def scratch(self, **kwargs):
        scratch = Scratch(**kwargs)
        self.addCleanup(scratch.cleanup)
        return scratch

    def assertLogged(self, scratch, number, text):
        log = scratch.log()
        self.assertIn("Error : %d (" % number, log)
        self.assertIn(text, log)

    def test_file_size_limit(self):
        listing = sample_listing(40)
        # Room for the door's search result (as big as the listing), not for the new listing.
        limit = len(listing) + 100
        scratch = self.scratch(listing=listing)
        door = scratch.door(limit=limit)
        self.addCleanup(door.close)
        add_entry(door)
        self.assertEqual(door.wait_exit(timeout=30), 101)
        self.assertIsNone(sanitizer_report(door.raw))
        self.assertLogged(scratch, 101, "I/O ERROR : Disk write error")
        self.assertEqual(read_listing(scratch.dir.path), listing)
        self.assertEqual(scratch.leftovers(), [])

        # The tool: RENUMBER of a listing that needs it, and a template IMPORT.
        damaged = listing[:452] + listing  # entry 1 twice: RENUMBER must rewrite
        scratch.dir.write("QUILLARD.BBS", damaged)
        scratch.dir.write("my.templ", b"BBSNAME:01-01#30\r\n")
        scratch.dir.write("list.txt", b"".join(b"Imported %03d\r\n" % k for k in range(60)))
        for args in (("RENUMBER",), ("IMPORT", "my.templ", "list.txt", "/P=Tool")):
            with self.subTest(args=args):
                status, out, err = scratch.tool(*args, limit=len(damaged) - 1000)
                self.assertEqual(status, 101, err)
                self.assertRegex(err.decode("cp437"), r"^Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.\n")
                self.assertIn("File too large", err.decode("cp437"))
                self.assertIsNone(sanitizer_report(out + err))
                self.assertEqual(read_listing(scratch.dir.path), damaged)
                self.assertEqual(scratch.leftovers(), [])

    def test_read_only_data_directory(self):
        listing = sample_listing(5)
        scratch = self.scratch(listing=listing)
        os.chmod(scratch.dir.path, 0o555)
        door = scratch.door(unprivileged=True)
        self.addCleanup(door.close)
        status = door.wait_exit(timeout=30)
        if status == 111:
            self.skipTest("capabilities cannot be dropped here")
        # The search result could not be made there: the door ends at start-up, naming it.
        self.assertEqual(status, 5)
        self.assertLogged(scratch, 5, "DOS ERROR : File access denied")
        for args in (("RENUMBER",), ("IMPORT", "quillard", "QUILLARD.BBS", "/P=Tool")):
            with self.subTest(args=args):
                status, out, err = scratch.tool(*args, unprivileged=True)
                self.assertEqual(status, 5, err)
                self.assertRegex(err.decode("cp437"), r"^Runtime error 5 at ")
                self.assertIsNone(sanitizer_report(out + err))
        self.assertEqual(read_listing(scratch.dir.path), listing)

    def test_verify_in_a_read_only_data_directory_calls_no_one(self):
        # Its results could not be kept: it ends before the first call, not after the last.
        listing = encode(1, "Alpha Telnet", comment1="telnet://127.0.0.1:9/")
        scratch = self.scratch(listing=listing)
        os.chmod(scratch.dir.path, 0o555)
        status, out, err = scratch.tool("VERIFY", "/A", "/T=1", unprivileged=True)
        if status == 111:
            self.skipTest("capabilities cannot be dropped here")
        self.assertEqual(status, 5, err)
        self.assertIn("VERIFY keeps its results there", err.decode("cp437"))
        self.assertNotIn("Alpha Telnet", out.decode("cp437"))
        self.assertEqual(read_listing(scratch.dir.path), listing)

    def test_data_directory_missing_unreadable_or_not_set_ends_at_once(self):
        # The door ends before its first screen with the run-time error; the ".LOG" and the local
        # screen name what failed; the tool's report names the directory. Nothing is created
        # anywhere.
        scratch = self.scratch(listing=sample_listing(2))
        d = scratch.dir.path
        missing = scratch.dir.file("gone") + "/"
        cases = [("missing", {"QUILLARD": missing}, False, 3, "DOS ERROR : Path not found",
                  missing + ": No such file or directory"),
                 ("not set", {}, False, 3, "DOS ERROR : Path not found",
                  "QUILLARD is not set: it must name the data directory"),
                 ("empty", {"QUILLARD": ""}, False, 3, "DOS ERROR : Path not found",
                  "QUILLARD is not set: it must name the data directory"),
                 ("listing unreadable", {"QUILLARD": d + "/", "chmod": ("QUILLARD.BBS", 0)}, True,
                  5, "DOS ERROR : File access denied", d + "/QUILLARD.BBS: Permission denied"),
                 # Searchable but not readable: the door still finds its drop file.
                 ("directory unreadable", {"QUILLARD": d + "/", "chmod": (".", 0o311)}, True, 5,
                  "DOS ERROR : File access denied", d + "/: Permission denied"),
                 ("directory read-only", {"QUILLARD": d + "/", "chmod": (".", 0o555)}, True, 5,
                  "DOS ERROR : File access denied",
                  d + "/: Permission denied: the door makes its search result file there")]
        before = sorted(os.listdir(d))
        for what, env, unprivileged, status, text, named in cases:
            with self.subTest(what):
                env = dict(env, DOORKIT_LOGDIR=scratch.dir.file("logs") + "/")
                chmod, mode = env.pop("chmod", (None, None))
                if chmod:
                    os.chmod(scratch.dir.file(chmod), mode)
                try:
                    door = Terminal(launched([program("quillard"), "/S=0"],
                                             unprivileged=unprivileged),
                                    env=env, cwd=d, ansi_bbs=True)
                    self.addCleanup(door.close)
                    got = door.wait_exit(timeout=30)
                finally:
                    os.chmod(scratch.dir.file(chmod or "."), 0o755 if chmod in (None, ".") else 0o644)
                if got == 111:
                    self.skipTest("capabilities cannot be dropped here")
                self.assertEqual(got, status, door.raw[-400:])
                self.assertNotIn(b"FIRST LISTING", door.raw)
                # The sysop starting the door by hand sees why on the local screen.
                self.assertIn(named.encode(), door.raw)
                log = scratch.log()
                os.remove(scratch.dir.file("logs/QUILL001.LOG"))
                self.assertRegex(log, r" ! [0-9-]{8}  [0-9:]{8}   Error : %d \(" % status)
                self.assertIn(text, log)
                self.assertRegex(log, r" ! [0-9-]{8}  [0-9:]{8}   %s\r\n" % re.escape(named))
                self.assertEqual(sorted(os.listdir(d)), before)
                self.assertFalse(os.path.exists(missing))
        # The tool on a missing directory: every command that uses it stops before it starts.
        scratch.dir.write("source.bbs", sample_listing(2))
        for args in (("RENUMBER",), ("IMPORT", "quillard", "source.bbs", "/P=Tool"), ("COLORS",)):
            with self.subTest(args=args):
                status, out, err = scratch.tool(*args, data_dir=missing)
                self.assertEqual(status, 3, err)
                self.assertRegex(err.decode("cp437"),
                                 r"^Runtime error 3 at [0-9A-F]{4}:[0-9A-F]{4}\.\n%s: No such "
                                 r"file or directory\n$" % re.escape(missing))
                self.assertIsNone(sanitizer_report(out + err))
                self.assertFalse(os.path.exists(missing))


class DamagedFilesTest(unittest.TestCase):
    def run_door(self, scratch, keys=()):
        """The door to its first page (or its end), then Q; (status, raw output)."""
        door = scratch.door()
        self.addCleanup(door.close)
        try:
            door.wait_raw(b"Enter Choice: ", timeout=30)
        except AssertionError:
            pass
        if door.process.poll() is None:
            for key in keys:
                door.send(key, pause=0.3)
            door.send("q")
        status = door.wait_exit(timeout=30)
        self.assertIsNone(sanitizer_report(door.raw))
        return status, door

    def test_damaged_listings_read_whole_and_clamped_and_the_next_save_is_whole(self):
        whole = sample_listing(3)
        clamped = bytearray(whole)
        clamped[2] = 200                  # name length past its 30
        clamped[416] = 255                # poster length past its 35
        clamped[452 + 95] = 14            # phone length one past its 13
        cases = [("partial record", whole + whole[:100], 3),
                 ("length bytes past capacity", bytes(clamped), 3)]
        for name, listing, entries in cases:
            with self.subTest(name):
                scratch = Scratch(listing=listing)
                self.addCleanup(scratch.cleanup)
                status, door = self.run_door(scratch, keys=("i", "1\r", " "))
                self.assertEqual(status, 0)
                self.assertIn(b"[%d Entries]" % entries, door.raw)
                # The tool reads it as the door does; its listing and renumbering are whole.
                status, out, err = scratch.tool("LISTING", "out.txt")
                self.assertEqual((status, sanitizer_report(out + err)), (0, None), err)
                if name == "partial record":
                    # Rewritten, the partial record would be lost without a word: refused until
                    # CHECK /R has kept it aside.
                    status, out, err = scratch.tool("RENUMBER")
                    self.assertEqual((status, sanitizer_report(out + err)), (1, None), err)
                    self.assertEqual(read_listing(scratch.dir.path), listing)
                    status, out, err = scratch.tool("CHECK", "/R")
                    self.assertEqual((status, sanitizer_report(out + err)), (0, None), err)
                status, out, err = scratch.tool("RENUMBER")
                self.assertEqual((status, sanitizer_report(out + err)), (0, None), err)
                after = read_listing(scratch.dir.path)
                self.assertEqual(listing_problems(after), [])
                self.assertEqual(len(decode(after)), entries)
                self.assertTrue(all(len(e["name"]) <= 30 and len(e["poster"]) <= 35
                                    for e in decode(after)))

    def test_short_colour_file_and_exitinfo_are_run_time_error_100(self):
        for name, files in (("three-byte QUILLARD.CLR", {"QUILLARD.CLR": b"\x1f\x0f\x0d"}),
                            ("short EXITINFO.BBS", {"EXITINFO.BBS": b"\0" * 100})):
            with self.subTest(name):
                scratch = Scratch(listing=sample_listing(2), files=files)
                self.addCleanup(scratch.cleanup)
                status, _ = self.run_door(scratch)
                self.assertEqual(status, 100)
                if "CLR" not in name:
                    self.assertIn("I/O ERROR : Disk read error", scratch.log())
                self.assertEqual(read_listing(scratch.dir.path), sample_listing(2))
        scratch = Scratch(listing=sample_listing(2), files={"QUILLARD.CLR": b"\x1f\x0f\x0d"})
        self.addCleanup(scratch.cleanup)
        status, out, err = scratch.tool("SHORTLIST", "short")
        self.assertEqual(status, 100, err)
        self.assertRegex(err.decode("cp437"), r"^Runtime error 100 at ")

    def test_drop_files_with_missing_and_overlong_lines(self):
        twelve = [b"QUILL POINT BBS", b"Sam", b"Sysop", b"COM0", b"38400", b"0", b"Al", b"Bo",
                  b"Town", b"1", b"10", b"60"]
        # A line the door needs that is missing, or text where a number belongs: code 4, and
        # the .ERR line names the file and the line.
        cases = [("empty", b"", 4, "line 1 (BBS name) is missing"),
                 ("three lines", b"QUILL POINT BBS\r\nSam\r\nSysop\r\n", 4,
                  "line 4 (port) is missing"),
                 ("no line ends", b"QUILL POINT BBS", 4, "line 2 (sysop's first name) is missing"),
                 ("overlong numbers", b"\r\n".join([b"X" * 2000] * 3 + [b"COM0" + b"9" * 3000]
                                                    + [b"Y" * 5000] * 9), 4,
                  'line 11 (security level) holds "YYYYYYYYYYYYYYYYYYYY...", not a number'),
                 ("NUL and 8-bit bytes", b"\0\xff\x80BBS\r\n\0\r\n\xe9\r\nCOM0\r\n\0\r\n0\r\n"
                                          b"\xc3\xa9\r\n\x1b[2J\r\n\r\n1\r\n\xff\xff\r\n-1\r\n", 4,
                  'line 11 (security level) holds "%s", not a number' % b"\xff\xff".decode("cp437")),
                 # Overlong text lines are cut and the door runs.
                 ("overlong text", b"\r\n".join([b"X" * 2000] * 3 + [b"COM0" + b"9" * 3000]
                                                 + [b"Y" * 5000] * 6 + twelve[10:]) + b"\r\n",
                  0, None)]
        for name, drop, code, line in cases:
            with self.subTest(name):
                scratch = Scratch(listing=sample_listing(2), drop=drop)
                self.addCleanup(scratch.cleanup)
                status, door = self.run_door(scratch)
                self.assertEqual(status, code, door.raw[-300:])
                if line:
                    path = os.path.join(scratch.dir.path, "DORINFO1.DEF")
                    with open(scratch.dir.file("logs/QUILL001.ERR"), "rb") as f:
                        self.assertIn("Cannot Find Dorinfo1.Def (%s %s)" % (path, line),
                                      f.read().decode("cp437"))
                self.assertEqual(read_listing(scratch.dir.path), sample_listing(2))


if __name__ == "__main__":
    unittest.main()
