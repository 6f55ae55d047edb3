"""The door's browser as a caller sees it: pages, the entry line, the prompt, the nuke right, the
first-listing question and the quit."""

import unittest

from harness import Door, dorinfo, entry_record, sample_records

# The default colours: entry number white on blue, name white, phone light magenta, location
# yellow, regular text green, highlighted text white on red.
ENTRY_NUMBER, NAME, PHONE, LOCATION = (15, 1), (15, 0), (13, 0), (14, 0)
REGULAR, HIGHLIGHTED = (2, 0), (15, 4)


def colour(door, row, col):
    fg, bg, _ = door.colours(row, col)
    return fg, bg


def prompt_row(door):
    """The row of the first command line ("[M]ore ..." or "[R]elist ...")."""
    return next(n for n in range(1, 26) if "[A]dd BBS" in door.row(n))


class BrowserTestCase(unittest.TestCase):
    def start(self, args=("/S=0",), **kwargs):
        door = Door(list(args), **kwargs)
        self.addCleanup(door.close)
        return door

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)


class PagingTest(BrowserTestCase):
    def test_sixteen_entries_page_forward_and_back(self):
        door = self.start(listing=sample_records(16))
        door.wait_for("Enter Choice:")
        rows = door.rows()
        self.assertIn("QUILLARD.EXE : The Foremost BBS Listing Door Version 3.30", rows[0])
        self.assertEqual(rows[2].rstrip(), " Entry   BBS Name                        Number     Location   Posted by You\u2500\u2510")
        self.assertEqual(rows[3].rstrip(), "\u2500" * 79)
        self.assertTrue(door.row(5).startswith("[   1] "))
        self.assertTrue(door.row(19).startswith("[  15] "))
        self.assertEqual(door.row(20), "")
        self.assertEqual(door.row(21), "[M]ore [A]dd BBS [E]dit BBS [I]nfo on BBS [S]earch [N]uke")
        self.assertEqual(door.row(22), "[H]elp! or [Q]uit. [16 Entries] Enter Choice:")
        self.assertEqual(door.cursor(), (22, 47))

        door.send("m")
        door.wait_for("End of Listing")
        self.assertTrue(door.row(5).startswith("[  16] "))
        self.assertEqual(door.row(6), " " * 28 + "--- End of Listing ---")
        self.assertEqual(colour(door, 6, 1), (0, 7))
        self.assertEqual(colour(door, 6, 80), (0, 7))
        self.assertEqual(door.row(7), "[R]elist [A]dd BBS [E]dit BBS [I]nfo on BBS [S]earch [N]uke")
        self.assertEqual(door.row(8), "[B]ack one page, [H]elp! or [Q]uit. [16 Entries] Enter Choice:")
        for row in range(9, 23):
            self.assertEqual(door.row(row), "", "row %d was not erased" % row)

        door.send("b")
        door.wait_for("[M]ore")
        self.assertTrue(door.row(5).startswith("[   1] "))
        self.assertTrue(door.row(19).startswith("[  15] "))
        self.assertNotIn("[B]ack", door.row(22))
        self.quit(door)

    def test_help_keeps_the_page_and_relist_goes_to_the_top(self):
        door = self.start(listing=sample_records(16))
        door.wait_for("Enter Choice:")
        door.send("m")
        door.wait_for("[  16]")
        door.raw = b""
        door.send("h")
        door.wait_for("Press any key to continue...")  # the help page waits to be read
        door.send(" ")
        door.wait_for("[B]ack one page")
        self.assertTrue(door.row(5).startswith("[  16] "))
        door.send("r")
        door.wait_for("[M]ore")
        self.assertTrue(door.row(5).startswith("[   1] "))
        self.quit(door)

    def test_exactly_fifteen_entries_show_the_end_bar_without_more_or_back(self):
        door = self.start(listing=sample_records(15))
        door.wait_for("Enter Choice:")
        self.assertIn("--- End of Listing ---", door.row(20))
        self.assertTrue(door.row(21).startswith("[R]elist [A]dd BBS"))
        self.assertTrue(door.row(22).startswith("[H]elp!"))
        # Keys that the prompt does not offer are ignored without a message.
        door.send("mbxz9")
        door.settle()
        self.assertTrue(door.row(5).startswith("[   1] "))
        self.assertTrue(door.row(21).startswith("[R]elist"))
        self.quit(door)

    def test_a_caller_without_ansi_sees_the_next_page_scroll_below(self):
        # A remote caller on standard input and output: the terminal shows what the caller gets.
        door = self.start(listing=sample_records(16), drop=dorinfo(graphics=0, port="COM1"))
        door.wait_for("Enter Choice:")
        door.send("M")
        door.wait_for("[  16]")
        rows = [row.rstrip() for row in door.rows()]
        at = rows.index(next(r for r in rows if r.startswith("[  16]")))
        self.assertIn("[  15]", rows[at - 5])
        self.assertIn("Enter Choice:", rows[at - 2])
        self.assertNotIn("\x1b[", door.raw.decode("cp437"))
        self.quit(door)


class EntryLineTest(BrowserTestCase):
    def test_columns_colours_and_the_poster_star(self):
        listing = b"".join([
            entry_record(1, "Amber Lantern", location="Savannah, GA", phone="555 010 1186",
                         poster="Alice Archer"),
            entry_record(2, "A Name Longer Than Thirty Characters", location="A Location Of Thirty Letters",
                         phone="5550101", poster="ALICE ARCHER"),
            entry_record(12345, "Five Digits", phone="555-0123-4567-89", poster="Bob Brook"),
        ])
        door = self.start(listing=listing)
        door.wait_for("Enter Choice:")
        # Columns 1-6 number, 8-37 name, 38-50 phone without blanks, 52-77 location, 78 star.
        self.assertEqual(door.row(5), "[   1] " + "Amber Lantern".ljust(30) + "   5550101186 "
                         + "Savannah, GA".ljust(26) + "*")
        self.assertEqual(door.row(6), "[   2] A Name Longer Than Thirty Char" + "      5550101 "
                         + "A Location Of Thirty Lette")
        self.assertEqual(door.row(7), "[1234] " + "Five Digits".ljust(30) + "555-0123-4567")

        for col in range(1, 7):
            self.assertEqual(colour(door, 5, col), ENTRY_NUMBER)
        self.assertEqual(colour(door, 5, 7), (0, 0))
        for col, expected in [(8, NAME), (37, NAME), (38, PHONE), (50, PHONE), (52, LOCATION), (77, LOCATION)]:
            self.assertEqual(colour(door, 5, col), expected, "column %d" % col)
        self.assertEqual(door.colours(5, 78), (11, 0, True))
        # The star is for the caller's own name exactly, not the same name in other capitals.
        self.assertEqual(door.row(6)[77:], "")
        self.quit(door)

    def test_key_marks_are_highlighted(self):
        door = self.start(listing=sample_records(3))
        door.wait_for("Enter Choice:")
        self.assertEqual(prompt_row(door), 9)
        mark = door.row(9).index("[A]")
        for col in range(mark + 1, mark + 4):
            self.assertEqual(colour(door, 9, col), HIGHLIGHTED)
        self.assertEqual(colour(door, 9, mark + 4), REGULAR)
        count = door.row(10).index("[3 Entries]")
        self.assertEqual(colour(door, 10, count + 1), (0, 7))
        self.quit(door)


class NukeRightTest(BrowserTestCase):
    CASES = [
        # (minimum level, caller's level, caller, may nuke)
        ("/S=100", 99, ("Alice", "Archer"), False),
        ("/S=100", 100, ("Alice", "Archer"), True),
        ("/S=100", 1, ("Sysop", "Quill"), True),
        ("/S=-5", 0, ("Alice", "Archer"), True),
        # Past the 16-bit range no level: 65535 once wrapped to -1, which let everyone.
        ("/s=65535", 65535, ("Alice", "Archer"), False),
        ("/s=65535", 10, ("Sysop", "Quill"), True),
        ("-S=100", 10, ("Alice", "Archer"), False),
        ("-S=100", 100, ("Alice", "Archer"), True),
        # Without a usable level only the sysop may: a slip must not open the listing to all.
        (None, 10, ("Alice", "Archer"), False),
        (None, 10, ("Sysop", "Quill"), True),
        ("/S=abc", 10, ("Alice", "Archer"), False),
        ("/S=abc", 10, ("Sysop", "Quill"), True),
        ("/S=0", 10, ("Alice", "Archer"), True),
    ]

    def test_nuke_item_by_security_level_and_sysop_name(self):
        for minimum, level, caller, may in self.CASES:
            with self.subTest(minimum=minimum, level=level, caller=caller):
                door = self.start([minimum] if minimum else ["/N=1"], listing=sample_records(3),
                                  drop=dorinfo(security=level, caller=caller))
                door.wait_for("Enter Choice:")
                self.assertEqual("[N]uke" in door.row(prompt_row(door)), may)
                if not may:
                    before = door.rows()
                    door.send("n")
                    door.settle()
                    self.assertEqual(door.rows(), before)
                door.close()

    def nuke(self, door, number, answer):
        door.send("n")
        door.wait_for("Enter Number of the entry you would like to NUKE")
        door.send("%d\r" % number)
        door.wait_for("Are you SURE about this? (Y/N)")
        self.assertIn("Preparing to NUKE Entry # %d" % number, "\n".join(door.rows()))
        door.raw = b""
        door.send(answer)

    def test_declined_nuke_relists(self):
        door = self.start(listing=sample_records(3))
        door.wait_for("Enter Choice:")
        self.nuke(door, 2, "x")
        door.wait_raw(b"Nuking Aborted!!")
        door.wait_for("[3 Entries]")
        self.assertTrue(door.row(6).startswith("[   2] Blue Heron Board"))
        self.quit(door)

    def test_nuke_on_a_page_that_goes_away_shows_the_last_page(self):
        # (entry nuked from the second page) -> the first entry of the next cycle's page
        for number in (16, 3):
            with self.subTest(number=number):
                door = self.start(listing=sample_records(16))
                door.wait_for("Enter Choice:")
                door.send("m")
                door.wait_for("[  16]")
                self.nuke(door, number, "y")
                door.wait_for("[15 Entries]")
                self.assertTrue(door.row(5).startswith("[   1] "))
                self.assertTrue(door.row(19).startswith("[  15] "))
                self.assertIn("--- End of Listing ---", door.row(20))
                door.close()


class SearchStateTest(BrowserTestCase):
    def test_active_search_blinks_and_a_search_left_empty_is_disabled(self):
        door = self.start(listing=sample_records(3))
        door.wait_for("Enter Choice:")
        door.send("s")
        door.wait_for("Keyword to search for:")
        door.send("1")
        door.send("amber\r")
        door.send("d")
        door.wait_for("[1 Entries]")
        row = prompt_row(door)
        at = door.row(row).index("[S]EARCH")
        self.assertEqual(door.colours(row, at + 1), (15, 4, True))
        self.assertEqual(door.colours(row, at + 4), (11, 4, True))
        self.assertEqual(door.colours(row, at + 9), (11, 0, False))

        # The only match goes away: the next cycle meets nothing and drops the search.
        door.send("n")
        door.wait_for("NUKE")
        door.send("1\r")
        door.wait_for("Are you SURE")
        door.send("y")
        door.wait_for("! Search Disabled due to ZERO entries meeting Criteria!")
        self.assertEqual(door.row(5), "! Search Disabled due to ZERO entries meeting Criteria!")
        self.assertEqual(door.row(6), " " * 17 + " >> Hit A Key! <<")
        door.send(" ")
        door.wait_for("[2 Entries]")
        self.assertIn("[S]earch", door.row(prompt_row(door)))
        self.quit(door)


class DownloadItemTest(BrowserTestCase):
    def test_download_item_only_with_a_listing_name(self):
        for args, shown in [(["/S=0"], False), (["/L="], True), (["/l=LIST"], True)]:
            with self.subTest(args=args):
                door = self.start(args, listing=sample_records(2))
                door.wait_for("Enter Choice:")
                self.assertEqual(door.row(prompt_row(door)).endswith("[D]ownload"), shown)
                door.close()


class FirstListingTest(BrowserTestCase):
    def test_question_repeats_until_n(self):
        door = self.start()
        door.wait_for("Would you like to create a FIRST LISTING?")
        self.assertIn("No Entries in the BBS Listing!!", "\n".join(door.rows()))
        door.send("x")
        door.settle()
        self.assertEqual(sum("FIRST LISTING" in row for row in door.rows()), 2)
        door.send("n")
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(door.dir.exists("QUILLARD.BBS"))

    def test_an_empty_listing_file_counts_as_none_and_is_removed(self):
        door = self.start(listing=b"")
        door.wait_for("Would you like to create a FIRST LISTING?")
        door.send("N")
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(door.dir.exists("QUILLARD.BBS"))


class QuitTest(BrowserTestCase):
    def test_quit_shows_the_farewell_with_the_bbs_name(self):
        door = self.start(listing=sample_records(2), drop=dorinfo(bbs="Harbor Lights"))
        door.wait_for("Enter Choice:")
        door.send("Q")
        self.assertEqual(door.wait_exit(), 0)
        rows = door.rows()
        self.assertEqual(rows[1].rstrip(), "Thank you for using  >> QUILLARD! The Foremost BBS Listing Door! <<")
        self.assertEqual(rows[3].rstrip(), "Returning to HARBOR LIGHTS")
        self.assertEqual(colour(door, 2, 1), (12, 0))
        self.assertEqual(colour(door, 2, 21), (15, 1))
        self.assertEqual(colour(door, 4, 14), (14, 0))
        self.assertEqual(door.logs(), [])
        self.assertFalse(door.dir.exists("bbsrch001.bbs"))


if __name__ == "__main__":
    unittest.main()
