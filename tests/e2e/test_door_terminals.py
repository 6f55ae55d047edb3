"""What each kind of terminal gets from the door: a remote caller on standard input/output sees
only what is meant for the caller, the sysop's local screen (DOORKIT_LOCAL) gets the rest, and a
UTF-8 terminal in local mode gets the box characters and accented letters right."""

import os
import select
import signal
import unittest

from harness import Door, dorinfo, sample_records

# Texts that only the local screen may show.
LOCAL_ONLY = ["Desqview not detected...", "Fossil", " - Terminate - ", "Node 001", "QUILLARD v3.30",
              "Carrier lost", "Carrier Lost"]


class LocalScreen:
    """A second pseudo-terminal standing in for the sysop's screen."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        self.data = b""

    def read(self):
        while True:
            try:
                ready, _, _ = select.select([self.master], [], [], 0.2)
                if not ready:
                    break
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.data += chunk
        return self.data.decode("cp437", "replace")

    def close(self):
        os.close(self.master)
        os.close(self.slave)


class RemoteCallerTest(unittest.TestCase):
    def start(self, args=("/S=0",), env=None, **kwargs):
        door = Door(list(args), drop=dorinfo(port="COM1"), env=env, **kwargs)
        self.addCleanup(door.close)
        return door

    def assert_nothing_local(self, door):
        raw = door.raw.decode("cp437")
        for text in LOCAL_ONLY:
            self.assertNotIn(text, raw)

    def test_browse_and_quit(self):
        local = LocalScreen()
        self.addCleanup(local.close)
        door = self.start(listing=sample_records(3), env={"DOORKIT_LOCAL": local.path})
        door.wait_for("Enter Choice:")
        self.assertTrue(door.row(5).startswith("[   1] Amber Lantern"))
        self.assertEqual(door.row(24), "")
        self.assertEqual(door.row(25), "")
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)
        self.assertIn("Thank you for using", door.row(2))
        self.assertIn("Returning to QUILL POINT BBS", door.row(4))
        self.assert_nothing_local(door)
        # The sysop's screen got the local-only texts and the caller's screens.
        shown = local.read()
        for text in ["Desqview not detected...", "QUILLARD v3.30 - Terminate - ", "Amber Lantern", "Node 001"]:
            self.assertIn(text, shown)

    def test_hang_up_is_logged_but_not_sent(self):
        door = self.start(listing=sample_records(3))
        door.wait_for("Enter Choice:")
        os.kill(door.process.pid, signal.SIGHUP)
        self.assertEqual(door.wait_exit(), 1)
        self.assertIn("Carrier Lost", door.log("QUILL001.ERR"))
        self.assert_nothing_local(door)

    def test_usage_screen_is_not_sent(self):
        door = self.start([])
        self.assertEqual(door.wait_exit(), 0)
        self.assertEqual(door.raw, b"")


class Utf8TerminalTest(unittest.TestCase):
    def test_box_characters_and_accents_on_a_utf8_terminal(self):
        door = Door(["/S=0"], listing=sample_records(5), charset="utf8", locale="C.UTF-8")
        self.addCleanup(door.close)
        door.wait_for("Enter Choice:")
        self.assertTrue(door.row(3).endswith("Posted by You\u2500\u2510"))
        self.assertEqual(door.row(4), "\u2500" * 79)
        self.assertTrue(door.row(7).startswith("[   3] Caf\u00e9 Montr\u00e9al"))
        self.assertIn("\u2500".encode("utf-8"), door.raw)
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
