"""A data directory shared by two users of one group (2770): the other user plants symbolic links,
under the exact name and in other capitals, at every name the door and the tool write, pointing at
a private file of the user who runs them. Nothing is ever written through a link or sent from
one: every operation works on a new regular file or stops with the run-time error report, the
listing loses nothing, and it keeps the mode the sysop gave it. Needs root to be two users."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest
import zipfile

from harness import ENTRY_SIZE, Terminal, program, run_plain, sample_records, dorinfo
from test_door_download import ZIP, ZMODEM, entries, listing_text, receive_by_zmodem
from test_tool_import import TEMPLATE, TEXT_LISTING
from test_upgrade import old_record

RUNNER, PLANTER, GROUP = 47101, 47102, 47100
SECRET = b"ssh-ed25519 AAAAC3 runner@home\n"


@unittest.skipUnless(os.geteuid() == 0, "two users need root")
class SharedDirectory(unittest.TestCase):
    """The directory, the two users and the programs run as the runner; no tests of its own."""

    # Who owns the data directory: the sysop, whose own links and files are trusted.
    OWNER = 0

    def setUp(self):
        self.saved_umask = os.umask(0o022)
        self.root = tempfile.mkdtemp(prefix="quill-shared-")
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home, 0o700)
        os.chown(self.home, RUNNER, RUNNER)
        self.secret = os.path.join(self.home, "authorized_keys")
        with open(self.secret, "wb") as f:
            f.write(SECRET)
        os.chown(self.secret, RUNNER, RUNNER)
        os.chmod(self.secret, 0o600)
        # Where a dangling link points: nothing may be made there.
        self.nowhere = os.path.join(self.home, "made-by-link")
        self.data = os.path.join(self.root, "data")
        os.mkdir(self.data)
        os.chown(self.data, self.OWNER, GROUP)
        os.chmod(self.data, 0o2770)

    def tearDown(self):
        os.umask(self.saved_umask)
        shutil.rmtree(self.root, ignore_errors=True)

    # --- the directory ----------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.data, name)

    def put(self, name, data, mode=0o660, owner=RUNNER):
        with open(self.path(name), "wb") as f:
            f.write(data.encode("cp437") if isinstance(data, str) else data)
        os.chown(self.path(name), owner, GROUP)
        os.chmod(self.path(name), mode)

    def plant(self, *names, dangling=False):
        """The other user's links, to the runner's private file or to where nothing is yet."""
        for name in names:
            os.symlink(self.nowhere if dangling else self.secret, self.path(name))
            os.lchown(self.path(name), PLANTER, GROUP)

    def assert_nothing_reached_through_a_link(self):
        with open(self.secret, "rb") as f:
            self.assertEqual(f.read(), SECRET)
        self.assertFalse(os.path.lexists(self.nowhere))

    def assert_no_link_is_left_under(self, *names):
        for name in names:
            self.assertFalse(os.path.islink(self.path(name)), name)

    def listing(self):
        with open(self.path("QUILLARD.BBS"), "rb") as f:
            return f.read()

    def names(self, data):
        return [e["name"] for e in entries(data)]

    def as_runner(self, argv):
        return ["setpriv", "--reuid=%d" % RUNNER, "--regid=%d" % GROUP, "--clear-groups", "--"] + argv

    def kit(self, *args):
        return run_plain(self.as_runner([program("quillkit")] + list(args)),
                         env={"QUILLARD": self.data + "/"}, cwd=self.data)

    def door(self, files=None, env=None):
        # A remote caller: in local mode the door runs no protocol program.
        self.put("DORINFO1.DEF", dorinfo(port="COM1"))
        for name, data in (files or {}).items():
            # The sysop's transfer definitions are run: no one else may write them.
            self.put(name, data, mode=0o644 if name == "QUILLARD.XFR" else 0o660)
        full_env = {"QUILLARD": self.data + "/", "DOORKIT_LOGDIR": self.data + "/"}
        full_env.update(env or {})
        door = Terminal(self.as_runner([program("quillard"), "/S=0", "/L=BBSLIST"]), env=full_env,
                        cwd=self.data, ansi_bbs=True)
        self.addCleanup(door.close)
        return door


class SharedDirectoryTest(SharedDirectory):
    # --- the door -----------------------------------------------------------------------------

    def add(self, door, name):
        door.send("a")
        door.wait_for("Enter name of BBS")
        for value in [name, "555-0100", "Springfield", "Sam Sysop", "Wildcat", "300-33600",
                      "24 hours", "FidoNet", "", "", ""]:
            door.send(value + "\r")
        door.wait_for("[1..9] to change or [E]nd Editing :")
        door.send("e")
        door.wait_for("[S]ave listing, [Q]uit without Saving :")
        door.send("s")
        door.wait_for("Entry has been saved to File..")
        door.wait_for("Entries] Enter Choice:", timeout=20)

    def nuke(self, door, number):
        door.send("n")
        door.wait_for("Enter Number of the entry you would like to NUKE")
        door.send("%d\r" % number)
        door.wait_for("Are you SURE about this? (Y/N)")
        door.send("y")
        door.wait_for("Entries] Enter Choice:", timeout=20)

    def test_the_door_adds_nukes_and_downloads_past_planted_links(self):
        self.put("QUILLARD.BBS", sample_records(3), mode=0o640)
        before = self.names(self.listing())
        planted = ["bbsrch001.bbs", "BBSRCH001.BBs", "temporv2.dat", "TEMPORV2.DAT", "temporv.dat",
                   "Temporv.dat", "QUILLARD.LCK", "BBSLIST.LST", "bbslist.lst", "BBSLIST.ZIP",
                   "BBSLIST.Zip", "debug.log"]
        self.plant(*planted)
        door = self.door(files={"QUILLARD.XFR": ZIP + ZMODEM},
                         env={"DOORKIT_DEBUG": self.path("debug.log")})
        door.wait_for("Entries] Enter Choice:", timeout=20)
        self.add(door, "Aardvark Acres")
        self.assertEqual(self.names(self.listing()), sorted(before + ["Aardvark Acres"]))
        self.nuke(door, 2)
        after = sorted(before + ["Aardvark Acres"])
        del after[1]
        self.assertEqual(self.names(self.listing()), after)

        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        received = tempfile.mkdtemp(prefix="quill-rz-", dir=self.root)
        finished, said = receive_by_zmodem(door, received)
        self.assertTrue(finished, said)
        self.assertEqual(os.listdir(received), ["BBSLIST.zip"])
        with zipfile.ZipFile(os.path.join(received, "BBSLIST.zip")) as archive:
            self.assertEqual(archive.read("BBSLIST.LST"), listing_text(entries(self.listing())))
        door.wait_for("Entries] Enter Choice:", timeout=20)
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)

        self.assert_nothing_reached_through_a_link()
        # The download's files are made in a private directory: the links at their names in the
        # data directory are never touched.
        self.assert_no_link_is_left_under(
            *[n for n in planted if n != "debug.log" and not n.upper().startswith("BBSLIST")])
        # The debug log is left out rather than written through its link.
        self.assertTrue(os.path.islink(self.path("debug.log")))
        # The listing is the runner's new file, with the sysop's mode and group.
        st = os.lstat(self.path("QUILLARD.BBS"))
        self.assertTrue(stat.S_ISREG(st.st_mode))
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o640)
        self.assertEqual(st.st_gid, GROUP)

    def test_an_archive_that_was_not_made_here_is_never_sent(self):
        """The archiver leaves nothing; the other user's link and his hard link to an old file
        stand under the archive's name in the capitals zip writes."""
        self.put("QUILLARD.BBS", sample_records(2))
        door = self.door(files={"QUILLARD.XFR": "[ZIP\r\n+true\r\n" + ZMODEM})
        door.wait_for("Entries] Enter Choice:", timeout=20)
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1")
        door.wait_for("Choose a Protocol or [Q]uit:")
        # Planted after the door cleared the name, before the protocol runs.
        self.plant("BBSLIST.zip")
        os.link(self.secret, self.path("BBSLIST.ZIP"))
        door.send("1")
        door.wait_for("ERROR! The file to send was not made: BBSLIST.ZIP", timeout=20)
        self.assertNotIn(b"**\x18B00", door.raw, "sz never started")
        door.wait_for("Entries] Enter Choice:", timeout=20)
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)
        self.assert_nothing_reached_through_a_link()

    def test_a_link_in_the_error_logs_place_is_a_run_time_error(self):
        for dangling in (False, True):
            with self.subTest(dangling=dangling):
                for name in ("QUILL001.ERR", "DORINFO1.DEF"):
                    if os.path.lexists(self.path(name)):
                        os.unlink(self.path(name))
                self.put("QUILLARD.BBS", sample_records(2))
                self.plant("QUILL001.ERR", dangling=dangling)
                door = self.door()
                door.wait_for("Entries] Enter Choice:", timeout=20)
                door.hang_up()
                # Carrier lost is code 1; the log it could not write turns it into error 5.
                self.assertEqual(door.wait_exit(), 5)
                self.assert_nothing_reached_through_a_link()
                self.assertEqual(len(self.listing()), 2 * ENTRY_SIZE)

    # --- the tool -----------------------------------------------------------------------------

    def test_the_tools_writers_work_past_planted_links(self):
        self.put("QUILLARD.BBS", sample_records(4), mode=0o640)
        before = self.names(self.listing())
        self.put("my.templ", TEMPLATE)
        self.put("bbses.txt", TEXT_LISTING)
        planted = ["temporv.dat", "TEMPORV.DAT", "temporv3.DAT", "TEMPORV3.dat", "bbs_temp.bbs",
                   "BBS_TEMP.BBS", "QUILLARD.LCK", "quillard.lck", "out.txt", "OUT.TXT", "s.ASC",
                   "s.asc", "s.ANS"]
        self.plant(*planted)
        runs = [("RENUMBER",), ("IMPORT", "my.templ", "bbses.txt", "/P=Jane_Doe"),
                ("LISTING", "out.txt"), ("SHORTLIST", "s")]
        for args in runs:
            status, out, err = self.kit(*args)
            self.assertEqual(status, 0, (args, out, err))
        self.assert_nothing_reached_through_a_link()
        self.assert_no_link_is_left_under(*planted)
        names = self.names(self.listing())
        for name in before:
            self.assertIn(name, names)
        self.assertGreater(len(names), len(before))
        self.assertEqual(stat.S_IMODE(os.lstat(self.path("QUILLARD.BBS")).st_mode), 0o640)
        for name in ("out.txt", "s.ASC", "s.ANS"):
            self.assertTrue(stat.S_ISREG(os.lstat(self.path(name)).st_mode), name)
        with open(self.path("out.txt"), "rb") as f:
            self.assertIn(b"BBS Name", f.read())

    def test_the_converter_past_planted_links(self):
        self.put("QUILLARD.BBS", b"".join(old_record("upgrade2", n) for n in range(1, 4)), mode=0o640)
        self.plant("quillard.tmp", "QUILLARD.TMP")
        status, out, err = run_plain(self.as_runner([program("upgrade2")]),
                                     stdin=b"y" + self.data.encode() + b"\n", cwd=self.data)
        self.assertEqual(status, 0, (out, err))
        self.assert_nothing_reached_through_a_link()
        self.assert_no_link_is_left_under("quillard.tmp", "QUILLARD.TMP")
        self.assertEqual(len(self.listing()), 3 * ENTRY_SIZE)
        self.assertEqual(stat.S_IMODE(os.lstat(self.path("QUILLARD.BBS")).st_mode), 0o640)


if __name__ == "__main__":
    unittest.main()
