"""QUILLKIT CHECK on damaged listings, CHECK /R's repair, and the rewrites (RENUMBER, IMPORT) that
refuse a listing that is not whole records instead of dropping its tail."""

import os
import unittest

from harness import ScratchDir
from tool_support import ListingLock, decode, encode, run_kit


def listing(*names):
    return b"".join(encode(n + 1, name=name, sysop="S" + name) for n, name in enumerate(names))


def with_length(record, offset, length):
    """The record with the length byte at `offset` (of the 452 bytes) set to `length`."""
    return record[:offset] + bytes([length]) + record[offset + 1:]


WHOLE = listing("Alpha", "Beta", "Gamma")
# Sysop of record 2 (its length byte at 452 + 33) and poster of record 3 (at 904 + 416).
OVERLONG = with_length(with_length(WHOLE, 452 + 33, 200), 904 + 416, 99)
TEXT = (b"Alpha BBS          555-0100   Springfield\r\n" * 24)[:1000]


class CheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def lines(self, out):
        """The lines after the header and the title."""
        return out.decode("cp437").splitlines()[4:]

    def test_every_damaged_record_with_its_offset_and_the_status(self):
        path = self.dir.file("QUILLARD.BBS")
        cases = [
            ("whole records", WHOLE, 0,
             [path + ": 3 records, no damage found."]),
            ("a record cut short", WHOLE + WHOLE[:56], 1,
             ["Partial record at byte 1356: 56 bytes, not a whole 452-byte record",
              path + ": 3 records, 0 damaged, a partial record of 56 bytes.",
              "QUILLKIT CHECK /R repairs it."]),
            ("length bytes beyond their fields", OVERLONG, 1,
             ["Record 2 at byte 452: sysop length 200 over 30",
              "Record 3 at byte 904: poster length 99 over 35",
              path + ": 3 records, 2 damaged.",
              "QUILLKIT CHECK /R repairs it."]),
            # 1000 bytes of text: two "records" whose every length byte is a character, and 96
            # bytes over.
            ("a text file saved as the listing", TEXT, 1, None),
        ]
        for what, data, status, expected in cases:
            with self.subTest(what):
                self.dir.write("QUILLARD.BBS", data)
                got, out, err = run_kit(self.dir.path, "CHECK")
                self.assertEqual(got, status, err)
                lines = self.lines(out)
                # Damage is a failure: cron mails standard error, so every line is there too.
                self.assertEqual(err.decode("cp437").splitlines(), lines if status else [])
                if expected is not None:
                    self.assertEqual(lines, expected)
                else:
                    self.assertTrue(lines[0].startswith("Record 1 at byte 0: name length "), lines)
                    self.assertTrue(lines[1].startswith("Record 2 at byte 452: name length "),
                                    lines)
                    self.assertEqual(lines[2:], [
                        "Partial record at byte 904: 96 bytes, not a whole 452-byte record",
                        path + ": 2 records, 2 damaged, a partial record of 96 bytes.",
                        "QUILLKIT CHECK /R repairs it."])
                self.assertEqual(self.dir.read("QUILLARD.BBS"), data)

    def test_a_file_given_is_checked_instead_of_the_listing(self):
        self.dir.write("QUILLARD.BBS", WHOLE)
        self.dir.write("other.bbs", OVERLONG + b"x")
        status, out, _ = run_kit(self.dir.path, "check", "other.bbs")
        self.assertEqual(status, 1)
        self.assertEqual(self.lines(out)[-1], "other.bbs: 3 records, 2 damaged, a partial "
                                              "record of 1 bytes.")
        status, out, err = run_kit(self.dir.path, "CHECK", "missing.bbs")
        self.assertEqual(status, 2)
        self.assertEqual(err, b"!! The File: missing.bbs was not found !!\n")

    def test_repair_keeps_whole_records_clamped_and_the_tail_in_a_side_file(self):
        tail = b"T" * 56
        self.dir.write("QUILLARD.BBS", OVERLONG + tail)
        status, out, err = run_kit(self.dir.path, "CHECK", "/R")
        self.assertEqual(status, 0, err)
        side = self.dir.file("QUILLARD.CUT")
        self.assertEqual(self.lines(out)[-2:], [
            "Repaired: 3 whole records kept, their lengths clamped to their fields.",
            "The partial record's 56 bytes are kept in %s." % side])
        repaired = self.dir.read("QUILLARD.BBS")
        self.assertEqual(len(repaired), 3 * 452)
        self.assertEqual(repaired, with_length(with_length(WHOLE, 452 + 33, 30), 904 + 416, 35))
        self.assertEqual(self.dir.read("QUILLARD.CUT"), tail)
        self.assertEqual(run_kit(self.dir.path, "CHECK")[0], 0)
        self.assertFalse(self.dir.exists("temporv.dat"))

        # A second cut listing: the first side file is not overwritten, nothing changes.
        self.dir.write("QUILLARD.BBS", WHOLE + b"second")
        status, _, err = run_kit(self.dir.path, "CHECK", "/r")
        self.assertEqual(status, 1)
        self.assertIn(b"QUILLARD.CUT is there from an earlier repair", err)
        self.assertEqual(self.dir.read("QUILLARD.BBS"), WHOLE + b"second")
        self.assertEqual(self.dir.read("QUILLARD.CUT"), tail)

    def test_repair_waits_for_the_lock_and_leaves_a_sound_listing_alone(self):
        self.dir.write("QUILLARD.BBS", WHOLE + b"x")
        with ListingLock(self.dir.path):
            status, _, err = run_kit(self.dir.path, "CHECK", "/R", env={"QUILLARD_LOCKWAIT": "0.2"})
        self.assertEqual(status, 1)
        self.assertIn(b"locked by another program", err)
        self.assertEqual(self.dir.read("QUILLARD.BBS"), WHOLE + b"x")

        self.dir.write("QUILLARD.BBS", WHOLE)
        status, out, _ = run_kit(self.dir.path, "CHECK", "/R")
        self.assertEqual(status, 0)
        self.assertEqual(self.lines(out)[-1], "Nothing to repair.")
        self.assertEqual(self.dir.read("QUILLARD.BBS"), WHOLE)
        self.assertFalse(self.dir.exists("QUILLARD.CUT"))


class RewriteRefusalTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def test_renumber_and_import_refuse_a_listing_that_is_not_whole_records(self):
        self.dir.write("other.bbs", listing("Delta"))
        for data in (WHOLE + WHOLE[:56], TEXT):
            for args in (["RENUMBER"], ["IMPORT", "QUILLARD", "other.bbs", "/P=Sysop"]):
                with self.subTest(args=args, size=len(data)):
                    self.dir.write("QUILLARD.BBS", data)
                    status, out, err = run_kit(self.dir.path, *args)
                    self.assertEqual(status, 1)
                    self.assertEqual(err.decode(), (
                        "!! QUILLARD.BBS (%s, %d bytes) is not whole 452-byte records: %d whole "
                        "records and %d bytes; nothing changed. QUILLKIT CHECK shows the damage, "
                        "CHECK /R repairs it !!\n") % (self.dir.file("QUILLARD.BBS"), len(data),
                                                       len(data) // 452, len(data) % 452))
                    self.assertEqual(self.dir.read("QUILLARD.BBS"), data)
                    self.assertNotIn(b"DONE", out)
                    for name in ("temporv.dat", "temporv3.DAT"):
                        self.assertFalse(self.dir.exists(name), name)
        # A source of IMPORT QUILLARD that is not whole records would come in as garbage
        # entries: refused the same way, the listing as it was.
        self.dir.write("QUILLARD.BBS", WHOLE)
        for data in (listing("Delta") + b"cut", TEXT):
            with self.subTest(source_size=len(data)):
                self.dir.write("other.bbs", data)
                status, out, err = run_kit(self.dir.path, "IMPORT", "QUILLARD", "other.bbs",
                                           "/P=Sysop")
                self.assertEqual(status, 1, err)
                self.assertEqual(err.decode(), (
                    "ABORTING! The SOURCE File to IMPORT: [other.bbs] is not whole 452-byte "
                    "records (%d bytes)!\n") % len(data))
                self.assertEqual(self.dir.read("QUILLARD.BBS"), WHOLE)
                self.assertNotIn(b"DONE", out)
        # Length bytes beyond their fields are read clamped: no reason to refuse.
        self.dir.write("QUILLARD.BBS", OVERLONG)
        status, _, err = run_kit(self.dir.path, "RENUMBER")
        self.assertEqual(status, 0, err)
        self.assertEqual([e["number"] for e in decode(self.dir.read("QUILLARD.BBS"))], [1, 2, 3])


if __name__ == "__main__":
    unittest.main()
