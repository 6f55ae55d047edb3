"""The entry number prompt, the detailed view and the nuke as a caller sees them, with the page
that follows a nuke and a nuke of an entry that another node moved or removed meanwhile."""

import unittest

from harness import entry_record
from test_door_entries import (ERROR, HIGHLIGHTED, PROMPTED, REGULAR, EntriesTestCase, colour,
                               listing, numbered, replace_listing, screen)


def count_on_screen(door, text):
    return sum(row.count(text) for row in door.rows())


class NumberPromptTest(EntriesTestCase):
    def test_a_number_outside_the_listing_is_asked_again_and_a_is_an_abort(self):
        door = self.start(listing=listing(["Entry %02d" % n for n in range(1, 13)]))
        self.page(door, 12)
        self.command(door, "i")
        door.wait_for("Enter Number for the detailed entry")
        row = next(n for n in range(1, 26) if "Enter Number for" in door.row(n))
        self.assertEqual(door.row(row), "Enter Number for the detailed entry [<A> to Abort]:")
        self.assertEqual(colour(door, row, 1), REGULAR)
        self.assertEqual(colour(door, row, 38), HIGHLIGHTED)
        self.assertEqual(colour(door, row, 41), REGULAR)

        invalid = "Invalid Entry Number, please Re-Enter!!"
        prompt = "Enter Number for the detailed entry"
        # (typed, invalid messages on the screen afterwards, prompts on the screen afterwards)
        steps = [("13", 1, 2), ("x12", 1, 3), ("0", 2, 4), ("", 2, 5), ("-1", 3, 6)]
        for typed, invalids, prompts in steps:
            with self.subTest(typed=typed):
                door.send(typed + "\r")
                door.settle()
                self.assertEqual(count_on_screen(door, invalid), invalids)
                self.assertEqual(count_on_screen(door, prompt), prompts)
        row = next(n for n in range(1, 26) if invalid in door.row(n))
        self.assertEqual(colour(door, row, 1), ERROR)

        door.term.raw = b""
        door.send("Abort\r")
        door.wait_for("Function ABORTED!")
        self.page(door, 12)
        self.assertTrue(door.row(5).startswith("[   1] Entry 01"))

        # A leading blank is skipped.
        self.command(door, "i")
        door.wait_for(prompt)
        door.send(" 7\r")
        door.wait_for("Hit a Key!!")
        self.assertEqual(door.row(3), "[1] Name      : Entry 07")
        door.term.raw = b""
        door.send("x")
        self.page(door, 12)
        self.quit(door)


class ViewTest(EntriesTestCase):
    def test_every_field_stands_in_its_row_and_column(self):
        fields = dict(phone="555 010 4477", location="Harbor Town, ME", sysop="Sam Sysop",
                      software="Wildcat 4", baud="2400-33600", hours="24 hours",
                      networks="N" * 60, comments=["Door games", "", "Third line"])
        data = listing(["Aaa"]) + entry_record(2, "Blue Heron Board", poster="Bob Baker", **fields)
        door = self.start(listing=data)
        self.page(door, 2)
        self.command(door, "I")
        door.wait_for("Enter Number for the detailed entry")
        door.send("2\r")
        door.wait_for("Hit a Key!!")
        self.assertEqual(door.row(1), " " * 15 + "BBS Listing Door : Detailed View of a BBS Entry")
        self.assertEqual(colour(door, 1, 16), (15, 1))
        expected = {
            3: "[1] Name      : Blue Heron Board",
            4: "[2] Number    : 555 010 4477",
            5: "[3] City      : Harbor Town, ME",
            6: "[4] Sysop     : Sam Sysop",
            7: "[5] Software  : Wildcat 4",
            8: "[6] Baudrates : 2400-33600",
            9: "[7] Hours     : 24 hours",
            10: "[8] Networks  : " + "N" * 60,
            11: "[9] Comments  : Door games",
            12: "",
            13: " " * 16 + "Third line",
            14: "",
            15: "",
            16: "Hit a Key!!",
        }
        for row, text in expected.items():
            self.assertEqual(door.row(row), text, "row %d" % row)
        for row in range(3, 12):
            self.assertEqual(colour(door, row, 1), HIGHLIGHTED)
            self.assertEqual(colour(door, row, 4), REGULAR)
            self.assertEqual(colour(door, row, 17), PROMPTED)
            # Values are filled to 60 columns, 17 to 76, in the prompted-field colour.
            self.assertEqual(colour(door, row, 76), PROMPTED)
            self.assertNotEqual(colour(door, row, 77), PROMPTED)
        self.assertEqual(colour(door, 13, 17), PROMPTED)
        self.assertEqual(colour(door, 16, 1), REGULAR)
        self.assertEqual(door.cursor(), (16, 12))

        door.term.raw = b""
        door.send(" ")
        self.page(door, 2)
        self.quit(door)


class MovedViewTest(EntriesTestCase):
    def view(self, door, number):
        self.command(door, "i")
        door.wait_for("Enter Number for the detailed entry")
        door.send("%d\r" % number)

    def test_the_entry_chosen_is_shown_wherever_it_moved_or_said_to_be_removed(self):
        door = self.start(listing=listing(["Aaa", "Bbb", "Ccc"]))
        self.page(door, 3)
        # Another node adds Abc while this page shows Bbb as 2.
        replace_listing(door, listing(["Aaa", "Abc", "Bbb", "Ccc"]))
        self.view(door, 2)
        door.wait_for("Hit a Key!!")
        self.assertEqual(door.row(3).rstrip(), "[1] Name      : Bbb")
        self.assertNotIn("Nothing done", screen(door))
        door.send(" ")
        self.page(door, 4)
        # Another node nukes Bbb while this page shows it as 3.
        replace_listing(door, listing(["Aaa", "Abc", "Ccc"]))
        self.view(door, 3)
        door.wait_for("Entry # 3 has been removed by another caller meanwhile.")
        row = next(n for n in range(1, 26) if "has been removed" in door.row(n))
        self.assertEqual(colour(door, row, 1), ERROR)
        self.assertNotIn("[1] Name", screen(door))
        self.page(door, 3)
        self.quit(door)


class NukeTest(EntriesTestCase):
    def nuke(self, door, number, answer="y"):
        self.command(door, "n")
        door.wait_for("Enter Number of the entry you would like to NUKE")
        door.send("%d\r" % number)
        door.wait_for("Are you SURE about this? (Y/N)")
        door.term.raw = b""
        door.send(answer)

    def test_the_first_the_last_and_the_only_entry(self):
        door = self.start(listing=listing(["Aaa", "Bbb", "Ccc"]))
        self.page(door, 3)
        self.nuke(door, 1)
        self.page(door, 2)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Bbb", "2 Ccc"])
        self.assertTrue(door.row(5).startswith("[   1] Bbb"))
        self.assertTrue(door.row(6).startswith("[   2] Ccc"))
        self.assertIn("--- End of Listing ---", door.row(7))

        self.nuke(door, 2)
        self.page(door, 1)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Bbb"])
        self.assertTrue(door.row(5).startswith("[   1] Bbb"))

        self.nuke(door, 1)
        door.wait_for("Would you like to create a FIRST LISTING?")
        self.assertIn("No Entries in the BBS Listing!!", screen(door))
        self.assertFalse(door.dir.exists("QUILLARD.BBS"))
        door.send("n")
        self.assertEqual(door.wait_exit(), 0)

    def test_the_first_entry_of_the_second_page_goes_back_to_the_first_page(self):
        door = self.start(listing=listing(["Entry %02d" % n for n in range(1, 18)]))
        self.page(door, 17)
        self.command(door, "m")
        self.page(door, 17)
        self.assertTrue(door.row(5).startswith("[  16] Entry 16"))
        self.nuke(door, 16)
        self.page(door, 16)
        self.assertTrue(door.row(5).startswith("[   1] Entry 01"))
        self.assertEqual(numbered(self.listing_bytes(door))[15:], ["16 Entry 17"])
        self.quit(door)

    def test_a_nuke_of_an_entry_that_moved_or_went_meanwhile_changes_nothing(self):
        door = self.start(listing=listing(["Aaa", "Bbb", "Ccc"]))
        self.page(door, 3)
        # Another node adds Abc between the number and the answer: 2 is Abc now.
        self.command(door, "n")
        door.wait_for("Enter Number of the entry you would like to NUKE")
        door.send("2\r")
        door.wait_for("Are you SURE about this? (Y/N)")
        other = listing(["Aaa", "Abc", "Bbb", "Ccc"])
        replace_listing(door, other)
        door.term.raw = b""
        door.send("y")
        door.wait_for("Entry # 2 was changed by another caller meanwhile. Nothing done!")
        self.page(door, 4)
        self.assertEqual(self.listing_bytes(door), other)
        self.assertTrue(door.row(6).startswith("[   2] Abc"))

        # Another node nukes the last entry first.
        self.nuke(door, 4, answer="")
        gone = listing(["Aaa", "Abc", "Bbb"])
        replace_listing(door, gone)
        door.send("Y")
        door.wait_for("Entry # 4 was changed by another caller meanwhile. Nothing done!")
        self.page(door, 3)
        self.assertEqual(self.listing_bytes(door), gone)

        # Shown again, the entry can go.
        self.nuke(door, 2)
        self.page(door, 2)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Aaa", "2 Bbb"])
        self.quit(door)


if __name__ == "__main__":
    unittest.main()
