"""--help and --version of the four programs: the text on standard output and status 0, and
nothing else read or written (no drop file, no log, no screen, no data file); the door's /? and
the tool's usage screen stay as they were."""

import glob
import os
import re
import subprocess
import unittest

from harness import SOURCE_DIR, ScratchDir, program

PROGRAMS = ("quillard", "quillkit", "upgrade2", "upgrade1")


class HelpAndVersionTest(unittest.TestCase):
    def run_bare(self, name, *args, data_dir):
        """The program in an empty directory, with a bare environment naming that directory for
        data and logs, and no input."""
        env = {"QUILLARD": data_dir, "DOORKIT_LOGDIR": data_dir}
        done = subprocess.run([program(name)] + list(args), env=env, cwd=data_dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        return done.returncode, done.stdout.decode(), done.stderr

    def test_help_and_version_of_every_program(self):
        scratch = ScratchDir()
        self.addCleanup(scratch.cleanup)
        for name in PROGRAMS:
            # Also after other parameters: "quillard /N=2 --help" does not start the door.
            for args in (["--help"], ["/N=2", "--help"], ["LISTING", "--help"]):
                with self.subTest(name=name, args=args):
                    status, out, err = self.run_bare(name, *args, data_dir=scratch.path)
                    self.assertEqual((status, err), (0, b""))
                    self.assertTrue(out.startswith("Usage: " + name), out)
                    self.assertIn("(1)", out)  # names the manual page
                    self.assertNotIn("\x1b", out)
                    self.assertTrue(all(len(line) <= 79 for line in out.splitlines()), out)
            with self.subTest(name=name, args="--version"):
                status, out, err = self.run_bare(name, "--version", data_dir=scratch.path)
                self.assertEqual((status, out, err), (0, name + " 3.30\n", b""))
        # No drop file read, so no QUILL001.ERR; no screen file, no lock, no listing.
        self.assertEqual(os.listdir(scratch.path), [])

    def test_the_tools_help_names_every_command_and_import_mode(self):
        # The words from the sources, so a command added later without its line here fails.
        words = []
        for file in glob.glob(os.path.join(SOURCE_DIR, "tools", "*.cpp")):
            with open(file) as f:
                words += re.findall(r'const ToolCommand k\w+\{"([A-Z]+)", ', f.read())
        self.assertGreaterEqual(len(words), 9, words)
        scratch = ScratchDir()
        self.addCleanup(scratch.cleanup)
        status, out, err = self.run_bare("quillkit", "--help", data_dir=scratch.path)
        self.assertEqual(status, 0, err)
        for word in words + ["IMPORT QUILLARD", "IMPORT <TEMPLate>", "IMPORT JSON"]:
            self.assertRegex(out, r"(?m)^  %s[ \n]" % re.escape(word))

    def test_a_closed_standard_output_is_a_failure(self):
        for name in PROGRAMS:
            with self.subTest(name=name):
                done = subprocess.run([program(name), "--version"], stdout=open("/dev/full", "w"),
                                      stderr=subprocess.DEVNULL, timeout=30)
                self.assertEqual(done.returncode, 1)

    def test_the_door_and_tool_usage_screens_stay(self):
        scratch = ScratchDir()
        self.addCleanup(scratch.cleanup)
        status, out, err = self.run_bare("quillard", "/?", data_dir=scratch.path)
        self.assertEqual(status, 0, err)
        self.assertIn("QUILLARD.EXE /S=<sec level> /N=<node number> /L=<filename> /R<+/->", out)
        status, out, err = self.run_bare("quillkit", data_dir=scratch.path)
        self.assertEqual(status, 0, err)
        self.assertIn("Command Line Parameters :", out)
        self.assertIn("QUILLKIT POSTERS <textname>", out)


if __name__ == "__main__":
    unittest.main()
