"""QUILLKIT's start of a run: the command word's substring rule, the usage screen with its pause,
QUILLARD missing, and the run-time error report."""

import os
import unittest

from harness import ScratchDir, Terminal, program, run_plain
from tool_support import encode, run_kit, run_kit_on_terminal

LISTING = encode(1, name="Alpha", poster="ANN") + encode(2, name="Beta", poster="BOB")


class ToolDispatchTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.dir.write("QUILLARD.BBS", LISTING)

    def tearDown(self):
        self.dir.cleanup()

    def test_command_word_by_substring_and_later_wins(self):
        cases = [
            (["listing", "a.txt"], ["a.txt"], []),
            (["XLISTINGX", "b.txt"], ["b.txt"], []),
            # POSTERS is tested after LISTING, so it wins; it writes the poster listing.
            (["POSTERSLISTING", "c"], ["c.ASC", "c.ANS"], ["c"]),
            (["ShortList", "d"], ["d.ASC", "d.ANS"], []),
        ]
        for args, made, not_made in cases:
            with self.subTest(args=args):
                status, out, err = run_kit(self.dir.path, *args)
                self.assertEqual(status, 0, err)
                for name in made:
                    self.assertTrue(self.dir.exists(name), name)
                for name in not_made:
                    self.assertFalse(self.dir.exists(name), name)
        self.assertIn(b"Entry Poster Listing", self.dir.read("c.ASC"))

    def test_usage_pauses_when_the_window_is_full(self):
        term = Terminal([program("quillkit")], env={"QUILLARD": self.dir.path}, cwd=self.dir.path)
        try:
            term.wait_for(">>>> HIT A KEY!! <<<")
            self.assertEqual(term.row(2), "\u2502  QUILLKIT.EXE ; The QUILLARD Accessory Tools "
                             "Program, Version 3.30           \u2502")
            self.assertEqual(term.row(5), "Command Line Parameters :")
            self.assertEqual(term.row(23), "")
            self.assertEqual(term.row(24), "                           >>>> HIT A KEY!! <<<")
            self.assertEqual(term.colours(5, 1)[:2], (12, 0))
            self.assertEqual(term.colours(6 + 1, 1)[:2], (14, 0))  # QUILLKIT SEARCHFILE
            self.assertEqual(term.colours(24, 30)[:2], (15, 0))
            term.send("x")
            self.assertEqual(term.wait_exit(), 0)
            self.assertEqual(term.row(18), " Color Schemes available.")
            self.assertEqual(term.row(20), "QUILLKIT HTML <page.html> <search file>")
            self.assertEqual(term.row(22), "QUILLKIT JSON <file.json> <search file>")
            self.assertEqual(term.colours(22, 1)[:2], (14, 0))
            self.assertEqual(term.row(9), "                           >>>> HIT A KEY!! <<<")
        finally:
            term.close()

    def test_usage_without_a_command(self):
        # Nothing typed is a request for the screen; a word naming no command is a mistake that a
        # cron job must see.
        cases = [([], 0, b""), ([""], 0, b""), (["help"], 1, b'"help" names no command\n'),
                 (["LISTNG", "x.txt"], 1, b'"LISTNG" names no command\n'),
                 (["RENUMBR"], 1, b'"RENUMBR" names no command\n'),
                 (["list"], 1, b'"list" names no command\n')]
        for args, expected, message in cases:
            with self.subTest(args=args):
                # No terminal and no input: the pause passes and the whole screen is written.
                status, out, err = run_kit(self.dir.path, *args)
                self.assertEqual((status, err), (expected, message))
                lines = out.decode("cp437").splitlines()
                self.assertIn("Command Line Parameters :", lines)
                self.assertIn(" Color Schemes available.", lines)
                self.assertFalse(self.dir.exists("x.txt"))
        # The substring rule stays: a word holding a command word runs it.
        status, out, err = run_kit(self.dir.path, "nojson", "n.json")
        self.assertEqual(status, 0, err)
        self.assertTrue(self.dir.exists("n.json"))

    def test_quillard_missing_or_empty(self):
        for env in ({}, {"QUILLARD": ""}):
            with self.subTest(env=env):
                status, out, err = run_plain([program("quillkit"), "LISTING", "x.txt"], env=env,
                                             cwd=self.dir.path)
                self.assertEqual(status, 1, err)
                self.assertIn(b"QUILLARD environment variable not found!!", out.splitlines())
                self.assertEqual(err, b"QUILLARD environment variable not found!!\n")
                self.assertNotIn(b"QUILLKIT.EXE", out)
                self.assertFalse(self.dir.exists("x.txt"))

    def test_data_directory_keeps_its_case_and_gets_a_slash(self):
        os.mkdir(self.dir.file("Mixed"))
        status, out, err = run_kit(self.dir.path + "/Mixed", "renumber", cwd=self.dir.path)
        self.assertEqual(status, 2, err)
        self.assertIn(("!! The File: %s/Mixed/QUILLARD.BBS was not found !!" % self.dir.path)
                      .encode(), out.splitlines())

    def test_run_time_error_is_reported_with_its_number(self):
        # A search file shorter than one record: the read fails.
        self.dir.write("sniggle.sht", b"\0" * 100)
        for run in ("plain", "terminal"):
            with self.subTest(run=run):
                if run == "plain":
                    status, out, err = run_kit(self.dir.path, "SHORTLIST", "s")
                    text = err.decode()
                else:
                    term = run_kit_on_terminal(self.dir.path, "SHORTLIST", "s")
                    status, text = term.status, "\n".join(term.rows())
                self.assertEqual(status, 100)
                self.assertRegex(text, r"Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.")


if __name__ == "__main__":
    unittest.main()
