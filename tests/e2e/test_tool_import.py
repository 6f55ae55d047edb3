"""QUILLKIT's RENUMBER and IMPORT from the command line: both import modes, their screens, and
runs racing the door's saves on the same data directory."""

import os
import random
import signal
import subprocess
import threading
import time
import unittest

from harness import ScratchDir, Terminal, launched, program, run_plain
from tool_support import (ListingLock, add_entry_in_place, decode, door_save, encode, run_kit,
                          run_kit_on_terminal, wait_for_lock_wait, wait_for_signal_taken)

TEMPLATE = (b"; where each field stands\r\n"
            b"BBSNAME:01-01#30\r\n"
            b"SYSOPNAME:01-32#20\r\n"
            b"NUMBER:02-20#15\r\n"
            b"LOCATION : 02-01#18\r\n"
            b"COMMENTS1:03-05#60\r\n"
            b"COMMENTS7:03-01#60\r\n")

# Three lines an entry; comment lines between entries; the last entry ends after its first line.
TEXT_LISTING = (b"; My BBS list\r\n"
                b"; name                          sysop\r\n"
                b"zulu board                     Zed\r\n"
                b"Tucson, AZ         (555) 010 4477\r\n"
                b"    a 14-character number with two blanks\r\n"
                b";\r\n"
                b"Alpha Board                    Al\r\n"
                b"Reno, NV           555-0100\r\n"
                b"    ; not a comment inside an entry\r\n"
                b"Mid Entry BBS                  Mo\r\n")


def summary(data):
    return [(e["number"], e["name"], e["sysop"], e["poster"]) for e in decode(data)]


class ToolImportTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def listing(self):
        return self.dir.read("QUILLARD.BBS")

    def test_template_import_with_no_listing_at_first(self):
        self.dir.write("my.templ", TEMPLATE)
        self.dir.write("bbses.txt", TEXT_LISTING)
        status, out, err = run_kit(self.dir.path, "IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe")
        self.assertEqual(status, 0, err)
        lines = out.decode("cp437").splitlines()
        self.assertIn("! Warning! The file >%s/QUILLARD.BBS< was not found!!" % self.dir.path, lines)
        self.assertIn("* Creating empty QUILLARD.BBS file to merge with Temporary File", lines)
        self.assertIn("++ Processing #3: Mid Entry BBS                 ", lines)
        # The name is stored as the template cuts it, blanks and all.
        self.assertIn("Alpha Board                    saved to file!", lines)
        self.assertIn(">>>> DONE! <<<<", lines)
        entries = decode(self.listing())
        self.assertEqual(entries[0]["name"], "Alpha Board".ljust(30))
        self.assertEqual([(e["number"], e["name"].rstrip(), e["sysop"], e["poster"]) for e in entries],
                         [(1, "Alpha Board", "Al", "JANE DOE"),
                          (2, "Mid Entry BBS", "Mo", "JANE DOE"),
                          (3, "zulu board", "Zed", "JANE DOE")])
        # Line 2, columns 20-34, cut to 13 and then without blanks: 11 characters.
        self.assertEqual(entries[2]["phone"], "(555)010447")
        # "LOCATION : 02" gives the two characters " 0" after the colon: line 0, an empty field.
        self.assertEqual(entries[2]["location"], "")
        self.assertEqual(entries[2]["comment1"], "a 14-character number with two blanks")
        self.assertEqual(entries[0]["comment1"], "; not a comment inside an entry")
        self.assertEqual(entries[1]["phone"], "")
        self.assertEqual([(e["number"], e["name"].rstrip()) for e in decode(self.dir.read("bbs_temp.bbs"))],
                         [(0, "Alpha Board"), (0, "Mid Entry BBS"), (0, "zulu board")])
        self.assertFalse(self.dir.exists("temporv3.DAT"))
        self.assertFalse(self.dir.exists("temporv.dat"))

    def test_plain_output_is_whole_lines_without_frames_or_marks(self):
        # A data directory longer than a screen row: its messages are still one line each.
        deep = os.path.join(self.dir.path, "a-data-directory-name-long-enough", "to-pass-80-columns")
        os.makedirs(deep)
        self.dir.write("my.templ", TEMPLATE)
        self.dir.write("bbses.txt", TEXT_LISTING)
        status, out, err = run_kit(deep, "IMPORT", "my.templ", "bbses.txt", "/P=x",
                                   cwd=self.dir.path)
        self.assertEqual(status, 0, err)
        lines = out.decode("cp437").splitlines()
        self.assertIn("! Warning! The file >%s/QUILLARD.BBS< was not found!!" % deep, lines)
        self.assertIn(">> Sorting Imported Entries.. Please Wait..", lines)
        # The header's frame is drawn on a terminal only: the plain output starts with its texts.
        self.assertEqual(lines[0], "   QUILLKIT.EXE ; The QUILLARD Accessory Tools Program, "
                         "Version 3.30")
        self.assertFalse(any(c in out.decode("cp437") for c in "\u250c\u2502\u253c"))

    def test_listing_import_replaces_the_entry_of_the_same_key(self):
        self.dir.write("QUILLARD.BBS", encode(1, name="Alpha", sysop="old")
                       + encode(2, name="Beta", sysop="old") + encode(3, name="Delta", sysop="old"))
        other = encode(1, name="ALPHA ", sysop="new", poster="THEIRS") + encode(2, name="Charlie", sysop="new")
        self.dir.write("other.bbs", other)
        for run in ("plain", "terminal"):
            with self.subTest(run=run):
                self.dir.write("QUILLARD.BBS", encode(1, name="Alpha", sysop="old")
                               + encode(2, name="Beta", sysop="old") + encode(3, name="Delta", sysop="old"))
                args = ("import", "Quillard", "other.bbs", "/P=SYSOP")
                if run == "plain":
                    status = run_kit(self.dir.path, *args)[0]
                else:
                    status = run_kit_on_terminal(self.dir.path, *args).status
                self.assertEqual(status, 0)
                self.assertEqual(summary(self.listing()),
                                 [(1, "ALPHA ", "new", "THEIRS"), (2, "Beta", "old", ""),
                                  (3, "Charlie", "new", ""), (4, "Delta", "old", "")])
                self.assertEqual(self.dir.read("other.bbs"), other)

    def test_same_files_with_and_without_a_terminal(self):
        start = {"QUILLARD.BBS": encode(3, name="Beta") + encode(3, name="BETA") + encode(0, name=" x")
                 + encode(7, name="Zed"),
                 "my.templ": TEMPLATE, "bbses.txt": TEXT_LISTING,
                 "other.bbs": encode(1, name="Alpha") + encode(2, name="beta", sysop="imported")}
        runs = [("RENUMBER",), ("IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe"),
                ("IMPORT", "quillard", "other.bbs", "/P=X")]
        results = []
        for on_terminal in (False, True):
            d = ScratchDir()
            try:
                for name, data in start.items():
                    d.write(name, data)
                for args in runs:
                    if on_terminal:
                        self.assertEqual(run_kit_on_terminal(d.path, *args).status, 0)
                    else:
                        self.assertEqual(run_kit(d.path, *args)[0], 0)
                results.append({name: d.read(name) for name in sorted(os.listdir(d.path))})
            finally:
                d.cleanup()
        self.assertEqual(results[0], results[1])
        self.assertEqual([(e["number"], e["name"].rstrip(), e["sysop"]) for e in decode(results[0]["QUILLARD.BBS"])],
                         [(1, "Alpha", ""), (2, "Alpha Board", "Al"), (3, "beta", "imported"),
                          (4, "Mid Entry BBS", "Mo"), (5, "Zed", ""), (6, "zulu board", "Zed")])

    def test_renumber_and_import_screens(self):
        self.dir.write("QUILLARD.BBS", encode(5, name="Alpha") + encode(5, name="alpha")
                       + encode(9, name="Beta"))
        term = run_kit_on_terminal(self.dir.path, "RENUMBER")
        self.assertEqual(term.status, 0)
        self.assertEqual(term.row(5).strip(), "RENUMBER BBS ENTRIES")
        self.assertEqual(term.colours(5, 1)[:2], (15, 4))
        self.assertEqual(term.row(9), ">>> Renumbering your BBS Entries and Removing Duplicates....")
        self.assertEqual(term.row(11), ">>>> DONE! <<<<")
        self.assertEqual(summary(self.listing()), [(1, "Alpha", "", ""), (2, "Beta", "", "")])

        self.dir.write("my.templ", TEMPLATE)
        self.dir.write("bbses.txt", TEXT_LISTING)
        # The screen of a template import up to its merge, with the renumbering held back by the
        # lock so that the screen can be read.
        with ListingLock(self.dir.path):
            term = Terminal([program("quillkit"), "IMPORT", "my.templ", "bbses.txt", "/p=x"],
                            env={"QUILLARD": self.dir.path}, cwd=self.dir.path)
            term.wait_for(">> Sorting Imported Entries.. Please Wait..")
            term.settle(0.5)
            self.assertEqual(term.row(5).strip(), "IMPORTING BBS ENTRIES")
            self.assertEqual(term.row(7), "> Creating a Temporary File from the Textfile- Please Wait..")
            self.assertEqual(term.colours(7, 1)[:2], (11, 0))
            self.assertEqual(term.row(8)[:43], ">> Sorting Imported Entries.. Please Wait..")
            self.assertIn(term.row(8)[49], "\u253cX")  # the progress mark in column 50
            self.assertEqual(term.colours(8, 1)[:2], (10, 0))
        self.assertEqual(term.wait_exit(), 0)
        term.close()
        self.assertEqual(term.row(5).strip(), "RENUMBER BBS ENTRIES")
        self.assertEqual([e["name"].rstrip() for e in decode(self.listing())],
                         ["Alpha", "Alpha Board", "Beta", "Mid Entry BBS", "zulu board"])

    def test_empty_listing_and_refusals_change_nothing(self):
        self.dir.write("QUILLARD.BBS", b"")
        status, out, err = run_kit(self.dir.path, "renumber")
        self.assertEqual(status, 0, err)
        self.assertIn(b"nothing to renumber", out)
        self.assertEqual(self.listing(), b"")

        # Both empty: an empty listing, no run-time error.
        self.dir.write("empty.bbs", b"")
        status, out, err = run_kit(self.dir.path, "import", "quillard", "empty.bbs", "/P=X")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.listing(), b"")

        self.dir.write("QUILLARD.BBS", encode(1, name="Alpha"))
        for args, want in ((("import", "quillard", "empty.bbs"), 1),
                           (("import", "other", "empty.bbs", "/P=X"), 1),
                           (("import", "quillard", "none.bbs", "/P=X"), 2),
                           (("import", "x.templ", "none.txt", "/P=X"), 2)):
            with self.subTest(args=args):
                status, out, err = run_kit(self.dir.path, *args)
                self.assertEqual(status, want, err)
                self.assertEqual(self.listing(), encode(1, name="Alpha"))
        # Another node holds the lock past the wait: the tool says so and changes nothing.
        with ListingLock(self.dir.path):
            status, out, err = run_kit(self.dir.path, "renumber", env={"QUILLARD_LOCKWAIT": "1"})
        self.assertEqual(status, 1, err)
        self.assertIn(b"!! QUILLARD.BBS is locked by another program; nothing changed, try again !!",
                      out.splitlines())

    def test_a_failed_import_leaves_the_listing_and_none_of_its_temporary_files(self):
        listing = encode(1, name="Beta") + encode(2, name="Delta")
        self.dir.write("other.bbs", encode(1, name="Alpha"))
        self.dir.write("t.templ", b"BBSNAME:01-01#30\r\n")
        self.dir.write("list.txt", b"Gamma\r\n" * 2 + b"".join(b"Board %d\r\n" % n for n in range(9)))
        # (arguments, file size limit): the merged listing of three entries is more than the
        # limit lets through, so its commit fails after the " saved to file!" lines; eleven
        # converted entries are, so the template import fails writing bbs_temp.bbs.
        cases = [(["IMPORT", "QUILLARD", "other.bbs", "/P=X"], 1000, True),
                 (["IMPORT", "t.templ", "list.txt", "/P=X"], 4000, False)]
        for args, limit, saved_lines in cases:
            with self.subTest(args=args):
                self.dir.write("QUILLARD.BBS", listing)
                before = sorted(os.listdir(self.dir.path))
                status, out, err = run_plain(launched([program("quillkit")] + args, limit=limit),
                                             env={"QUILLARD": self.dir.path}, cwd=self.dir.path)
                self.assertEqual(status, 101, err)
                lines = out.decode("cp437").splitlines()
                if saved_lines:
                    self.assertIn("Alpha saved to file!", lines)
                    self.assertEqual(lines[-1],
                                     "!! The import was not saved: QUILLARD.BBS is as it was !!")
                else:
                    self.assertNotIn("not saved", out.decode("cp437"))
                self.assertEqual(self.listing(), listing)
                self.assertEqual(sorted(set(os.listdir(self.dir.path)) - {"QUILLARD.LCK"}),
                                 sorted(set(before) - {"QUILLARD.LCK"}))

    def test_import_waiting_for_a_door_save_keeps_both_changes(self):
        self.dir.write("QUILLARD.BBS", encode(1, name="Beta"))
        self.dir.write("other.bbs", encode(1, name="Alpha"))
        # The door holds the lock while it saves; the import starts meanwhile and must merge into
        # the listing as the door left it, not as it was when the import started.
        with ListingLock(self.dir.path):
            proc = subprocess.Popen([program("quillkit"), "IMPORT", "QUILLARD", "other.bbs", "/P=X"],
                                    cwd=self.dir.path, env={"QUILLARD": self.dir.path},
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_for_lock_wait(proc, self.dir.path)
            add_entry_in_place(self.dir.path, "Gamma")
        out, err = proc.communicate(timeout=60)
        status = proc.returncode
        self.assertEqual(status, 0, err)
        self.assertEqual([(e["number"], e["name"]) for e in decode(self.listing())],
                         [(1, "Alpha"), (2, "Beta"), (3, "Gamma")])

    def test_utf8_text_listing_imports_by_characters_in_code_page_437(self):
        self.dir.write("my.templ", b"BBSNAME:01-01#30\r\nSYSOPNAME:01-32#20\r\n"
                                   b"LOCATION:02-01#18\r\nNUMBER:02-20#15\r\nCOMMENTS1:03-05#60\r\n")
        # The columns count letters: each field starts where the template says.
        text = ("Caf\u00e9 Z\u00fcrich BBS                Zo\u00eb M\u00fcller\r\n"
                "Z\u00fcrich, CH         555 0101\r\n"
                "    \u20ac5 a month, Gr\u00fc\u00dfe\r\n")
        self.dir.write("utf8.txt", text.encode("utf-8"))
        status, out, err = run_kit(self.dir.path, "IMPORT", "my.templ", "utf8.txt", "/P=x")
        self.assertEqual(status, 0, err)
        entry = decode(self.listing())[0]
        cp437 = {k: v.encode("latin-1").decode("cp437") for k, v in entry.items() if k != "number"}
        self.assertEqual((cp437["name"], cp437["sysop"], cp437["location"], cp437["phone"]),
                         ("Caf\u00e9 Z\u00fcrich BBS".ljust(30), "Zo\u00eb M\u00fcller",
                          "Z\u00fcrich, CH".ljust(18), "5550101"))
        # The euro sign has no code page 437 form.
        self.assertEqual(cp437["comment1"], "?5 a month, Gr\u00fc\u00dfe")

    def test_quiet_import_shows_only_its_summary_lines(self):
        def per_entry(line):
            return line.startswith("++ Processing #") or line.endswith(" saved to file!")

        text = b"".join(b"Board %04d\r\n" % k for k in range(200))
        for mode, source, data in (("t.templ", "list.txt", text),
                                   ("QUILLARD", "other.bbs", encode(1, name="Gamma"))):
            runs = {}
            for extra in ([], ["/Q"], ["-q"]):
                with self.subTest(mode=mode, extra=extra):
                    d = ScratchDir()
                    self.addCleanup(d.cleanup)
                    d.write("QUILLARD.BBS", encode(1, name="Alpha"))
                    d.write("t.templ", b"BBSNAME:01-01#30\r\n")
                    d.write(source, data)
                    status, out, err = run_kit(d.path, "IMPORT", mode, source, "/P=X", *extra)
                    self.assertEqual(status, 0, err)
                    runs[tuple(extra)] = (out.decode("cp437").splitlines(), d.read("QUILLARD.BBS"))
            full, listing = runs[()]
            self.assertTrue(any(per_entry(line) for line in full))
            for extra in (("/Q",), ("-q",)):
                self.assertEqual(runs[extra], ([l for l in full if not per_entry(l)], listing))

    def test_ctrl_c_with_the_temporary_file_made_leaves_the_old_listing_and_no_temporary(self):
        old = encode(1, name="Beta") + encode(2, name="Beta") + encode(3, name="Alpha")
        for args in (["RENUMBER"], ["IMPORT", "QUILLARD", "other.bbs", "/P=X"]):
            with self.subTest(args=args):
                self.dir.cleanup()
                self.dir = ScratchDir()
                self.dir.write("other.bbs", encode(1, name="Gamma"))
                self.dir.write("QUILLARD.BBS", old)
                before = sorted(os.listdir(self.dir.path))
                # The lock held back the run; the Ctrl-C that came meanwhile is seen at the first
                # line it shows with its temporary file made.
                with ListingLock(self.dir.path):
                    proc = subprocess.Popen([program("quillkit")] + args, cwd=self.dir.path,
                                            env={"QUILLARD": self.dir.path},
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    wait_for_lock_wait(proc, self.dir.path)
                    proc.send_signal(signal.SIGINT)
                    wait_for_signal_taken(proc, signal.SIGINT)
                out, err = proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, 255, err)
                self.assertTrue(out.endswith(b"^C\n"), out[-200:])
                self.assertEqual(self.listing(), old)
                after = sorted(set(os.listdir(self.dir.path)) - {"QUILLARD.LCK"})
                self.assertEqual(after, sorted(set(before) - {"QUILLARD.LCK"}))

    def test_imports_and_door_saves_racing_lose_nothing(self):
        self.dir.write("QUILLARD.BBS", encode(1, name="Base"))
        self.dir.write("t.templ", b"BBSNAME:01-01#30\r\n")
        rounds = 4
        bad, failures = [], []
        stop = threading.Event()

        def watch():
            # Readers take no lock: the listing must always be there, whole and in order.
            path = self.dir.file("QUILLARD.BBS")
            while not stop.is_set():
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except FileNotFoundError:
                    bad.append("listing missing")
                    continue
                numbers = [e["number"] for e in decode(data)]
                if len(data) % 452 or numbers != list(range(1, len(numbers) + 1)):
                    bad.append("listing broken: %d bytes, %r" % (len(data), numbers[:5]))

        def doors():
            for r in range(rounds * 3):
                door_save(self.dir.path, "Door %02d" % r, hold=random.random() * 0.05)
                time.sleep(random.random() * 0.05)

        def importer(kind, n):
            # One run per entry, so that runs and saves interleave.
            for r in range(rounds):
                name = "%s %d-%d" % (kind, n, r)
                source = "%s%d-%d" % (kind, n, r)
                if kind == "List":
                    self.dir.write(source, encode(0, name=name))
                    args = ["IMPORT", "QUILLARD", source, "/P=X"]
                else:
                    self.dir.write(source, name.encode() + b"\r\n")
                    args = ["IMPORT", "t.templ", source, "/P=X"]
                done = subprocess.run([program("quillkit")] + args, cwd=self.dir.path,
                                      env={"QUILLARD": self.dir.path}, capture_output=True,
                                      timeout=120)
                if done.returncode != 0 or b"locked" in done.stdout:
                    failures.append((args, done.returncode, done.stderr))
                time.sleep(random.random() * 0.05)

        threads = [threading.Thread(target=watch), threading.Thread(target=doors)]
        threads += [threading.Thread(target=importer, args=(kind, n))
                    for kind in ("List", "Text") for n in range(2)]
        for t in threads:
            t.start()
        for t in threads[1:]:
            t.join()
        stop.set()
        threads[0].join()
        self.assertEqual(failures, [])
        self.assertEqual(bad, [])
        names = [e["name"].rstrip() for e in decode(self.listing())]
        expected = (["Base"] + ["Door %02d" % r for r in range(rounds * 3)]
                    + ["%s %d-%d" % (kind, n, r) for kind in ("List", "Text") for n in range(2)
                       for r in range(rounds)])
        self.assertEqual(sorted(names), sorted(expected))
        self.assertEqual([e["number"] for e in decode(self.listing())], list(range(1, len(names) + 1)))
        self.assertEqual(names, sorted(names, key=lambda n: n.upper()))


if __name__ == "__main__":
    unittest.main()
