"""The README's run command: ./run-door builds the door and starts it in local mode on a scratch
copy of sample/, usable at a UTF-8 terminal, and leaves the sample as it was."""

import hashlib
import os
import shutil
import tempfile
import unittest

from harness import BUILD_DIR, SOURCE_DIR, Terminal


def tree_digest(path):
    digest = hashlib.sha256()
    for root, dirs, files in sorted(os.walk(path)):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(root, name)
            digest.update(os.path.relpath(full, path).encode())
            with open(full, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


class RunDoorTest(unittest.TestCase):
    def run_door(self, demo):
        """./run-door at a UTF-8 terminal with `demo` as its data directory, up to the first page."""
        # The test build stands in for build/; the script builds the door in it (up to date here).
        term = Terminal([os.path.join(SOURCE_DIR, "run-door")],
                        env={"QUILL_BUILD_DIR": os.path.abspath(BUILD_DIR), "QUILL_DEMO_DIR": demo,
                             "LANG": "C.UTF-8"},
                        charset="utf8", ansi_bbs=True)
        self.addCleanup(term.close)
        term.wait_for("Enter Choice:", timeout=600)
        return term

    def test_readme_begins_with_the_run_and_test_commands(self):
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            text = f.read()
        block = text.split("```sh\n", 1)[1].split("```", 1)[0].splitlines()
        self.assertEqual([line.split()[0] for line in block], ["./run-door", "./run-tests"])

    def test_run_door_on_a_scratch_copy_of_the_sample(self):
        sample = os.path.join(SOURCE_DIR, "sample")
        before = tree_digest(sample)
        demo = tempfile.mkdtemp(prefix="quill-demo-")
        self.addCleanup(shutil.rmtree, demo, True)
        term = self.run_door(demo)
        self.assertTrue(term.row(3).endswith("Posted by You\u2500\u2510"))
        self.assertEqual(term.row(4), "\u2500" * 79)
        self.assertTrue(term.row(5).startswith("[   1] Amber Lantern"))
        # The sample's caller is its sysop: the star on the sysop's entries, Nuke and Download.
        self.assertEqual(term.row(6)[77], "*")
        self.assertEqual(term.colours(6, 78), (11, 0, True))
        prompt = next(n for n in range(1, 26) if "[A]dd BBS" in term.row(n))
        self.assertIn("[N]uke [D]ownload", term.row(prompt))
        self.assertIn("[45 Entries]", term.row(prompt + 1))
        self.assertIn("Sysop Quill", term.row(24))

        term.send("m")
        term.wait_for("[  16]")
        term.send("q")
        self.assertEqual(term.wait_exit(), 0)
        self.assertIn("Returning to QUILL POINT BBS", "\n".join(term.rows()))
        self.assertIn("Door ended with status 0", "\n".join(term.rows()))
        self.assertTrue(os.path.isdir(os.path.join(demo, "logs")))
        self.assertTrue(os.path.exists(os.path.join(demo, "QUILLARD.BBS")))
        self.assertEqual(tree_digest(sample), before, "run-door changed sample/")

    def test_two_runs_at_once_get_data_directories_of_their_own(self):
        demo = tempfile.mkdtemp(prefix="quill-demo-")
        self.addCleanup(shutil.rmtree, demo, True)
        self.addCleanup(shutil.rmtree, demo + "-2", True)
        first = self.run_door(demo)
        listing = os.stat(os.path.join(demo, "QUILLARD.BBS"))
        second = self.run_door(demo)
        # The first door's listing is the one it started on, not a new copy made under it.
        self.assertEqual(os.stat(os.path.join(demo, "QUILLARD.BBS")).st_ino, listing.st_ino)
        self.assertTrue(os.path.isfile(os.path.join(demo + "-2", "QUILLARD.BBS")))

        def end(term):
            term.send("q")
            self.assertEqual(term.wait_exit(), 0)
            return "".join(term.rows())  # the line wraps at 80 columns; rows are padded with blanks

        self.assertIn("Door ended with status 0; its data directory is %s-2 " % demo, end(second))
        self.assertIn("Door ended with status 0; its data directory is %s " % demo, end(first))
        # Once both have ended the first directory is free again.
        self.assertIn("its data directory is %s " % demo, end(self.run_door(demo)))


if __name__ == "__main__":
    unittest.main()
