"""QUILLKIT's LISTING, SHORTLIST and POSTERS: every output file byte for byte against the
fixtures, written the same with and without a terminal."""

import os
import re
import select
import subprocess
import unittest

import pyte

from harness import ScratchDir, program
from tool_support import criteria, encode, fixture, run_kit, run_kit_on_terminal

# The three entries behind the fixtures: a full one with a blank in its number, an empty one, and
# one with every field at its width (a poster of 35 characters, a code page 437 letter).
ENTRIES = [
    dict(name="Orvan`s Place", sysop="Jane Doe", location="Millbrook, NY", phone="555 010-4477",
         software="Wildcat!", baud="300-14400", hours="24 hours", networks="FidoNet, RelayNet",
         comment1="Friendly board", comment3="Lots of files", poster="JOHN SMITH"),
    dict(),
    dict(name="Zenith of a Very Long BBS Name", sysop="Sysop With A Thirty Char Name!",
         location="Montr\x82al, QC", phone="555 0123", software="ABCDEFGHIJKLMNOPQRST",
         baud="2400-28800", hours="8pm-6am", networks="N" * 60, comment1="1" * 60,
         comment2="2" * 60, comment3="3" * 60, poster="A Poster Name That Is Thirty-Five C"),
]
LISTING = b"".join(encode(n, **e) for n, e in enumerate(ENTRIES, 1))


class ToolListingTest(unittest.TestCase):
    def setUp(self):
        self.dirs = []

    def tearDown(self):
        for d in self.dirs:
            d.cleanup()

    def data_dir(self, listing=LISTING, **files):
        d = ScratchDir()
        self.dirs.append(d)
        if listing is not None:
            d.write("QUILLARD.BBS", listing)
        for name, data in files.items():
            d.write(name.replace("_", "."), data)
        return d

    def outputs(self, args, files, **data):
        """Runs the command without and with a terminal on the same data; the output files of
        each, after checking that both runs ended with status 0."""
        got = []
        for on_terminal in (False, True):
            d = self.data_dir(**data)
            if on_terminal:
                term = run_kit_on_terminal(d.path, *args)
                self.assertEqual(term.status, 0, "\n".join(term.rows()))
            else:
                status, out, err = run_kit(d.path, *args)
                self.assertEqual(status, 0, err)
            got.append({name: d.read(name) if d.exists(name) else None for name in files})
        self.assertEqual(got[0], got[1], "terminal and plain runs differ")
        return got[0]

    def test_files_match_the_fixtures(self):
        cases = [
            (["LISTING", "det.txt"], {"det.txt": "detailed.txt"}, {}),
            (["SHORTLIST", "short"], {"short.ASC": "short.ASC", "short.ANS": "short_default.ANS"}, {}),
            (["SHORTLIST", "short"], {"short.ASC": "short.ASC", "short.ANS": "short_scheme.ANS"},
             # name colour 31, phone 79, location 200 (blinking, written as 72)
             {"QUILLARD_CLR": bytes([31, 31, 79, 200, 2, 79, 31, 94, 14])}),
            (["POSTERS", "pos"], {"pos.ASC": "posters.ASC", "pos.ANS": "posters.ANS"}, {}),
        ]
        for args, expected, files in cases:
            with self.subTest(args=args, files=list(files)):
                got = self.outputs(args, list(expected), **files)
                for name, fixture_name in expected.items():
                    self.assertEqual(got[name], fixture(fixture_name), name)

    def test_bulletins_show_control_bytes_as_question_marks(self):
        """Terminal controls in the texts (a cursor report request, an OSC title, BEL, a DEL) come
        out as "?" each, every other byte where the fixtures have it; the listing keeps them."""
        controls = "\x1b[6n\x1b]0;x\x07\x7f\x00\x0d\x0a\x0c"
        hostile = [dict(e) for e in ENTRIES]
        hostile[0].update(name="Orvan" + controls[:3], location="Mill\x1b]0;", phone="555 0\x07\x7f-4477",
                          comment1=controls, poster="JOHN\x1b[6n")
        shown = [dict(e) for e in ENTRIES]
        shown[0].update(name="Orvan?[6", location="Mill?]0;", phone="555 0??-4477",
                        comment1="?[6n?]0;x??????", poster="JOHN?[6n")
        listing = b"".join(encode(n, **e) for n, e in enumerate(hostile, 1))
        expected = b"".join(encode(n, **e) for n, e in enumerate(shown, 1))
        for args, files in ((["LISTING", "det.txt"], ["det.txt"]),
                            (["SHORTLIST", "s"], ["s.ASC", "s.ANS"]),
                            (["POSTERS", "p"], ["p.ASC"])):
            with self.subTest(args=args):
                got = self.outputs(args, files, listing=listing)
                want = self.outputs(args, files, listing=expected)
                self.assertEqual(got, want)
                for name in files:
                    body = got[name].replace(b"\r\n", b"")
                    if name.endswith(".ANS"):
                        body = re.sub(rb"\x1b\[[0-9;]*m", b"", body)
                    self.assertFalse(any(b < 32 or b == 127 for b in body), name)
        d = self.data_dir(listing=listing)
        run_kit(d.path, "LISTING", "det.txt")
        self.assertEqual(d.read("QUILLARD.BBS"), listing)

    def test_search_file_selects_and_posters_ignores_it(self):
        search = criteria(f3="MILLBROOK")
        cases = [
            # No third parameter: sniggle.sht of the current directory.
            (["LISTING", "det.txt"], {"det.txt": "detailed_search.txt"}),
            (["SHORTLIST", "s"], {"s.ASC": "short_search.ASC", "s.ANS": "short_search.ANS"}),
            (["SHORTLIST", "s", "other.sht"], {"s.ASC": "short.ASC", "s.ANS": "short_default.ANS"}),
            (["POSTERS", "p", "sniggle.sht"], {"p.ASC": "posters.ASC"}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                got = self.outputs(args, list(expected), sniggle_sht=search)
                for name, fixture_name in expected.items():
                    self.assertEqual(got[name], fixture(fixture_name), name)
        # A search that selects nothing leaves the headers alone.
        got = self.outputs(["SHORTLIST", "s", "none.sht"], ["s.ASC", "s.ANS"],
                           none_sht=criteria(f1="NO SUCH BBS"))
        self.assertEqual(got["s.ASC"], fixture("short_header.ASC"))
        self.assertEqual(got["s.ANS"], fixture("short_header.ANS"))

    def test_empty_listing_gives_the_headers_alone(self):
        cases = [
            (["LISTING", "det.txt"], {"det.txt": "detailed_empty.txt"}),
            (["SHORTLIST", "s"], {"s.ASC": "short_header.ASC", "s.ANS": "short_header.ANS"}),
            (["POSTERS", "p"], {"p.ASC": "posters_header.ASC", "p.ANS": "posters.ANS"}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                got = self.outputs(args, list(expected), listing=b"")
                for name, fixture_name in expected.items():
                    self.assertEqual(got[name], fixture(fixture_name), name)

    def test_missing_listing_makes_no_file(self):
        for args, files in ((["LISTING", "det.txt"], ["det.txt"]),
                            (["SHORTLIST", "s"], ["s.ASC", "s.ANS"]),
                            (["POSTERS", "p"], ["p.ASC", "p.ANS"])):
            with self.subTest(args=args):
                d = self.data_dir(listing=None)
                status, out, err = run_kit(d.path, *args)
                self.assertEqual(status, 2, err)
                self.assertIn(("QUILLARD.BBS not found in directory : %s/!!" % d.path).encode(),
                              out.splitlines())
                for name in files:
                    self.assertFalse(d.exists(name), name)

    def test_text_name_is_used_as_typed_and_replaced(self):
        d = self.data_dir()
        d.write("LIST", b"old contents that are longer than nothing")
        for _ in range(2):
            status, out, err = run_kit(d.path, "listing", "LIST")
            self.assertEqual(status, 0, err)
            self.assertEqual(d.read("LIST"), fixture("detailed.txt"))
        self.assertIn(b"** The Text File LIST has been created!", out.splitlines())
        self.assertFalse(d.exists("LIST.ASC"))

    def test_listing_on_standard_output_gets_no_screen_text(self):
        d = self.data_dir()
        status, out, err = run_kit(d.path, "LISTING")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, fixture("detailed.txt"))
        self.assertIn(b"** The Text File  has been created!", err.splitlines())
        self.assertNotIn(b"\x1b", err)

        # With a terminal on standard error the screen goes there, drawn as usual, while the
        # listing goes to standard output (a file here).
        out_path = os.path.join(d.path, "stdout.txt")
        master, slave = os.openpty()
        screen = pyte.Screen(80, 25)
        stream = pyte.ByteStream(screen)
        with open(out_path, "wb") as stdout:
            proc = subprocess.Popen([program("quillkit"), "LISTING"], stdin=slave, stderr=slave,
                                    stdout=stdout, cwd=d.path,
                                    env={"QUILLARD": d.path, "TERM": "ansi", "LANG": "C"})
        os.close(slave)
        try:
            while True:
                ready, _, _ = select.select([master], [], [], 10)
                if not ready:
                    break
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                stream.feed(chunk)
        finally:
            os.close(master)
            proc.wait(timeout=30)
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(d.read("stdout.txt"), fixture("detailed.txt"))
        rows = screen.display
        self.assertIn("QUILLKIT.EXE ; The QUILLARD Accessory Tools Program, Version 3.30", rows[1])
        self.assertIn("CREATING DETAILED BBS LISTING", rows[4])

    def test_dash_writes_to_standard_output(self):
        d = self.data_dir()
        status, out, err = run_kit(d.path, "JSON", "made.json")
        self.assertEqual(status, 0, err)
        as_file = d.read("made.json")
        # A pipe gets what the file would hold; the screen goes to standard error.
        cases = [(["LISTING", "-"], fixture("detailed.txt")),
                 (["JSON", "-"], as_file),
                 (["HTML", "-"], "page")]
        for args, stdout in cases:
            with self.subTest(args=args):
                before = sorted(os.listdir(d.path))
                status, out, err = run_kit(d.path, *args)
                self.assertEqual(status, 0, err)
                if stdout == "page":
                    self.assertTrue(out.startswith(b"<!DOCTYPE html>"), out[:80])
                    self.assertTrue(out.endswith(b"</html>\n"), out[-80:])
                else:
                    self.assertEqual(out, stdout)
                self.assertIn(b"QUILLKIT.EXE ; The QUILLARD Accessory Tools Program", err)
                self.assertEqual(sorted(os.listdir(d.path)), before)
        # Two files of one base name: refused, and no "-.ASC".
        for command in ("SHORTLIST", "POSTERS"):
            with self.subTest(command=command):
                before = sorted(os.listdir(d.path))
                status, out, err = run_kit(d.path, command, "-")
                self.assertEqual(status, 1, err)
                self.assertEqual(
                    err, b"!! The .ASC and .ANS files need a text name, not - (standard output) !!\n")
                self.assertEqual(sorted(os.listdir(d.path)), before)

if __name__ == "__main__":
    unittest.main()
