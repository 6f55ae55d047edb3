"""The converters driven as a sysop's script drives them: keys and directory on standard input."""

import os
import re
import struct
import subprocess
import unittest

from harness import ScratchDir, Terminal, program, run_plain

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
    out = []
    for at in range(0, len(data), 452):
        rec = data[at:at + 452]
        text = lambda off: rec[off + 1:off + 1 + rec[off]].decode("cp437")
        out.append((struct.unpack("<h", rec[:2])[0], text(2), text(95), text(416)))
    return out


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
                    self.assertEqual(sorted(os.listdir(self.dir.path)), ["quillard.bbs"])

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
