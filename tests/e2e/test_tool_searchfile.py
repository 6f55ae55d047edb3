"""QUILLKIT SEARCHFILE on a terminal and from a script: the 176 bytes it writes, the form and the
keys it ignores, and a search file made here selecting, through LISTING and SHORTLIST, exactly the
entries that the match rule selects."""

import os
import unittest

from harness import ScratchDir, Terminal, program
from tool_support import criteria, decode, run_kit

NOT_CREATED = b"       !!!   NO SEARCH FILE CREATED   !!!"
FORM_KEYS = "     [1..8] to Change    [S]ave to file and Exit   [E]xit without Save"
# The ListingEntry field of each search field 1 to 8.
SEARCH_FIELDS = [None, "name", "sysop", "location", "phone", "software", "baud", "hours",
                 "networks"]


def upper_az(text):
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


def matches(entry, keywords):
    """The tools' match rule: every field with a keyword contains it, upper-cased a to z."""
    return all(word in upper_az(entry[SEARCH_FIELDS[field]]) for field, word in keywords.items())


class SearchFileScriptTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def make(self, script, name="find.sch"):
        """Runs SEARCHFILE on the script after the file name: (file bytes or None, output)."""
        path = self.dir.file(name)
        if os.path.exists(path):
            os.remove(path)
        status, out, err = run_kit(self.dir.path, "SEARCHFILE",
                                   stdin=name.encode() + b"\n" + script)
        self.assertEqual(status, 0, err)
        return (self.dir.read(name) if os.path.exists(path) else None), out

    def test_the_record_of_each_case(self):
        cases = [
            (b"E", None),
            (b"s", criteria()),
            (b"5\nwildcat\nS", criteria(f5="WILDCAT")),
            (b"5\nwildcat\n5\n\nS", criteria()),
            (b"8\n" + b"abcdefghijklmnopqrstuvwxy\nS", criteria(f8="ABCDEFGHIJKLMNOPQRST")),
            (b"3\nnew york\n1\nZzz\ns\n", criteria(f1="ZZZ", f3="NEW YORK")),
            # Enter, Escape, 0, 9 and A are ignored.
            (b"\r\x1b0\n9\nA\n6\n2400\ns", criteria(f6="2400")),
            (b"4\n555", None),
        ]
        for script, want in cases:
            with self.subTest(script=script):
                got, out = self.make(script)
                self.assertEqual(got, want)
                self.assertNotIn(b"\x1b", out)
                if want is None:
                    self.assertIn(NOT_CREATED, out.splitlines())
                else:
                    self.assertEqual(len(got), 176)
                    self.assertIn(b"Search File: find.sch Created!!", out.splitlines())
                    self.assertIn(b"To use this search file, type:  QUILLKIT LISTING <textfile> "
                                  b"find.sch", out.splitlines())

    def test_the_form_is_drawn_again_only_after_a_key_it_takes(self):
        # Without a terminal every drawing of the form is written out again.
        _, out = self.make(b"\r\x1b0\n9\nA\nx\n6\n2400\n\n0\ns")
        self.assertEqual(out.count(b"  Search File Parameters "), 2)
        _, out = self.make(b"1\na\n1\n\n2\nb\ne")
        self.assertEqual(out.count(b"  Search File Parameters "), 4)

    def test_an_empty_name_is_asked_for_again(self):
        status, out, err = run_kit(self.dir.path, "SEARCHFILE",
                                   stdin=b"\n\nnamed.sch\n1\nx\ns\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.count(b"Enter Name of Search File to create: "), 3)
        self.assertEqual(self.dir.read("named.sch"), criteria(f1="X"))
        # Only an empty name, and at the end of input nothing is written.
        status, out, err = run_kit(self.dir.path, "SEARCHFILE", stdin=b"\n")
        self.assertEqual(status, 0, err)
        self.assertIn(NOT_CREATED, out.splitlines())

    def test_listing_and_shortlist_select_what_the_match_rule_selects(self):
        sample = ScratchDir(sample=True)
        try:
            entries = decode(sample.read("QUILLARD.BBS"))
            cases = [
                {6: "2400", 8: "NET"},
                {3: "NY"},
                {5: "WILD", 7: "24"},
                {1: "ZZZ"},
                {},
                # The tools upper-case a to z only: an accented letter matches itself alone.
                {1: "CAF\x82"},
                {1: "CAF\x90"},
            ]
            for keywords in cases:
                with self.subTest(keywords=keywords):
                    script = b"pick.sch\n" + b"".join(
                        b"%d\n%s\n" % (f, w.lower().encode("latin-1")) for f, w in keywords.items())
                    status, _, err = run_kit(sample.path, "SEARCHFILE", stdin=script + b"s\n")
                    self.assertEqual(status, 0, err)
                    want = [e["name"] for e in entries if matches(e, keywords)]
                    for name in ("detail.txt", "short.ASC", "short.ANS"):
                        if sample.exists(name):
                            os.remove(sample.file(name))
                    status, _, err = run_kit(sample.path, "LISTING", "detail.txt", "pick.sch")
                    self.assertEqual(status, 0, err)
                    lines = sample.read("detail.txt").decode("latin-1").split("\r\n")
                    listed = [l[12:42].rstrip() for l in lines if l.startswith("BBS Name  : ")]
                    self.assertEqual(listed, want)
                    status, _, err = run_kit(sample.path, "SHORTLIST", "short", "pick.sch")
                    self.assertEqual(status, 0, err)
                    lines = sample.read("short.ASC").decode("latin-1").split("\r\n")
                    shortlisted = [l[:30].rstrip() for l in lines if l and not l.startswith(";")]
                    self.assertEqual(shortlisted, want)
            # The cases pick some entries but not all, and one none.
            counts = [len([e for e in entries if matches(e, k)]) for k in cases]
            self.assertTrue(all(0 < n < len(entries) for n in counts[:3]), counts)
            self.assertEqual(counts[3:], [0, len(entries), 1, 0])
        finally:
            sample.cleanup()


class SearchFileTerminalTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.term = Terminal([program("quillkit"), "searchfile"], env={"QUILLARD": self.dir.path},
                             cwd=self.dir.path)

    def tearDown(self):
        self.term.close()
        self.dir.cleanup()

    def type(self, keys):
        self.term.send(keys)
        self.term.settle(0.3)

    def test_form_redrawn_after_keys_taken_only(self):
        term = self.term
        term.wait_for("Enter Name of Search File to create:")
        self.assertEqual(term.row(5), "    Create Search File")
        self.assertEqual(term.colours(5, 5)[:2], (15, 4))
        self.assertEqual(term.row(7), "Enter Name of Search File to create:")
        self.type("\r")
        self.assertIn("Enter Name of Search File to create:", term.row(9))
        self.type("form.sch\r")
        term.wait_for(FORM_KEYS)
        term.settle(0.3)
        self.assertEqual(term.row(5), "     " + "\u2500" * 21 + "  Search File Parameters " +
                         "\u2500" * 18)
        self.assertEqual(term.row(6),
                         "       Key To Press    Field To Search       Keyword to Search For")
        self.assertEqual(term.row(11), "           [5]           SOFTWARE            ?:")
        self.assertEqual(term.row(18), FORM_KEYS)
        self.assertEqual(term.colours(18, 7)[:2], (11, 4))
        self.assertEqual(term.colours(18, 14)[:2], (11, 0))

        # Keys the form does not take change nothing on the screen.
        before = len(term.raw)
        for key in ("\r", "\x1b", "0", "9", "a", "\x1b[A"):
            self.type(key)
        self.assertEqual(len(term.raw), before)

        self.type("5")
        self.assertEqual(term.row(20), "Change Search Field SOFTWARE (<ENTER> to Disable):")
        self.type("wildcat\r")
        term.wait_for(FORM_KEYS)
        self.assertEqual(term.row(11), "           [5]   *       SOFTWARE            ?: WILDCAT")
        self.assertEqual(term.colours(11, 18)[:2], (11, 0))
        self.assertEqual(term.colours(11, 49)[:2], (15, 1))
        self.assertEqual(term.colours(11, 46)[:2], (12, 0))
        self.type("s")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.row(20), "Search File: form.sch Created!!")
        self.assertEqual(term.row(22),
                         "To use this search file, type:  QUILLKIT LISTING <textfile> form.sch")
        self.assertEqual(term.row(23),
                         "                           or:  QUILLKIT SHORTLIST <textfile> form.sch")
        self.assertEqual(self.dir.read("form.sch"), criteria(f5="WILDCAT"))

    def test_exit_at_once_writes_nothing(self):
        self.term.wait_for("Enter Name of Search File to create:")
        self.type("gone.sch\r")
        self.term.wait_for(FORM_KEYS)
        self.type("e")
        self.assertEqual(self.term.wait_exit(), 0)
        self.assertEqual(self.term.row(19), "       !!!   NO SEARCH FILE CREATED   !!!")
        self.assertFalse(self.dir.exists("gone.sch"))


if __name__ == "__main__":
    unittest.main()
