"""The search mode as a caller sees it: the screen, one field and two, keywords in capitals,
Enter alone switching a field off, the reset, the zero-match reset on leaving, the browser
showing only the matches afterwards, the whole screen again for a caller without ANSI, and each
node's own search result."""

import os
import unittest

from harness import ENTRY_SIZE, Door, Terminal, dorinfo, program, sample_records

# The default colours: regular text green, highlighted white on red, prompted field white on
# blue, error message yellow on magenta.
REGULAR, HIGHLIGHTED, PROMPTED = (2, 0), (15, 4), (15, 1)
ERROR_FOREGROUND = (14, 0)
RULE = " " * 7 + "\u2500" * 65
ALL = 45  # entries of the sample listing
YORK = [4, 7, 17, 28, 33, 39]  # their locations hold YORK
YORK_AND_LL = [4, 7, 33, 39]  # and their names LL


def colour(door, row, col):
    return door.colours(row, col)[:2]


def field_row(number, label, keyword="", on=False):
    return (" " * 11 + "[%d]" % number + ("   *       " if on else " " * 11) + label.ljust(20)
            + "?: " + keyword).rstrip()


LABELS = ["BBS NAME", "SYSOP", "LOCATION", "NUMBER", "SOFTWARE", "BAUD RATES", "HOURS", "NETWORKS"]
MENU = ("[1..8]to Change [D]isplay Results [R]eset ALL Fields [E]xit Search Mode [H]elp!")


class SearchTestCase(unittest.TestCase):
    def start(self, args=("/S=0", "/L=BBSLIST"), **kwargs):
        door = Door(list(args), listing=kwargs.pop("listing", "sample"), **kwargs)
        self.addCleanup(door.close)
        door.wait_for("Enter Choice:")
        return door

    def enter_search(self, door):
        door.send("s")
        door.wait_for("Entries Meet Above Criteria")
        door.wait_for(MENU)

    def set_field(self, door, number, keyword, count):
        door.send(str(number))
        door.wait_for("(<ENTER> only to disable)")
        door.send(keyword + "\r")
        door.wait_for(" %d Entries Meet Above Criteria" % count)

    def listed_numbers(self, door):
        numbers = []
        for n in range(5, 20):
            row = door.row(n)
            if row.startswith("[") and row[5] == "]":
                numbers.append(int(row[1:5]))
        return numbers

    def prompt_row(self, door):
        return next(n for n in range(1, 26) if "[A]dd BBS" in door.row(n))

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)


class SearchScreenTest(SearchTestCase):
    def test_screen_one_field_then_two_and_the_browser_after(self):
        door = self.start()
        self.enter_search(door)
        self.assertIn("BBS Listing Door : Search BBS entries", door.row(1))
        self.assertEqual(colour(door, 1, 1), (15, 1))
        self.assertEqual(door.row(2), "")
        self.assertEqual(door.row(3), "       Key to Press      Field to Search    Keyword to search for:")
        self.assertEqual(door.row(4), RULE)
        for n, label in enumerate(LABELS, 1):
            self.assertEqual(door.row(n + 4), field_row(n, label))
        self.assertEqual(door.row(13), RULE)
        self.assertEqual(door.row(14), " " * 16 + '"*" indicates search is activated for selected field.')
        self.assertEqual(door.row(15), " " * 22 + "%d Entries Meet Above Criteria" % ALL)
        self.assertEqual(door.row(16), "")
        self.assertEqual(door.row(17), MENU)
        # [n] highlighted, the label in the error colour's foreground, "?: " light magenta, the
        # keyword box in the prompted-field colour; the count likewise.
        self.assertEqual(colour(door, 5, 12), HIGHLIGHTED)
        self.assertEqual(colour(door, 5, 26), ERROR_FOREGROUND)
        self.assertEqual(colour(door, 5, 46), (13, 0))
        self.assertEqual(colour(door, 5, 49), PROMPTED)
        self.assertEqual(colour(door, 5, 68), PROMPTED)
        self.assertEqual(colour(door, 15, 23), PROMPTED)
        self.assertEqual(colour(door, 15, 26), ERROR_FOREGROUND)
        self.assertEqual(colour(door, 17, 1), HIGHLIGHTED)
        self.assertEqual(colour(door, 17, 7), REGULAR)
        self.assertEqual(colour(door, 17, 76), ERROR_FOREGROUND)

        door.send("3")
        door.wait_for("(<ENTER> only to disable)")
        self.assertEqual(door.row(19), "Change Search Field LOCATION  : [....................]"
                         " (<ENTER> only to disable)")
        self.assertEqual(colour(door, 19, 1), REGULAR)
        self.assertEqual(colour(door, 19, 33), PROMPTED)
        self.assertEqual(colour(door, 19, 56), (6, 0))
        self.assertEqual(door.cursor(), (19, 34))
        door.send("york\r")
        door.wait_for(" 6 Entries Meet Above Criteria")
        # A keyword typed in small letters is kept and shown in capitals.
        self.assertEqual(door.row(7), field_row(3, "LOCATION", "YORK", on=True))
        self.assertEqual(door.colours(7, 15), (11, 0, False))
        for row in (16, 18, 19, 20, 21):
            self.assertEqual(door.row(row), "", "row %d was not cleared" % row)
        self.assertEqual(door.row(17), MENU)

        self.set_field(door, 1, "ll", len(YORK_AND_LL))
        self.assertEqual(door.row(5), field_row(1, "BBS NAME", "LL", on=True))
        self.assertEqual(door.row(7), field_row(3, "LOCATION", "YORK", on=True))

        door.send("d")
        door.wait_for("[4 Entries]")
        self.assertEqual(self.listed_numbers(door), YORK_AND_LL, "numbers are kept")
        row = self.prompt_row(door)
        at = door.row(row).index("[S]EARCH")
        self.assertEqual(door.colours(row, at + 1), (15, 4, True))
        self.assertEqual(door.colours(row, at + 4), (11, 4, True))

        # The criteria stay for the next search: the same rows again.
        door.send("S")
        door.wait_for(MENU)
        self.assertEqual(door.row(5), field_row(1, "BBS NAME", "LL", on=True))
        self.assertEqual(door.row(15), " " * 22 + "4 Entries Meet Above Criteria")
        self.quit_from_search(door)

    def quit_from_search(self, door):
        door.send("e")
        door.wait_for("[%d Entries]" % ALL)
        self.quit(door)

    def test_enter_alone_switches_off_and_r_resets_every_row(self):
        door = self.start()
        self.enter_search(door)
        self.set_field(door, 3, "york", len(YORK))
        self.set_field(door, 1, "LL", len(YORK_AND_LL))
        self.set_field(door, 1, "", len(YORK))
        self.assertEqual(door.row(5), field_row(1, "BBS NAME"))
        self.assertEqual(door.row(7), field_row(3, "LOCATION", "YORK", on=True))
        self.set_field(door, 8, "zzz", 0)  # nothing matches: the count says so, the mode stays

        door.send("r")
        door.wait_for(" %d Entries Meet Above Criteria" % ALL)
        for n, label in enumerate(LABELS, 1):
            self.assertEqual(door.row(n + 4), field_row(n, label))
        self.assertEqual(door.row(17), MENU)
        door.send("D")
        door.wait_for("[%d Entries]" % ALL)
        self.assertIn("[S]earch", door.row(self.prompt_row(door)))
        self.quit(door)

    def test_the_only_field_switched_off_ends_the_search(self):
        door = self.start(files={"QUILLARD.XFR": "#Zmodem\r\n@sz\r\n"})
        self.enter_search(door)
        self.set_field(door, 3, "york", len(YORK))
        self.set_field(door, 3, "", ALL)
        self.assertEqual(door.row(7), field_row(3, "LOCATION"))
        door.send("d")
        door.wait_for("[%d Entries]" % ALL)
        self.assertIn("[S]earch", door.row(self.prompt_row(door)))
        # The download no longer asks complete or searched (in local mode it shows the file).
        door.send("d")
        door.wait_for("Hit a Key!!")
        self.assertNotIn("COMPLETE", "\n".join(door.rows()))
        self.assertIn("BBS Listing file to be transferred: BBSLIST.LST", "\n".join(door.rows()))
        door.send("q")
        door.wait_for("[%d Entries]" % ALL)
        self.quit(door)

    def test_other_keys_do_nothing(self):
        door = self.start()
        self.enter_search(door)
        before = door.rows()
        door.send("09xzq\x1b[A")
        door.settle()
        self.assertEqual(door.rows()[:22], before[:22])
        self.quit_from_search(door)


class ZeroMatchTest(SearchTestCase):
    def test_leaving_with_no_match_resets_the_fields(self):
        for leave in ("d", "e"):
            with self.subTest(leave=leave):
                door = self.start()
                self.enter_search(door)
                self.set_field(door, 2, "nobody", 0)
                door.send(leave)
                door.wait_for("Search DISABLED and Search Fields RESET due to zero matches!!")
                self.assertIn(" " * 10 + "Search DISABLED and Search Fields RESET due to zero matches!!",
                              [r.rstrip() for r in door.rows()])
                row = next(n for n in range(1, 26) if "Search DISABLED" in door.row(n))
                self.assertEqual(colour(door, row, 11), ERROR_FOREGROUND)
                door.wait_for("[%d Entries]" % ALL)
                self.assertIn("[S]earch", door.row(self.prompt_row(door)))
                self.assertNotIn("ZERO entries", "\n".join(door.rows()))
                self.quit(door)
                door.close()


class PlainCallerTest(SearchTestCase):
    def test_a_caller_without_ansi_gets_the_whole_screen_again(self):
        door = self.start(drop=dorinfo(graphics=0, port="COM1"))
        self.enter_search(door)
        door.send("3")
        door.wait_for("Change Search Field LOCATION  : ")
        # No input box without ANSI.
        self.assertNotIn("[....", "\n".join(door.rows()))
        start = len(door.raw)
        door.send("york\r")
        door.wait_for(" 6 Entries Meet Above Criteria")
        door.wait_for(MENU)
        redrawn = door.raw[start:]
        self.assertIn(b"\x0c", redrawn, "the screen is cleared and drawn whole")
        self.assertIn(b"Scanning Database.. Please Wait..", redrawn)
        self.assertIn(b"Key to Press", redrawn)
        self.assertNotIn(b"\x1b[", door.raw)
        self.assertIn(field_row(3, "LOCATION", "YORK", on=True), [r.rstrip() for r in door.rows()])
        door.send("d")
        door.wait_for("[6 Entries]")
        self.quit(door)


class NodesTest(SearchTestCase):
    def test_each_node_has_its_own_search_result(self):
        first = self.start()
        self.enter_search(first)
        self.set_field(first, 3, "york", len(YORK))
        first.send("d")
        first.wait_for("[6 Entries]")

        # A second node on the same data directory browses the whole listing meanwhile.
        logs = first.dir.file("logs2")
        os.mkdir(logs)
        env = {"QUILLARD": first.dir.path + "/", "DOORKIT_LOGDIR": logs + "/", "LANG": "C"}
        second = Terminal([program("quillard"), "/S=0", "/N=2"], env=env, cwd=first.dir.path)
        self.addCleanup(second.close)
        second.wait_for("[%d Entries]" % ALL)
        sizes = {name: os.path.getsize(first.dir.file(name))
                 for name in os.listdir(first.dir.path) if name.startswith("bbsrch")}
        self.assertEqual(sizes, {"bbsrch001.bbs": 6 * ENTRY_SIZE, "bbsrch002.bbs": ALL * ENTRY_SIZE})

        first.send("r")
        first.wait_for("[6 Entries]")
        self.assertEqual(self.listed_numbers(first), YORK)
        second.send("q")
        self.assertEqual(second.wait_exit(), 0)
        self.quit(first)


if __name__ == "__main__":
    unittest.main()
