"""The door on today's terminals, which take a form feed as a line feed (xterm, the Linux console,
tmux, PuTTY, pyte itself): every screen change leaves nothing of the screen before, and the
blinking star marks only the caller's own entries."""

import unittest

import pyte

from harness import Door, PtyScreen, dorinfo, entry_record

PROMPT = "Enter Choice:"
# The caller, Alice Archer, posted these entries of the sample listing's first page.
OWN_ON_FIRST_PAGE = {"Amber Lantern", "Kettle Creek", "Lighthouse Point"}


def replayed(raw, start):
    """The screen that the bytes from `start` on draw on a blank screen."""
    screen = pyte.Screen(80, 25)
    pyte.Stream(screen).feed(raw[start:].decode("cp437"))
    return [row.rstrip() for row in screen.display]


class ScreenChangeTest(unittest.TestCase):
    def setUp(self):
        self.door = Door(["/S=0", "/L=LIST"], listing="sample", drop=dorinfo(port="COM1"),
                         xterm=True)
        self.addCleanup(self.door.close)

    def change(self, keys, until):
        """Types `keys`, waits for `until` and checks that the screen now shown is whole and
        alone: what is on the terminal is what the bytes since its clear draw on a blank one."""
        door = self.door
        start = len(door.raw)
        door.send(keys)
        door.wait_for(until)
        self.assert_alone(start, until)

    def assert_alone(self, start, until):
        door = self.door
        door.settle()
        clear = door.raw.rfind(b"\x1b[2J")
        self.assertGreaterEqual(clear, start, "the screen is cleared for %r" % until)
        self.assertEqual([row.rstrip() for row in door.rows()], replayed(door.raw, clear), until)

    def assert_stars_on_own_entries(self):
        for row in range(5, 20):
            text = self.door.row(row)
            if not text.startswith("["):
                continue
            name = text[7:37].rstrip()
            starred = len(text) >= 78 and text[77] == "*"
            self.assertEqual(starred, name in OWN_ON_FIRST_PAGE, text)
            if starred:
                self.assertTrue(self.door.colours(row, 78)[2], "the star blinks")

    def test_every_screen_change_leaves_nothing_of_the_screen_before(self):
        door = self.door
        door.wait_for(PROMPT)
        # Over the banner.
        self.assert_alone(0, PROMPT)
        self.assert_stars_on_own_entries()
        # The detail view of an entry the caller did not post, over the page.
        door.send(b"i")
        door.wait_for("Enter Number for the detailed entry")
        self.change(b"2\r", "Hit a Key!!")
        self.assertEqual(door.row(3).rstrip(), "[1] Name      : Blue Heron Board")
        self.change(b" ", PROMPT)
        self.assert_stars_on_own_entries()
        # Add, then its edit screen, then quit without saving.
        self.change(b"a", "Enter name of BBS")
        for field in [b"Zed Board\r", b"555\r", b"Here\r", b"Zed\r", b"Soft\r", b"2400\r",
                      b"24h\r", b"Fido\r", b"\r", b"\r"]:
            door.send(field)
        self.change(b"\r", "nd Editing")
        door.send(b"e")
        door.wait_for("uit without Saving")
        self.change(b"q", PROMPT)
        # The edit screen of the caller's own entry 1.
        door.send(b"e")
        door.wait_for("would like to EDIT")
        self.change(b"1\r", "nd Editing")
        door.send(b"e")
        door.wait_for("uit without Saving")
        self.change(b"q", PROMPT)
        # Search, its help page, and back.
        self.change(b"s", "Keyword to search for")
        self.change(b"h", "Press any key to continue")
        self.change(b" ", "Keyword to search for")
        self.change(b"e", PROMPT)
        # Download, aborted at the protocol menu.
        self.change(b"d", "Choose a Archive Format")
        door.send(b"n")
        door.wait_for("Choose a Protocol")
        self.change(b"q", PROMPT)
        # Help and back.
        self.change(b"h", "Press any key to continue")
        self.change(b" ", PROMPT)
        self.assert_stars_on_own_entries()
        door.send(b"q")
        self.assertEqual(door.wait_exit(), 0)


class ListingTextsTest(unittest.TestCase):
    """Texts from an imported or damaged listing never drive the caller's terminal."""

    # Each text with its control bytes, and as the caller must see it.
    TEXTS = {
        "name": (b"Evil\x1b[2JBoard", b"Evil?[2JBoard"),
        "location": (b"Bell\x07Town", b"Bell?Town"),
        "phone": (b"555\x0c0100\r", b"555?0100?"),
        "sysop": (b"Carriage\rReturn", b"Carriage?Return"),
        "comment": (b"\x1b]0;owned title\x07", b"?]0;owned title?"),
    }

    def test_no_control_byte_of_an_entry_reaches_the_caller_or_the_local_screen(self):
        t = {key: value[0] for key, value in self.TEXTS.items()}
        listing = entry_record(1, t["name"], poster="Bob Brook", comments=[t["comment"]],
                               sysop=t["sysop"], location=t["location"], phone=t["phone"])
        local = PtyScreen()
        self.addCleanup(local.close)
        door = Door(["/S=0"], listing=listing, drop=dorinfo(port="COM1"),
                    env={"DOORKIT_LOCAL": local.path})
        self.addCleanup(door.close)
        door.wait_for(PROMPT)
        door.send(b"i")
        door.wait_for("Enter Number for the detailed entry")
        door.send(b"1\r")
        door.wait_for("Hit a Key!!")
        door.send(b" ")
        door.wait_for(PROMPT)
        door.send(b"q")
        self.assertEqual(door.wait_exit(), 0)
        local.settle()
        for side, raw in (("caller", door.raw), ("local screen", local.raw)):
            for key, (stored, shown) in self.TEXTS.items():
                self.assertNotIn(stored, raw, "%s: %s" % (side, key))
                self.assertIn(shown, raw, "%s: %s" % (side, key))
            self.assertNotIn(b"\x1b]", raw, side)
            self.assertNotIn(b"\x07", raw, side)
        # The page shows the name, number and location; the view every field.
        self.assertIn(b"Evil?[2JBoard", door.raw)
        self.assertIn(b"555?0100?", door.raw)
        self.assertEqual(door.dir.read("QUILLARD.BBS"), listing, "the listing is not changed")


if __name__ == "__main__":
    unittest.main()
