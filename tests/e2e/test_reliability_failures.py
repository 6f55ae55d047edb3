"""Failing writes and damaged files: a file size limit (ulimit -f), a read-only data directory
and a missing one, for the door and the tool; listings with partial records and length bytes
past their fields, a three-byte colour file, a short EXITINFO.BBS, drop files with missing and
overlong lines. Each ends in a clear outcome (the run-time error report and its status, the
door's ".LOG" line, or a normal run) and leaves the listing unchanged or valid, never a crash."""

import os
import sys
import unittest

from harness import ScratchDir, Terminal, dorinfo, program, run_plain
from reliability import decode, encode, listing_problems, read_listing, sanitizer_report

# Starts a program with a file size limit in bytes (-1: none) and, for root, without the
# capabilities that let it write where the permission bits say no.
LAUNCH = r"""
import ctypes, os, resource, sys
limit, unprivileged = int(sys.argv[1]), sys.argv[2] == "1"
if limit >= 0:
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
if unprivileged and os.geteuid() == 0:
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
        if libc.prctl(24, capability, 0, 0, 0) != 0:  # PR_CAPBSET_DROP
            sys.exit(111)
os.execv(sys.argv[3], sys.argv[3:])
"""


def launched(argv, limit=-1, unprivileged=False):
    return [sys.executable, "-c", LAUNCH, str(limit), "1" if unprivileged else "0"] + argv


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
        # The browser's first search result cannot be written.
        self.assertEqual(status, 5)
        self.assertLogged(scratch, 5, "DOS ERROR : File access denied")
        for args in (("RENUMBER",), ("IMPORT", "quillard", "QUILLARD.BBS", "/P=Tool")):
            with self.subTest(args=args):
                status, out, err = scratch.tool(*args, unprivileged=True)
                self.assertEqual(status, 5, err)
                self.assertRegex(err.decode("cp437"), r"^Runtime error 5 at ")
                self.assertIsNone(sanitizer_report(out + err))
        self.assertEqual(read_listing(scratch.dir.path), listing)

    def test_missing_data_directory(self):
        scratch = self.scratch()
        missing = scratch.dir.file("gone") + "/"
        # A missing listing is an empty one: the door offers the first listing, and the empty
        # listing it then creates cannot be made.
        door = scratch.door(data_dir=missing)
        self.addCleanup(door.close)
        door.wait_for("Would you like to create a FIRST LISTING?", timeout=30)
        door.send("y")
        self.assertEqual(door.wait_exit(timeout=30), 3)
        self.assertLogged(scratch, 3, "DOS ERROR : Path not found")
        # The tool: RENUMBER finds no listing to renumber and says so; IMPORT cannot take the
        # listing's lock in a directory that is not there.
        status, out, err = scratch.tool("RENUMBER", data_dir=missing)
        self.assertEqual(status, 0, err)
        self.assertIn(b"QUILLARD.BBS was not found", out)
        scratch.dir.write("source.bbs", sample_listing(2))
        status, out, err = scratch.tool("IMPORT", "quillard", "source.bbs", "/P=Tool",
                                        data_dir=missing)
        self.assertEqual(status, 3, err)
        self.assertRegex(err.decode("cp437"), r"^Runtime error 3 at ")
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
        cases = [("empty", b""),
                 ("three lines", b"QUILL POINT BBS\r\nSam\r\nSysop\r\n"),
                 ("no line ends", b"QUILL POINT BBS"),
                 ("overlong lines", b"\r\n".join([b"X" * 2000] * 3 + [b"COM0" + b"9" * 3000]
                                                  + [b"Y" * 5000] * 9)),
                 ("NUL and 8-bit bytes", b"\0\xff\x80BBS\r\n\0\r\n\xe9\r\nCOM0\r\n\0\r\n0\r\n"
                                          b"\xc3\xa9\r\n\x1b[2J\r\n\r\n1\r\n\xff\xff\r\n-1\r\n")]
        for name, drop in cases:
            with self.subTest(name):
                scratch = Scratch(listing=sample_listing(2), drop=drop)
                self.addCleanup(scratch.cleanup)
                status, door = self.run_door(scratch)
                # The door takes what it can read and runs; no time left is an end of its own.
                self.assertIn(status, (0, 2), door.raw[-300:])
                self.assertEqual(read_listing(scratch.dir.path), sample_listing(2))


if __name__ == "__main__":
    unittest.main()
