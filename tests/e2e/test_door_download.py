"""The download as a caller gets it: the listing written as text, packed by zip when the caller
wants, and sent by lrzsz's sz to rz on the caller's side of the pseudo-terminal; the menus, the
aborts, and the programs that cannot run or leave nothing to send."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

from harness import Door, SOURCE_DIR, dorinfo
from records import decode as entries

MAKER = "Created by QUILLARD.EXE v3.30 - the Quillard Team"
ZMODEM = "#Zmodem\r\n@sz\r\n"
ZIP = "[ZIP\r\n+zip -j -q *F\r\n"
# rz's closing header: the end of a transfer.
ZFIN = b"**\x18B08"
NOW = b"Start Download on your communication program NOW!"
ERROR_COLOUR = (14, 5)  # yellow on magenta, the default error-message colour


def sample_listing():
    with open(os.path.join(SOURCE_DIR, "sample", "QUILLARD.BBS"), "rb") as f:
        return f.read()


def listing_text(selected, bbs="QUILL POINT BBS"):
    """The bytes of the text listing: three header lines, then eleven lines per entry."""
    def centred(text):
        return ";" + " " * ((79 - len(text)) // 2) + text

    lines = [centred("BBS Listing from " + bbs), centred(MAKER), ";"]
    for e in selected:
        lines += [
            "BBS Name  : " + e["name"].ljust(30) + " Number    : " + e["phone"].ljust(13),
            "Location  : " + e["location"].ljust(30),
            "Sysop     : " + e["sysop"].ljust(30) + " Software  : " + e["software"].ljust(30),
            "Baudrates : " + e["baud"].ljust(30) + " Hours     : " + e["hours"].ljust(20),
            "Networks  : " + e["networks"].ljust(60),
            "Comments  :",
            e["comment1"].ljust(60), e["comment2"].ljust(60), e["comment3"].ljust(60),
            ";", ";",
        ]
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def receive_by_zmodem(door, directory, timeout=60):
    """Runs rz in `directory` as the caller's communication program: once sz has started on the
    door's line, every byte of the pseudo-terminal goes to rz and rz's answers back to it, up to
    rz's closing header. Returns whether rz got that far, and what it said."""
    door.wait_raw(b"**\x18B00")  # sz's first header: it runs and has the line
    pending = door.raw[door.raw.index(NOW) + len(NOW):]
    rz = subprocess.Popen(["rz", "-y"], cwd=directory, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    to_rz, from_rz = rz.stdin.fileno(), rz.stdout.fileno()
    os.write(to_rz, pending)
    answered = b""
    deadline = time.time() + timeout
    while rz.poll() is None and time.time() < deadline:
        ready, _, _ = select.select([door.master, from_rz], [], [], 0.2)
        if door.master in ready:
            try:
                os.write(to_rz, os.read(door.master, 65536))
            except (BrokenPipeError, OSError):
                pass
        if from_rz in ready and ZFIN not in answered:
            chunk = os.read(from_rz, 65536)
            answered = (answered + chunk)[-64:]
            os.write(door.master, chunk)
        if ZFIN in answered:
            # The file is complete. sz drops its closing "OO" when it flushes the line on a
            # pseudo-terminal, and rz would answer the door's next screen with its closing
            # header again: those bytes would reach the door as keys, so they stop here.
            break
    if rz.poll() is None:
        rz.kill()
    rz.wait()
    return ZFIN in answered, rz.stderr.read().decode("latin-1")


class DownloadTestCase(unittest.TestCase):
    def start(self, xfr, args=("/S=0", "/L=BBSLIST"), **kwargs):
        """A remote caller on the door's standard input and output, unless `drop` says else."""
        kwargs.setdefault("drop", dorinfo(port="COM1"))
        files = {} if xfr is None else {"QUILLARD.XFR": xfr}
        door = Door(list(args), listing=kwargs.pop("listing", sample_listing()), files=files,
                    **kwargs)
        self.addCleanup(door.close)
        door.wait_for("Enter Choice:")
        return door

    def receive_directory(self):
        path = tempfile.mkdtemp(prefix="quill-rz-")
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def back_at_the_browser(self, door):
        door.wait_for("Entries] Enter Choice:", timeout=20)

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)

    def screen(self, door):
        return "\n".join(row.rstrip() for row in door.rows())


class DebugLogTest(DownloadTestCase):
    def test_the_debug_log_says_how_the_door_was_set_up_and_what_it_ran(self):
        debug = os.path.join(self.receive_directory(), "quill.dbg")
        xfr = "#Echo\r\n@/bin/echo -n\r\n#Missing\r\n@nosuchprogram -x\r\n"
        door = self.start(xfr, env={"DOORKIT_DEBUG": debug, "DOORKIT_IDLE": "200",
                                    "QUILLARD_LOCKWAIT": "2.5"})
        for protocol in ("1", "2"):
            door.send("d")
            door.wait_for("Choose a Protocol or [Q]uit:")
            door.send(protocol)
            self.back_at_the_browser(door)
        self.quit(door)
        with open(debug, "rb") as f:
            text = f.read().decode("cp437")
        stamp = r"\d\d-\d\d-\d\d \d\d:\d\d:\d\d "
        for line in ("setting DOORKIT_DEBUG=" + re.escape(debug),
                     "setting DOORKIT_IDLE=200",
                     "unset: DOORKIT_PORT, DOORKIT_CHARSET, .*DOORKIT_SYSOP_LEVEL",
                     "drop file .*/DORINFO1.DEF, read as DORINFO",
                     'caller "Alice Archer", security 100, 60 minutes, sysop "Sysop Quill", '
                     'BBS "QUILL POINT BBS", node 001 \\(the drop file\'s 1\\)',
                     "link: caller on standard input and output, code page 437; no local screen",
                     "node 001, data directory .*, listing lock wait 2500 ms, "
                     "command line: /S=0 /L=BBSLIST",
                     "running /bin/echo -n BBSLIST.LST in .*",
                     "program ended with status 0",
                     "program nosuchprogram not found in the current directory or on PATH",
                     "end with code 0",
                     "Trapexit Begin"):
            self.assertRegex(text, stamp + line + "\r\n")


class RealDownloadTest(DownloadTestCase):
    def test_the_caller_is_told_the_files_name_not_where_the_server_keeps_it(self):
        node = os.path.join(self.receive_directory(), "drop", "node2")
        os.makedirs(node)
        door = self.start(ZMODEM, args=("/S=0", "/L=" + node + "/BBSLIST"))
        door.send("d")
        door.wait_for("Choose a Protocol or [Q]uit:")
        screen = self.screen(door)
        self.assertIn("BBS Listing file to be transferred: BBSLIST.LST\n", screen)
        self.assertNotIn("node2", screen)
        door.send("q")
        self.back_at_the_browser(door)
        self.quit(door)

    def test_complete_listing_by_zmodem(self):
        door = self.start(ZMODEM)
        door.send("d")
        door.wait_for("Choose a Protocol or [Q]uit:")
        screen = self.screen(door)
        self.assertIn("BBS Listing Door : Download the BBS Listing", door.row(1))
        # No search, so no question; no archive format, so no archive menu.
        self.assertNotIn("COMPLETE", screen)
        self.assertNotIn("Archive", screen)
        self.assertIn("BBS Listing file to be transferred: BBSLIST.LST", screen)
        self.assertIn(" " * 10 + "Available Protocols", screen)
        self.assertIn("[1] Zmodem", screen)

        door.send("1")
        door.wait_for("Start Download on your communication program NOW!")
        self.assertIn(" >> Zmodem Protocol <<", self.screen(door))
        received = self.receive_directory()
        finished, said = receive_by_zmodem(door, received)
        self.assertTrue(finished, said)
        self.assertEqual(os.listdir(received), ["BBSLIST.LST"])
        with open(os.path.join(received, "BBSLIST.LST"), "rb") as f:
            got = f.read()
        self.assertEqual(got, listing_text(entries(sample_listing())))
        self.assertEqual(got.count(b"\r\n"), 3 + 11 * len(entries(sample_listing())))

        self.back_at_the_browser(door)
        self.assertFalse(door.dir.exists("BBSLIST.LST"), "the file sent is deleted")
        self.quit(door)

    def test_zip_archive_of_the_listing(self):
        door = self.start(ZIP + ZMODEM)
        door.send("D")
        door.wait_for("Choose a Archive Format or [N]one:")
        screen = self.screen(door)
        self.assertIn(" " * 7 + "Available Archive Formats", screen)
        self.assertIn("[1] ZIP", screen)
        row = next(n for n in range(1, 26) if "Available Archive Formats" in door.row(n))
        self.assertEqual(door.colours(row, 1)[:2], (15, 4))
        self.assertEqual(door.colours(row, 41)[:2], (15, 4))  # 41 columns wide

        door.send("1")
        door.wait_for("Choose a Protocol or [Q]uit:")
        screen = self.screen(door)
        self.assertIn(" >> ZIP Format Selected <<", screen)
        self.assertIn("BBS Listing file to be transferred: BBSLIST.ZIP", screen)
        door.send("1")
        received = self.receive_directory()
        finished, said = receive_by_zmodem(door, received)
        self.assertTrue(finished, said)
        # zip names its archive in small letters; the door finds it whatever the case.
        self.assertEqual(os.listdir(received), ["BBSLIST.zip"])
        with zipfile.ZipFile(os.path.join(received, "BBSLIST.zip")) as archive:
            self.assertEqual(archive.namelist(), ["BBSLIST.LST"])
            self.assertEqual(archive.read("BBSLIST.LST"), listing_text(entries(sample_listing())))

        self.back_at_the_browser(door)
        # Both were made in a private directory, which is gone with them.
        self.assertFalse(door.dir.exists("BBSLIST.zip"))
        self.assertFalse(door.dir.exists("BBSLIST.LST"))
        self.quit(door)

    def test_searched_download_holds_only_the_matches(self):
        door = self.start(ZMODEM)
        door.send("s")
        door.wait_for("Keyword to search for:")
        door.send("3")
        door.send("york\r")
        door.wait_for("6 Entries Meet Above Criteria")
        door.send("d")
        door.wait_for("[6 Entries]")
        door.send("d")
        door.wait_for("Would you like to download")
        self.assertIn("Would you like to download the COMPLETE or the Searched listing?",
                      self.screen(door))
        self.assertIn("[1] Complete Listing\n[2] Searched Listing", self.screen(door))
        door.send("x3")  # other keys are not taken
        door.send("2")
        door.wait_for("Enter Choice: Searched Listing")
        door.wait_for("BBS Listing file to be transferred: BBSLIST.SCH")
        door.send("1")
        received = self.receive_directory()
        finished, said = receive_by_zmodem(door, received)
        self.assertTrue(finished, said)
        with open(os.path.join(received, "BBSLIST.SCH"), "rb") as f:
            got = f.read()
        matches = [e for e in entries(sample_listing()) if "YORK" in e["location"].upper()]
        self.assertEqual(len(matches), 6)
        self.assertEqual(got, listing_text(matches))
        self.back_at_the_browser(door)
        self.quit(door)


class DownloadMessagesTest(DownloadTestCase):
    def test_no_transfer_definitions(self):
        door = self.start(None)
        door.send("d")
        door.wait_for("ERROR! Inform Sysop that no Protocol Definitions are Declared!")
        row = next(n for n in range(1, 26) if "ERROR! Inform Sysop" in door.row(n))
        self.assertEqual(door.colours(row, 1)[:2], ERROR_COLOUR)
        self.back_at_the_browser(door)
        self.assertFalse(door.dir.exists("BBSLIST.LST"))
        self.quit(door)

    def test_no_archiving_and_quit_at_the_protocol_menu(self):
        door = self.start(ZIP + ZMODEM)
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("2q")  # neither a format nor N
        door.send("n")
        door.wait_for("Choose a Protocol or [Q]uit:")
        self.assertIn("   No Archiving Selected!", self.screen(door))
        self.assertIn("BBS Listing file to be transferred: BBSLIST.LST", self.screen(door))
        door.send("q")
        door.wait_for("  Download Aborted!")
        self.back_at_the_browser(door)
        self.assertFalse(door.dir.exists("BBSLIST.LST"), "an aborted download still deletes")
        self.quit(door)

    def test_only_q_without_protocols(self):
        door = self.start("; nothing declared\r\n")
        door.send("d")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        door.send("Q")
        door.wait_for("  Download Aborted!")
        self.back_at_the_browser(door)
        self.quit(door)

    def test_a_program_that_cannot_start_is_reported_and_the_door_goes_on(self):
        door = self.start("#Missing\r\n@no-such-protocol -x\r\n")
        door.send("d")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        door.wait_for("ERROR! Inform Sysop that no-such-protocol could not be started!", timeout=5)
        row = next(n for n in range(1, 26) if "could not be started" in door.row(n))
        self.assertEqual(door.colours(row, 1)[:2], ERROR_COLOUR)
        self.back_at_the_browser(door)
        self.assertFalse(door.dir.exists("BBSLIST.LST"))
        self.quit(door)

    def test_an_archiver_that_writes_nothing_is_told_and_the_door_goes_on(self):
        door = self.start("[ZIP\r\n+true\r\n#Nothing\r\n@true\r\n")
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        door.wait_for("ERROR! The file to send was not made: BBSLIST.ZIP")
        self.back_at_the_browser(door)
        self.quit(door)


class LocalModeTest(DownloadTestCase):
    def test_the_sysop_is_shown_the_file_and_no_protocol_runs(self):
        door = self.start(ZIP + ZMODEM, drop=dorinfo(port="COM0"))
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1")
        door.wait_for("Hit a Key!! (the file is removed then)")
        shown = self.screen(door)
        self.assertIn("BBS Listing file to be transferred: BBSLIST.ZIP", shown)
        # zip names its archive itself: the path shown is the file as it is, in the download's
        # private directory.
        path = re.search(r"The file to send is\n(/\S+/quillard-[\w-]+/BBSLIST\.zip)\n", shown)
        self.assertTrue(path, shown)
        path = path.group(1)
        self.assertEqual(os.stat(os.path.dirname(path)).st_mode & 0o777, 0o700)
        self.assertNotIn(b"Choose a Protocol", door.raw)
        self.assertNotIn(NOW, door.raw)
        # The archive is there to take while the door waits.
        with zipfile.ZipFile(path) as archive:
            self.assertEqual(archive.namelist(), ["BBSLIST.LST"])
        door.send(" ")
        self.back_at_the_browser(door)
        self.assertNotIn(b"**\x18B", door.raw, "sz never ran")
        self.assertFalse(os.path.exists(os.path.dirname(path)))
        self.quit(door)


class CommandLineTest(DownloadTestCase):
    def test_shell_characters_reach_the_program_as_plain_arguments(self):
        # printf writes each argument in angle brackets; no shell ever sees the line. The caller
        # is on COM1, so *P is 1.
        # (The parameters are cut at 75 characters.)
        parameters = ";touch${IFS}pwned $(touch pwned) `touch pwned` a|b>out * 'q' -p*P"
        door = self.start("#Echo\r\n@printf <%s>\\n " + parameters + "\r\n")
        door.send("d")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        door.wait_raw(b"<BBSLIST.LST>")
        out = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", door.raw[door.raw.index(NOW):].decode("cp437"))
        arguments = [line.strip()[1:-1] for line in out.splitlines() if line.strip().startswith("<")]
        self.assertEqual(arguments, [
            ";touch${IFS}pwned", "$(touch", "pwned)", "`touch", "pwned`", "a|b>out", "*", "'q'", "-p1", "BBSLIST.LST"])
        self.back_at_the_browser(door)
        for name in ("pwned", "out"):
            self.assertFalse(door.dir.exists(name))
        self.quit(door)


if __name__ == "__main__":
    unittest.main()
