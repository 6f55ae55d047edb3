"""The download in a data directory that another member of its group may write: the files to
send are made in a fresh 0700 directory of the door's user, the archiver and the protocol run
there, and the directory is gone after the download and after any end of the door; the other
user, swapping links in for the files as fast as he can, never gets anything but what the door
made sent. Needs root to be two users."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
import zipfile

from harness import sample_records
from test_door_download import ZIP, ZMODEM, entries, listing_text, receive_by_zmodem
from test_shared_directory import GROUP, PLANTER, RUNNER, SECRET, SharedDirectory

# The other user's loop: every name the download could use, in the data directory and in every
# directory of the door's under the temporary directory, replaced by a link to the runner's
# private file, until told to stop or for at most a minute.
SWAPPER = textwrap.dedent("""
    import glob, os, sys, time
    data, tmp, secret, stop = sys.argv[1:5]
    names = ["BBSLIST.LST", "BBSLIST.ZIP", "BBSLIST.zip", "bbslist.lst"]
    deadline = time.time() + 60
    rounds = 0
    while not os.path.exists(stop) and time.time() < deadline:
        for directory in [data] + glob.glob(os.path.join(tmp, "quillard-*")):
            for name in names:
                path = os.path.join(directory, name)
                try:
                    os.unlink(path)
                except OSError:
                    pass
                try:
                    os.symlink(secret, path)
                except OSError:
                    pass
        rounds += 1
    print(rounds)
""")


class SharedDownloadTest(SharedDirectory):
    def setUp(self):
        super().setUp()
        # The system's temporary directory, as /tmp is: sticky and open to all.
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)
        os.chmod(self.tmp, 0o1777)
        self.put("QUILLARD.BBS", sample_records(5))

    def door_with(self, xfr):
        self.put("QUILLARD.XFR", xfr, 0o644)
        door = self.door(env={"TMPDIR": self.tmp})
        door.wait_for("Entries] Enter Choice:", timeout=20)
        return door

    def private_directories(self):
        return glob.glob(os.path.join(self.tmp, "quillard-*"))

    def download(self, door, archive):
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1" if archive else "n")
        door.wait_for("Choose a Protocol or [Q]uit:")
        door.send("1")
        received = tempfile.mkdtemp(prefix="quill-rz-", dir=self.root)
        finished, said = receive_by_zmodem(door, received)
        self.assertTrue(finished, said)
        door.wait_for("Entries] Enter Choice:", timeout=20)
        (name,) = os.listdir(received)
        with open(os.path.join(received, name), "rb") as f:
            return name, f.read()

    def test_the_files_to_send_live_in_a_private_directory_that_is_gone_after_the_call(self):
        # A protocol that tells where it runs and what it sees there.
        probe = os.path.join(self.home, "probe")
        os.makedirs(probe, exist_ok=True)
        os.chown(probe, RUNNER, GROUP)
        script = os.path.join(self.root, "probe.sh")
        with open(script, "w") as f:
            f.write('stat -c "%%a %%u %%n" . "$1" > %s/seen\n' % probe)
        os.chmod(script, 0o755)
        # What a killed door left (its process is gone), and a directory of a running one.
        gone = subprocess.Popen(["true"])
        gone.wait()
        left = os.path.join(self.tmp, "quillard-%d-AbCdEf" % gone.pid)
        running = os.path.join(self.tmp, "quillard-%d-GhIjKl" % os.getpid())
        for directory in (left, running):
            os.mkdir(directory, 0o700)
            open(os.path.join(directory, "BBSLIST.LST"), "w").close()
            os.chown(directory, RUNNER, GROUP)
        door = self.door_with(ZIP + "#Probe\r\n@/bin/sh %s\r\n" % script)
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        door.send("1")
        door.wait_for("Choose a Protocol or [Q]uit:")
        # The name the caller is told stays the one of /L=.
        self.assertIn("BBS Listing file to be transferred: BBSLIST.ZIP", "\n".join(door.rows()))
        door.send("1")
        door.wait_for("Entries] Enter Choice:", timeout=20)
        with open(os.path.join(probe, "seen")) as f:
            directory, archive = [line.split() for line in f.read().splitlines()]
        self.assertEqual(directory[:2], ["700", str(RUNNER)])
        self.assertEqual(archive[2], "BBSLIST.zip")
        self.assertEqual(self.private_directories(), [running], "gone after the download")
        shutil.rmtree(running)
        # Nothing of the download in the data directory either.
        self.assertEqual(sorted(n for n in os.listdir(self.data) if n.upper().startswith("BBSLIST")),
                         [])

        # Ended in the middle of a download, the door leaves no directory behind either.
        door.send("d")
        door.wait_for("Choose a Archive Format or [N]one:")
        self.assertEqual(len(self.private_directories()), 1)
        os.kill(door.process.pid, signal.SIGTERM)
        self.assertEqual(door.wait_exit(timeout=20), 255)
        self.assertEqual(self.private_directories(), [])

    def test_files_swapped_in_by_another_user_are_never_sent(self):
        stop = os.path.join(self.root, "stop")
        swapper = subprocess.Popen(
            ["setpriv", "--reuid=%d" % PLANTER, "--regid=%d" % GROUP, "--clear-groups", "--",
             sys.executable, "-c", SWAPPER, self.data, self.tmp, self.secret, stop],
            stdout=subprocess.PIPE)
        self.addCleanup(swapper.kill)
        door = self.door_with(ZIP + ZMODEM)
        made = listing_text(entries(sample_records(5)))
        try:
            for archive in (False, True, False):
                name, got = self.download(door, archive)
                if archive:
                    self.assertEqual(name, "BBSLIST.zip")
                    path = os.path.join(self.root, "got.zip")
                    with open(path, "wb") as f:
                        f.write(got)
                    with zipfile.ZipFile(path) as zipped:
                        self.assertEqual(zipped.read("BBSLIST.LST"), made)
                else:
                    self.assertEqual((name, got), ("BBSLIST.LST", made))
                self.assertNotIn(SECRET, got)
        finally:
            open(stop, "w").close()
            rounds = int(swapper.communicate(timeout=30)[0] or 0)
        self.assertGreater(rounds, 10, "the other user kept swapping while the door worked")
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)
        self.assert_nothing_reached_through_a_link()


if __name__ == "__main__":
    unittest.main()
