"""The converters driven as a sysop's script drives them: keys and directory on standard input."""

import os
import re
import struct
import subprocess
import threading
import unittest

import records
from harness import ScratchDir, Terminal, dorinfo, program, run_plain
from tool_support import ListingLock

TITLES = {
    "upgrade2": "       QUILLARD : QUILLARD.BBS upgrade program, version 2.0 to 3.3",
    "upgrade1": "       QUILLARD : QUILLARD.BBS upgrade program, version 1.X to 3.3",
}
QUESTIONS = {
    "upgrade2": "Update your old (version 2.0) QUILLARD.BBS file? (y/n): ",
    "upgrade1": "Update your old (version 1.0, 1.1) QUILLARD.BBS file? (y/n): ",
}
PHONE = {"upgrade2": 13, "upgrade1": 12}


def old_record(converter, n):
    """An old record whose fields say which record and field they are."""
    capacities = [30, 30, 30, PHONE[converter], 20, 20, 20, 60, 60, 60, 60, 35]
    out = b""
    for field, capacity in enumerate(capacities):
        text = ("r%d f%d" % (n, field)).encode()[:capacity]
        out += bytes([len(text)]) + text + b"\0" * (capacity - len(text))
    return out


def entries(data):
    """(number, name, phone, poster) of each 452-byte record."""
    return [(e["number"], e["name"], e["phone"], e["poster"]) for e in records.decode(data)]


class ConverterTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def test_converts_n_records_with_every_field_in_place(self):
        for converter in ("upgrade2", "upgrade1"):
            with self.subTest(converter=converter):
                self.dir.cleanup()
                self.dir = ScratchDir()
                self.dir.write("QUILLARD.BBS", b"".join(old_record(converter, n) for n in range(1, 6)))
                status, out, err = run_plain([program(converter)], b"y" + self.dir.path.encode() + b"\n")
                self.assertEqual(status, 0, err)
                text = out.decode("cp437")
                lines = text.splitlines()
                self.assertEqual(lines[0], TITLES[converter])
                self.assertIn(QUESTIONS[converter], text)
                self.assertIn("Enter location of QUILLARD.BBS: ", text)
                self.assertIn("Your old QUILLARD.BBS has been renamed QUILLARD.OLD", lines)
                self.assertIn("New QUILLARD.BBS created in: " + self.dir.path + "/", lines)
                self.assertNotIn("\x1b", text)
                got = entries(self.dir.read("QUILLARD.BBS"))
                self.assertEqual([e[0] for e in got], [1, 2, 3, 4, 5])
                self.assertEqual(got[2], (3, "r3 f0", "r3 f3", "r3 f11"))
                self.assertEqual(len(self.dir.read("quillard.old")), 5 * (450 if converter == "upgrade2" else 449))

    def test_a_long_directory_stays_on_its_lines(self):
        deep = os.path.join(self.dir.path, "a-directory-name-long-enough-to-pass", "eighty-columns")
        os.makedirs(deep)
        with open(os.path.join(deep, "quillard.bbs"), "wb") as f:
            f.write(old_record("upgrade2", 1))
        status, out, err = run_plain([program("upgrade2")], b"y" + deep.encode() + b"\n")
        self.assertEqual(status, 0, err)
        lines = out.decode("cp437").splitlines()
        self.assertIn("Enter location of QUILLARD.BBS: " + deep, lines)
        self.assertIn("New QUILLARD.BBS created in: " + deep + "/", lines)

    def test_any_answer_but_y_changes_nothing(self):
        self.dir.write("quillard.bbs", old_record("upgrade2", 1))
        for answer in (b"n", b"\n", b"x", b""):
            status, out, _ = run_plain([program("upgrade2")], answer)
            self.assertEqual(status, 0)
            self.assertIn("QUILLARD.BBS not changed!!", out.decode())
        self.assertEqual(self.dir.read("quillard.bbs"), old_record("upgrade2", 1))

    def test_the_run_time_error_report_starts_on_a_line_of_its_own(self):
        # Screen and report in one stream, as a sysop's terminal or a log file gets them; the
        # location typed without a line end leaves the echo without one.
        done = subprocess.run([program("upgrade2")], input=b"y" + self.dir.path.encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        self.assertEqual(done.returncode, 2)
        lines = done.stdout.decode().splitlines()
        self.assertIn("Enter location of QUILLARD.BBS: " + self.dir.path, lines)
        self.assertTrue(any(re.match(r"^Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\.$", line)
                            for line in lines), lines)

    def test_failures_report_a_run_time_error_and_lose_nothing(self):
        status, out, err = run_plain([program("upgrade1")], b"Y" + self.dir.path.encode() + b"\n")
        self.assertEqual(status, 2)
        self.assertRegex(err.decode(), r"Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\.")
        self.assertFalse(self.dir.exists("quillard.tmp"))

        self.dir.write("quillard.bbs", old_record("upgrade2", 1))
        self.dir.write("QUILLARD.OLD", b"kept")
        status, _, err = run_plain([program("upgrade2")], b"y" + self.dir.path.encode() + b"/\n")
        self.assertEqual(status, 5)
        self.assertEqual(self.dir.read("QUILLARD.OLD"), b"kept")
        self.assertEqual(self.dir.read("quillard.bbs"), old_record("upgrade2", 1))

    def test_empty_or_current_listing_is_refused_without_leftovers(self):
        # A listing converted before (or written by the door): 452-byte records numbered 1 to n.
        current = b"".join(struct.pack("<h", n) + old_record("upgrade2", n) for n in (1, 2, 3))
        for converter in ("upgrade2", "upgrade1"):
            for data, why in ((b"", "Your old QUILLARD.BBS holds no entries: there is nothing "
                                    "to convert."),
                              (current, "QUILLARD.BBS is already a 3.3 listing: 452-byte records "
                                        "numbered 1 to 3.")):
                with self.subTest(converter=converter, size=len(data)):
                    self.dir.write("quillard.bbs", data)
                    status, out, err = run_plain([program(converter)],
                                                 b"y" + self.dir.path.encode() + b"\n")
                    self.assertEqual(status, 1)
                    lines = out.decode().splitlines()
                    self.assertEqual(lines[-2:], [why, "QUILLARD.BBS not changed!!"])
                    self.assertEqual(err.decode(), why + "\n")
                    self.assertEqual(self.dir.read("quillard.bbs"), data)
                    # The lock file stays, as every program that changes the listing leaves it.
                    self.assertEqual(sorted(os.listdir(self.dir.path)),
                                     ["QUILLARD.LCK", "quillard.bbs"])

    def test_a_second_run_on_its_own_output_refuses(self):
        old = b"".join(old_record("upgrade2", n) for n in range(1, 4))
        self.dir.write("quillard.bbs", old)
        status, _, err = run_plain([program("upgrade2")], b"y" + self.dir.path.encode() + b"\n")
        self.assertEqual(status, 0, err)
        converted = self.dir.read("quillard.bbs")
        for converter in ("upgrade2", "upgrade1"):
            status, out, err = run_plain([program(converter)], b"y" + self.dir.path.encode() + b"\n")
            self.assertEqual(status, 1)
            self.assertEqual(err.decode(), "QUILLARD.BBS is already a 3.3 listing: 452-byte "
                                           "records numbered 1 to 3.\n")
            self.assertEqual(self.dir.read("quillard.bbs"), converted)
            self.assertEqual(self.dir.read("quillard.old"), old)

    def test_the_listing_lock_held_by_a_door_is_waited_for_then_a_refusal(self):
        old = old_record("upgrade2", 1)
        self.dir.write("quillard.bbs", old)
        with ListingLock(self.dir.path):
            status, out, err = run_plain([program("upgrade2")], b"y" + self.dir.path.encode() + b"\n",
                                         env={"QUILLARD_LOCKWAIT": "0.3"})
        self.assertEqual(status, 1)
        self.assertEqual(err.decode(), "QUILLARD.BBS is locked by another program (a door saving "
                                       "an entry); try again.\n")
        self.assertEqual(self.dir.read("quillard.bbs"), old)
        self.assertFalse(self.dir.exists("quillard.old"))
        self.assertFalse(self.dir.exists("quillard.tmp"))

    def test_damaged_records_are_converted_counted_and_kept_in_quillard_old(self):
        damaged = bytearray(old_record("upgrade1", 2))
        damaged[31] = 250  # the sysop's length byte
        old = old_record("upgrade1", 1) + bytes(damaged) + old_record("upgrade1", 3) + b"x" * 56
        self.dir.write("quillard.bbs", old)
        status, out, err = run_plain([program("upgrade1")], b"y" + self.dir.path.encode() + b"\n")
        self.assertEqual(status, 0, err)
        lines = out.decode().splitlines()
        self.assertEqual(lines[-2:], [
            "1 of the 3 old records had length bytes beyond their fields: their texts were cut "
            "to fit.",
            "A partial record of 56 bytes at the end of the old file was left out; QUILLARD.OLD "
            "keeps it."])
        self.assertEqual(self.dir.read("quillard.old"), old)
        self.assertEqual([e[0] for e in entries(self.dir.read("quillard.bbs"))], [1, 2, 3])

    def test_a_reader_never_sees_the_listing_missing_or_half_written(self):
        # Large enough that writing the new listing takes a while; read back as a door reads it.
        old = b"".join(old_record("upgrade2", n) for n in range(1, 2001))
        new_size = 2000 * 452
        listing = self.dir.file("quillard.bbs")
        seen, stop = [], threading.Event()

        def watch():
            while not stop.is_set():
                try:
                    fd = os.open(listing, os.O_RDONLY)
                except FileNotFoundError:
                    seen.append("missing")
                    continue
                seen.append(os.fstat(fd).st_size)
                os.close(fd)

        doors = []

        def start_doors():
            # Doors starting on the directory meanwhile: with no listing there a door offers to
            # create a first one. Without a caller's keys each ends at its first wait.
            env = {"QUILLARD": self.dir.path + "/", "DOORKIT_LOGDIR": self.dir.path + "/",
                   "DOORKIT_DROPFILE": self.dir.file("DORINFO1.DEF")}
            while not stop.is_set():
                done = subprocess.run([program("quillard"), "/S=0"], stdin=subprocess.DEVNULL,
                                      capture_output=True, env=env, cwd=self.dir.path, timeout=60)
                doors.append(done.stdout)

        self.dir.write("DORINFO1.DEF", dorinfo())
        self.dir.write("quillard.bbs", old)
        threads = [threading.Thread(target=watch)]
        threads += [threading.Thread(target=start_doors) for _ in range(3)]
        for thread in threads:
            thread.start()
        try:
            for _ in range(20):
                # Put back whole, so that the watcher sees the converter's steps alone.
                self.dir.write("old.new", old)
                os.replace(self.dir.file("old.new"), listing)
                status, _, err = run_plain([program("upgrade2")],
                                           b"y" + self.dir.path.encode() + b"\n")
                self.assertEqual(status, 0, err)
                self.assertEqual(len(self.dir.read("quillard.bbs")), new_size)
                os.unlink(self.dir.file("quillard.old"))
        finally:
            stop.set()
            for thread in threads:
                thread.join()
        self.assertEqual(set(seen) - {len(old), new_size}, set())
        self.assertTrue(doors)
        self.assertEqual([out for out in doors if b"FIRST LISTING" in out], [])

    def test_on_a_terminal_the_key_is_not_echoed(self):
        self.dir.write("quillard.bbs", old_record("upgrade2", 1))
        term = Terminal([program("upgrade2")])
        try:
            term.wait_for("(y/n): ")
            term.send("y")
            term.wait_for("Enter location of QUILLARD.BBS: ")
            self.assertEqual(term.row(1), TITLES["upgrade2"])
            self.assertEqual(term.row(3), QUESTIONS["upgrade2"].rstrip())
            term.send(self.dir.path + "\r")
            term.wait_for("New QUILLARD.BBS created in: ")
            self.assertEqual(term.wait_exit(), 0)
        finally:
            term.close()
        self.assertEqual(len(self.dir.read("quillard.bbs")), 452)


if __name__ == "__main__":
    unittest.main()
