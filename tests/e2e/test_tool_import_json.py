"""QUILLKIT IMPORT JSON: another system's JSON listing merged into the listing as a listing-mode
import merges one; our own JSON export read back field for field; faulty files refused with their
line and column and nothing changed."""

import json
import os
import unittest

from harness import ScratchDir
from tool_support import FIELDS, decode, encode, run_kit

# Every byte value once, spread over the fields of one entry, beside ordinary ones (in name order).
EVERY_BYTE = {}
_at = 0
for _field, _capacity in FIELDS:
    EVERY_BYTE[_field] = bytes(range(256))[_at:_at + _capacity]
    _at += _capacity
ENTRIES = [
    EVERY_BYTE,
    dict(name=b"Caf\x82 Montr\x82al", sysop=b"Fran\x87ois Roy", phone=b"bbs.cafe.test",
         comment1=b"telnet://bbs.cafe.test:2323", poster=b"Ann Lee"),
    dict(name=b"Zulu Board", location=b"Reno, NV", phone=b"555-0100", poster=b"Bo Chan"),
]


def listing_of(entries):
    return b"".join(encode(n, **e) for n, e in enumerate(entries, 1))


class ImportJsonTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def kit(self, *args):
        status, out, err = run_kit(self.dir.path, *args)
        return status, out.decode("cp437"), err.decode("cp437")

    def test_our_own_export_reads_back_field_for_field(self):
        source = ScratchDir()
        try:
            source.write("QUILLARD.BBS", listing_of(ENTRIES))
            status, _, err = run_kit(source.path, "JSON", "list.json")
            self.assertEqual(status, 0, err)
            self.dir.write("list.json", source.read("list.json"))
            status, out, err = self.kit("IMPORT", "JSON", "list.json", "/P=Jane_Doe")
            self.assertEqual(status, 0, err)
            expected = decode(source.read("QUILLARD.BBS"))
            # The bytes run out before the poster of the first: it gets the /P= name.
            self.assertEqual(expected[0]["poster"], "")
            expected[0]["poster"] = "JANE DOE"
            self.assertEqual(decode(self.dir.read("QUILLARD.BBS")), expected)
        finally:
            source.cleanup()
        lines = out.splitlines()
        # A listing mode's screens: no listing at first, each merged entry, the renumbering.
        self.assertIn("* Creating empty QUILLARD.BBS file to merge with Temporary File", lines)
        self.assertIn("Zulu Board saved to file!", lines)
        self.assertIn(">>>> DONE! <<<<", [l.strip() for l in lines])
        self.assertEqual(sorted(os.listdir(self.dir.path)),
                         ["QUILLARD.BBS", "QUILLARD.LCK", "list.json"])

    def test_another_systems_file_merges_in_name_order(self):
        self.dir.write("QUILLARD.BBS", listing_of([
            dict(name=b"Alpha Board", poster=b"OLD"),
            dict(name=b"Mid Entry BBS", sysop=b"Old Sysop", poster=b"OLD"),
        ]))
        # Out of name order, a name twice, UTF-8 beyond code page 437, texts too long, keys of
        # its own, posters given and not.
        other = [
            {"name": "zeta gate", "phone": "bbs.zeta.test:2323", "poster": "Nora Quinn",
             "rating": 5, "tags": ["telnet", {"port": 2323}]},
            {"name": "MID ENTRY BBS", "sysop": "New Sysop \u20ac", "poster": ""},
            {"name": "Beta \u00c9t\u00e9 \U0001F600", "location": "x" * 40,
             "phone": "(555) 010 4477", "comments": ["one", "two", "three", "four"]},
            {"name": "zeta gate", "sysop": "second of the name"},
        ]
        self.dir.write("other.json", json.dumps(other, ensure_ascii=False).encode("utf-8"))
        status, out, err = self.kit("IMPORT", "json", "other.json", "/P=Jane_Doe")
        self.assertEqual(status, 0, err)
        got = decode(self.dir.read("QUILLARD.BBS"))
        self.assertEqual([(e["number"], e["name"], e["sysop"], e["poster"]) for e in got], [
            (1, "Alpha Board", "", "OLD"),
            (2, "Beta \x90t\x82 ?", "", "JANE DOE"),
            (3, "MID ENTRY BBS", "New Sysop ?", "JANE DOE"),
            (4, "zeta gate", "", "Nora Quinn"),
        ])
        self.assertEqual(got[1]["location"], "x" * 30)
        self.assertEqual(got[1]["phone"], "(555)0104477")
        self.assertEqual([got[1]["comment%d" % i] for i in (1, 2, 3)], ["one", "two", "three"])
        self.assertEqual(got[3]["phone"], "bbs.zeta.test")

    def test_faulty_files_are_refused_and_change_nothing(self):
        before = listing_of(ENTRIES[1:])
        cases = [
            (b"", 1, 1, 'a JSON listing starts with "["'),
            (b'[{"name":"A"},\n {"name":"B",\n  "sysop": 7}]', 3, 12, '"sysop" must be a text'),
            (b'[\r\n{"name":"caf\xe9"}]', 2, 13, "a byte that is not UTF-8"),
            (b'[{"name":"A"}\n', 2, 1, 'a "," or "]" expected'),
            (b'[{"sysop":"B"}]', 1, 2, 'an entry without a "name"'),
        ]
        for text, line, column, what in cases:
            with self.subTest(text=text):
                self.dir.write("QUILLARD.BBS", before)
                self.dir.write("bad.json", text)
                status, out, err = self.kit("IMPORT", "JSON", "bad.json", "/P=Jane_Doe")
                self.assertEqual(status, 1)
                message = ["ABORTING! The SOURCE File to IMPORT: [bad.json] is not a JSON listing:",
                           "line %d, column %d: %s" % (line, column, what)]
                self.assertEqual(out.splitlines()[-2:], message)
                self.assertEqual(err.splitlines(), message)
                self.assertEqual(self.dir.read("QUILLARD.BBS"), before)
                self.assertEqual(sorted(os.listdir(self.dir.path)), ["QUILLARD.BBS", "bad.json"])

    def test_missing_file_or_poster_changes_nothing(self):
        status, out, err = self.kit("IMPORT", "JSON", "none.json", "/P=Jane_Doe")
        self.assertEqual(status, 2)
        self.assertIn("ABORTING! The SOURCE File to IMPORT: [none.json] was not found!", err)
        self.dir.write("list.json", b'[{"name":"A"}]')
        status, out, err = self.kit("IMPORT", "JSON", "list.json")
        self.assertEqual(status, 1)
        self.assertIn("!! You Need to Designate a /P=<Poster Name> on the COMMAND LINE!!", out)
        self.assertEqual(os.listdir(self.dir.path), ["list.json"])
        # Larger than any listing's export could be: refused unread (a sparse file, no disk).
        with open(self.dir.file("huge.json"), "wb") as f:
            f.truncate((256 << 20) + 1)
        status, out, err = self.kit("IMPORT", "JSON", "huge.json", "/P=Jane_Doe")
        self.assertEqual(status, 1)
        self.assertIn("ABORTING! The SOURCE File to IMPORT: [huge.json] is too large for a JSON "
                      "listing!", err)
        self.assertEqual(sorted(os.listdir(self.dir.path)), ["huge.json", "list.json"])


if __name__ == "__main__":
    unittest.main()
