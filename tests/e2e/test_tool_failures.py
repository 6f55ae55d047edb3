"""QUILLKIT's failures as a script sees them: every failure keeps its message on the screen, ends
with a status that is not 0 (1 for a refusal, the DOS error number where a file is behind it) and,
without a terminal, writes the message to standard error as well. A cron-style run shows it."""

import os
import re
import subprocess
import unittest

from harness import ScratchDir, launched, program, run_plain
from tool_support import ListingLock, encode, run_kit

LISTING = encode(1, name="Alpha") + encode(2, name="Beta")
RUN_TIME_ERROR = r"Runtime error %d at [0-9A-F]{4}:[0-9A-F]{4}\."


class ToolFailureTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.dir.write("QUILLARD.BBS", LISTING)
        self.dir.write("my.templ", b"BBSNAME:01-01#30\r\n")
        self.dir.write("list.txt", b"Gamma\r\n")

    def tearDown(self):
        os.chmod(self.dir.path, 0o755)
        self.dir.cleanup()

    def test_failures_exit_statuses_and_standard_error(self):
        d = self.dir.path
        missing = d + "/gone"
        # (what, data directory, arguments, status, standard error lines as patterns)
        cases = [
            ("QUILLARD not set", None, ["RENUMBER"], 1,
             ["QUILLARD environment variable not found!!"]),
            ("data directory missing", missing, ["LISTING", "x.txt"], 3,
             [RUN_TIME_ERROR % 3, re.escape(missing + "/: No such file or directory")]),
            ("data directory is a file", d + "/list.txt", ["RENUMBER"], 3,
             [RUN_TIME_ERROR % 3, re.escape(d + "/list.txt/: Not a directory")]),
            ("no text name", d, ["SHORTLIST"], 1,
             [re.escape("QUILLKIT LISTING/SHORTLIST <textname> <search file>")]),
            ("no text name", d, ["POSTERS"], 1, [re.escape("QUILLKIT POSTERS <textname>")]),
            ("no poster", d, ["IMPORT", "quillard", "other.bbs"], 1,
             [re.escape("!! Incorrect Command Line Parameters, Please Try again!"),
              re.escape("!! You Need to Designate a /P=<Poster Name> on the COMMAND LINE!!")]),
            ("bad mode word", d, ["IMPORT", "other", "other.bbs", "/P=X"], 1,
             [re.escape("!! Incorrect Command Line Parameters, Please Try again!")]),
            ("source not found", d, ["IMPORT", "quillard", "none.bbs", "/P=X"], 2,
             [re.escape("ABORTING! The SOURCE File to IMPORT: [none.bbs] was not found!")]),
            ("template not found", d, ["IMPORT", "none.templ", "list.txt", "/P=X"], 2,
             [re.escape("!! The Template File: none.templ was not found!")]),
            ("text listing not found", d, ["IMPORT", "my.templ", "none.txt", "/P=X"], 2,
             [re.escape("ABORTING!! The Text File Listing [none.txt] was not found!")]),
        ]
        for what, data_dir, args, status, errors in cases:
            with self.subTest(what, args=args):
                env = {} if data_dir is None else {"QUILLARD": data_dir}
                got, out, err = run_plain([program("quillkit")] + args, env=env, cwd=d)
                self.assertEqual(got, status, err)
                lines = err.decode("cp437").splitlines()
                self.assertEqual(len(lines), len(errors), lines)
                for line, pattern in zip(lines, errors):
                    self.assertRegex(line, "^" + pattern + "$")
                # The screen keeps the message, the run-time error report aside.
                if not errors[0].startswith("Runtime"):
                    self.assertIn(lines[0].encode("cp437"), out.splitlines())
                self.assertEqual(self.dir.read("QUILLARD.BBS"), LISTING)
                self.assertFalse(os.path.exists(missing))
        # No failure leaves a temporary file behind (the source not found made the merge file).
        self.assertEqual(sorted(os.listdir(d)), ["QUILLARD.BBS", "QUILLARD.LCK", "list.txt",
                                                 "my.templ"])

    def test_a_missing_listing_is_status_2_with_its_message(self):
        os.remove(self.dir.file("QUILLARD.BBS"))
        message = "QUILLARD.BBS not found in directory : %s/!!" % self.dir.path
        for args, err_lines in ((["LISTING", "x.txt"], [message]), (["SHORTLIST", "s"], [message]),
                                (["POSTERS", "p"], [message]),
                                (["RENUMBER"], ["!! The File: %s/QUILLARD.BBS was not found !!"
                                                % self.dir.path]),
                                # The listing on standard output: the screen, and so the message,
                                # is on standard error once.
                                (["LISTING"], ["QUILLARD.BBS not found in directory : %s/!!"
                                               % self.dir.path])):
            with self.subTest(args=args):
                status, out, err = run_kit(self.dir.path, *args)
                self.assertEqual(status, 2, err)
                self.assertEqual([l for l in err.decode().splitlines() if "QUILLARD.BBS" in l],
                                 err_lines)
        self.assertEqual(sorted(os.listdir(self.dir.path)), ["list.txt", "my.templ"])

    def test_the_lock_held_too_long_is_a_refusal(self):
        with ListingLock(self.dir.path):
            status, out, err = run_kit(self.dir.path, "RENUMBER", env={"QUILLARD_LOCKWAIT": "1"})
        self.assertEqual(status, 1)
        self.assertEqual(err, b"!! QUILLARD.BBS is locked by another program; nothing changed, "
                              b"try again !!\n")
        self.assertEqual(self.dir.read("QUILLARD.BBS"), LISTING)

    def test_files_that_exist_but_cannot_be_read_are_reported_as_such(self):
        self.dir.write("other.bbs", LISTING)
        # The listing is named by its path in the data directory, the other files as typed.
        listing = self.dir.file("QUILLARD.BBS")
        cases = [("QUILLARD.BBS", ["LISTING", "x.txt"], listing),
                 ("QUILLARD.BBS", ["RENUMBER"], listing),
                 ("QUILLARD.BBS", ["IMPORT", "quillard", "other.bbs", "/P=X"], listing),
                 ("other.bbs", ["IMPORT", "quillard", "other.bbs", "/P=X"], "other.bbs"),
                 ("my.templ", ["IMPORT", "my.templ", "list.txt", "/P=X"], "my.templ"),
                 ("list.txt", ["IMPORT", "my.templ", "list.txt", "/P=X"], "list.txt")]
        for name, args, reported in cases:
            with self.subTest(name=name, args=args):
                path = self.dir.file(name)
                os.chmod(path, 0)
                try:
                    status, out, err = run_plain(
                        launched([program("quillkit")] + args, unprivileged=True),
                        env={"QUILLARD": self.dir.path}, cwd=self.dir.path)
                finally:
                    os.chmod(path, 0o644)
                if status == 111:
                    self.skipTest("capabilities cannot be dropped here")
                self.assertEqual(status, 5, err)
                self.assertRegex(err.decode(), "^%s\n%s: Permission denied\n$"
                                 % (RUN_TIME_ERROR % 5, re.escape(reported)))
                self.assertNotIn(b"not found", out)
                self.assertEqual(self.dir.read("QUILLARD.BBS"), LISTING)
        # A data directory that cannot be read: the report names it.
        os.chmod(self.dir.path, 0o300)
        status, out, err = run_plain(launched([program("quillkit"), "RENUMBER"], unprivileged=True),
                                     env={"QUILLARD": self.dir.path + "/"}, cwd="/")
        os.chmod(self.dir.path, 0o755)
        self.assertEqual(status, 5, err)
        self.assertIn(("%s/: Permission denied" % self.dir.path).encode(), err)

    def test_a_cron_style_run_lets_the_script_see_the_failure(self):
        # A bare environment, no terminal anywhere, the way cron starts a job.
        script = '"$0" RENUMBER > /dev/null || echo "quillkit failed with status $?"'
        done = subprocess.run(["env", "-i", "QUILLARD=" + self.dir.path + "/gone", "/bin/sh", "-c",
                               script, program("quillkit")],
                              stdin=subprocess.DEVNULL, capture_output=True, cwd=self.dir.path,
                              timeout=30, start_new_session=True)
        self.assertEqual(done.stdout, b"quillkit failed with status 3\n")
        self.assertRegex(done.stderr.decode(), "^%s\n%s/gone/: No such file or directory\n$"
                         % (RUN_TIME_ERROR % 3, re.escape(self.dir.path)))


if __name__ == "__main__":
    unittest.main()
