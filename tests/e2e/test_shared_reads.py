"""What the programs read and run from a data directory that another member of its group may
write (2770, owned by the sysop): transfer definitions that someone else could have written are
not run, another user's links are not followed while the sysop's are, a FIFO in a file's place
neither hangs a program nor feeds it, and an end signal ends the door in every state. Needs root
to be three users."""

import fcntl
import os
import signal
import stat
import time
import unittest

from harness import entry_record, program, read_log, sample_records
from test_shared_directory import GROUP, PLANTER, RUNNER, SECRET, SharedDirectory
from test_tool_import import TEMPLATE, TEXT_LISTING

SYSOP = 47103
# A protocol that shows it ran: printf writes its first argument on the caller's line.
MARK = "#Mark\r\n@printf <ran>\r\n"
NOT_DECLARED = "ERROR! Inform Sysop that no Protocol Definitions are Declared!"
# What a secret listing would show, had a link to it been followed.
HIDDEN = "Secret Hideout"


class TrustedReadsTest(SharedDirectory):
    OWNER = SYSOP

    def setUp(self):
        super().setUp()
        # The sysop's own files, outside the shared directory.
        self.sysop_home = os.path.join(self.root, "sysop")
        os.mkdir(self.sysop_home, 0o755)
        os.chown(self.sysop_home, SYSOP, SYSOP)

    def sysop_file(self, name, data):
        path = os.path.join(self.sysop_home, name)
        with open(path, "wb") as f:
            f.write(data.encode("cp437") if isinstance(data, str) else data)
        os.chown(path, SYSOP, SYSOP)
        os.chmod(path, 0o644)
        return path

    def link(self, name, target, owner):
        os.symlink(target, self.path(name))
        os.lchown(self.path(name), owner, GROUP)

    def clear(self, *names):
        for name in names:
            if os.path.lexists(self.path(name)):
                os.unlink(self.path(name))

    def error_log(self):
        return read_log(self.data, "QUILL001.ERR") or ""

    def at_browser(self, door):
        door.wait_for("Entries] Enter Choice:", timeout=20)

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)

    # --- the transfer definitions ----------------------------------------------------------

    def test_transfer_definitions_run_only_when_no_one_else_could_change_them(self):
        sysops = self.sysop_file("quillard.xfr", MARK)
        cases = [
            # (what, how it is put there, run, the reason logged)
            ("the door user's", lambda: self.put("QUILLARD.XFR", MARK, 0o644), True, None),
            ("the sysop's", lambda: self.put("QUILLARD.XFR", MARK, 0o644, owner=SYSOP), True,
             None),
            ("the sysop's link", lambda: self.link("QUILLARD.XFR", sysops, SYSOP), True, None),
            ("another user's", lambda: self.put("QUILLARD.XFR", MARK, 0o644, owner=PLANTER),
             False, "it belongs to user %d, who is not trusted" % PLANTER),
            ("group-writable", lambda: self.put("QUILLARD.XFR", MARK, 0o664), False,
             "its group or others may write it"),
            ("another user's link", lambda: self.link("QUILLARD.XFR", sysops, PLANTER), False,
             "it is a link of user %d's, who is not trusted" % PLANTER),
        ]
        self.put("QUILLARD.BBS", sample_records(2))
        for what, make, runs, reason in cases:
            with self.subTest(what):
                self.clear("QUILLARD.XFR", "QUILL001.ERR")
                make()
                door = self.door()
                self.at_browser(door)
                door.send("d")
                if runs:
                    door.wait_for("Choose a Protocol or [Q]uit:")
                    door.send("1")
                    door.wait_raw(b"<ran>")
                else:
                    door.wait_for(NOT_DECLARED)
                    self.assertIn("QUILLARD.XFR was not read: " + reason, self.error_log())
                self.at_browser(door)
                self.quit(door)
                self.assertEqual(b"<ran>" in door.raw, runs)

    # --- links and FIFOs at the files that are read ------------------------------------------

    def test_another_users_links_are_not_followed_and_the_sysops_are(self):
        # The runner's private listing, as the other user would have it shown or exported.
        with open(self.secret, "wb") as f:
            f.write(entry_record(1, HIDDEN) + SECRET)
        self.put("my.templ", TEMPLATE)
        self.put("bbses.txt", TEXT_LISTING)
        self.put("QUILLARD.XFR", MARK, 0o644)
        for name in ("QUILLARD.BBS", "QUILLARD.CLR"):
            self.link(name, self.secret, PLANTER)
        door = self.door()
        # The listing is one that is not there: the door offers a first entry and N ends it.
        door.wait_for("Would you like to create a FIRST LISTING?", timeout=20)
        door.send("n")
        self.assertEqual(door.wait_exit(), 0)
        self.assertNotIn(HIDDEN.encode(), door.raw)

        self.clear("QUILLARD.BBS")
        self.put("QUILLARD.BBS", sample_records(2))
        for name in ("BBSHELP2.ANS", "BBSHELP2.ASC"):
            self.link(name, self.secret, PLANTER)
        door = self.door()
        self.at_browser(door)
        door.send("h")
        door.wait_for("ShowFile Error: missing file:")
        door.send(" ")
        self.at_browser(door)
        self.quit(door)
        self.assertNotIn(SECRET, door.raw)
        self.clear("QUILLARD.BBS")
        self.link("QUILLARD.BBS", self.secret, PLANTER)
        log = self.error_log()
        for name in ("QUILLARD.BBS", "BBSHELP2.ASC", "QUILLARD.CLR"):
            self.assertIn(self.path(name) + " was not read: it is a link of user %d's" % PLANTER,
                          log)

        # The tool: nothing of the listing's target exported or written back, and it says why.
        status, out, err = self.kit("JSON", "out.json")
        self.assertEqual(status, 2, (out, err))
        self.assertIn(b"QUILLARD.BBS was not read: it is a link of user", err)
        status, out, err = self.kit("RENUMBER")
        self.assertEqual(status, 2, (out, err))
        self.assertTrue(os.path.islink(self.path("QUILLARD.BBS")))
        self.assertFalse(os.path.exists(self.path("out.json")))
        # A template behind another user's link is one that is not there.
        self.clear("QUILLARD.BBS")
        self.put("QUILLARD.BBS", sample_records(2))
        self.clear("my.templ")
        self.link("my.templ", self.secret, PLANTER)
        status, out, err = self.kit("IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe")
        self.assertEqual(status, 2, (out, err))
        self.assertIn(b"my.templ was not read", err)
        with open(self.secret, "rb") as f:
            self.assertEqual(f.read(), entry_record(1, HIDDEN) + SECRET)

        # The sysop's links are the sysop's files: followed.
        page = self.sysop_file("help.asc", "The sysop's own help page\r\n")
        listing = self.sysop_file("listing.bbs", sample_records(3))
        templ = self.sysop_file("my.templ", TEMPLATE)
        self.clear("QUILLARD.BBS", "BBSHELP2.ANS", "BBSHELP2.ASC", "QUILLARD.CLR", "my.templ")
        self.link("BBSHELP2.ASC", page, SYSOP)
        self.link("QUILLARD.BBS", listing, SYSOP)
        self.link("my.templ", templ, SYSOP)
        status, out, err = self.kit("JSON", "out.json")
        self.assertEqual(status, 0, (out, err))
        status, out, err = self.kit("IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe")
        self.assertEqual(status, 0, (out, err))
        door = self.door()
        self.at_browser(door)
        door.send("h")
        door.wait_for("The sysop's own help page")
        door.send(" ")
        self.at_browser(door)
        self.quit(door)

    def test_a_fifo_in_a_files_place_neither_hangs_nor_feeds(self):
        os.mkfifo(self.path("QUILLARD.BBS"))
        started = time.monotonic()
        status, out, err = self.kit("RENUMBER")
        self.assertEqual(status, 2, (out, err))
        self.assertIn(b"QUILLARD.BBS was not read: it is not a regular file", err)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("QUILLARD.BBS")).st_mode))

        # The import's converted entries are written to a file of its own, not into the pipe.
        self.clear("QUILLARD.BBS")
        self.put("QUILLARD.BBS", sample_records(2))
        self.put("my.templ", TEMPLATE)
        self.put("bbses.txt", TEXT_LISTING)
        os.mkfifo(self.path("bbs_temp.bbs"))
        status, out, err = self.kit("IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe")
        self.assertEqual(status, 0, (out, err))
        self.assertTrue(stat.S_ISREG(os.lstat(self.path("bbs_temp.bbs")).st_mode))

        # The end of a call with a FIFO at its log: the log is refused, the door ends.
        os.mkfifo(self.path("QUILL001.ERR"))
        os.chown(self.path("QUILL001.ERR"), PLANTER, GROUP)
        os.chmod(self.path("QUILL001.ERR"), 0o666)
        door = self.door()
        self.at_browser(door)
        door.hang_up()
        self.assertEqual(door.wait_exit(timeout=20), 5)
        self.assertLess(time.monotonic() - started, 60)

    # --- the end signals ---------------------------------------------------------------------

    def test_sigterm_ends_the_door_in_every_state(self):
        # A protocol that ignores SIGTERM and would run for a minute.
        stubborn = self.sysop_file("stubborn.sh", "trap '' TERM\nsleep 60\n")
        self.put("QUILLARD.XFR", "#Stubborn\r\n@/bin/sh %s\r\n" % stubborn, 0o644)
        self.put("QUILLARD.BBS", sample_records(20))
        # One line far longer than the pseudo-terminal's buffer takes.
        self.put("BBSHELP2.ASC", "X" * 400000 + "\r\n")

        def at_the_key_wait(door):
            self.at_browser(door)
            return True

        def in_a_program(door):
            self.at_browser(door)
            door.send("d")
            door.wait_for("Choose a Protocol or [Q]uit:")
            door.send("1")
            door.wait_for("Start Download on your communication program NOW!")
            time.sleep(0.5)
            return True

        def writing_to_a_caller_who_does_not_read(door):
            self.at_browser(door)
            door.send("h")
            time.sleep(1)
            # Nothing more is read from here on: the door's writes wait.
            return False

        def waiting_for_the_listings_lock(door):
            # Another program holds the lock, and the sysop lets a save wait two minutes for it:
            # the door ends from the wait itself (the end timer stands behind it).
            self.at_browser(door)
            door.send("a")
            door.wait_for("Enter name of BBS")
            for value in ["Aardvark Acres", "555-0100", "Springfield", "Sam Sysop", "Wildcat",
                          "300-33600", "24 hours", "FidoNet", "", "", ""]:
                door.send(value + "\r")
            door.wait_for("[1..9] to change or [E]nd Editing :")
            door.send("e")
            door.wait_for("[S]ave listing, [Q]uit without Saving :")
            door.send("s")
            time.sleep(1)
            return True

        self.put("QUILLARD.LCK", "")
        with open(self.path("QUILLARD.LCK"), "r+") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            states = (at_the_key_wait, in_a_program, writing_to_a_caller_who_does_not_read,
                      waiting_for_the_listings_lock)
            for state in states:
                with self.subTest(state.__name__):
                    self.end_by_sigterm(state)

    def end_by_sigterm(self, state):
        """Brings a new door to `state`, sends SIGTERM: status 255 within 25 s."""
        door = self.door(env={"QUILLARD_LOCKWAIT": "120"})
        reading = state(door)
        started = time.monotonic()
        os.kill(door.process.pid, signal.SIGTERM)
        if reading:
            self.assertEqual(door.wait_exit(timeout=30), 255)
        else:
            self.assertEqual(door.process.wait(timeout=30), 255)
        self.assertLess(time.monotonic() - started, 25)


if __name__ == "__main__":
    unittest.main()
