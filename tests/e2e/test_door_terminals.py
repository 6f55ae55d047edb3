"""What each kind of terminal gets from the door: a remote caller on standard input/output sees
only what is meant for the caller, the sysop's local screen (DOORKIT_LOCAL) gets the rest, and a
UTF-8 terminal in local mode gets the box characters and accented letters right."""

import os
import signal
import unittest

from harness import Door, PtyScreen, dorinfo, sample_records

# Texts that only the local screen may show.
LOCAL_ONLY = ["Desqview not detected...", "Fossil", " - Terminate - ", "Node 001", "QUILLARD v3.30",
              "Carrier lost", "Carrier Lost"]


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
        local = PtyScreen()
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
        local.settle()
        shown = local.raw.decode("cp437")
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


class SerialCallerTest(unittest.TestCase):
    """A caller on a serial device (DOORKIT_PORT): the door's own terminal is the local screen."""

    def test_caller_on_the_port_and_the_sysop_on_standard_output(self):
        line = PtyScreen()
        self.addCleanup(line.close)
        door = Door(["/S=0"], listing=sample_records(3), drop=dorinfo(port="COM2"),
                    env={"DOORKIT_PORT": line.path})
        self.addCleanup(door.close)
        line.wait_for("Enter Choice:")
        self.assertTrue(line.row(5).startswith("[   1] Amber Lantern"))
        self.assertEqual(line.row(24), "")
        door.wait_for("Enter Choice:")
        self.assertIn("Fossil Active", door.raw.decode("cp437"))
        self.assertIn("Node 001", door.row(24))
        self.assertNotIn("Fossil", line.raw.decode("cp437"))
        line.send("q")
        self.assertEqual(door.wait_exit(), 0)
        line.wait_for("Returning to QUILL POINT BBS")

    def test_a_port_that_cannot_be_opened_ends_with_0_after_the_farewell(self):
        door = Door(["/S=0"], listing=sample_records(3), drop=dorinfo(port="COM2"),
                    env={"DOORKIT_PORT": "/nonexistent/ttyS1"})
        self.addCleanup(door.close)
        self.assertEqual(door.wait_exit(), 0)
        raw = door.raw.decode("cp437")
        self.assertIn("\aFossil not installed", raw)
        self.assertIn("Returning to QUILL POINT BBS", "\n".join(door.rows()))
        self.assertEqual(door.logs(), [])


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
