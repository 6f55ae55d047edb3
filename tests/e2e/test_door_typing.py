"""What callers type on today's terminals: accented letters from UTF-8 and code page 437
terminals, and bursts (a paste, keys typed past a full field) that must stay in their own field
or form and never act at another screen's prompt."""

import os
import unittest

from harness import Door, sample_records
from telnet_support import ServiceTestCase
from test_door_entries import EntriesTestCase, decode, screen

SEARCH_MENU = "[E]xit Search Mode"
EDIT_MENU = "[1..9] to change or [E]nd Editing :"
# Words with digits and the browser's, the edit screen's and the questions' letters.
PARAGRAPH = ("Quite a nice board 24 hours with doors, files and 9 nodes; ask the sysop about "
             "echo mail, news and games! Yes every day and night. End quickly 1 2 3 e q s y n")


class LettersTest(EntriesTestCase):
    def test_accented_letters_are_stored_as_code_page_437_and_found_by_search(self):
        for charset in ("utf8", "cp437"):
            with self.subTest(charset=charset):
                door = self.start(listing=sample_records(2), charset=charset,
                                  env={"DOORKIT_CHARSET": charset})
                door.wait_for("Enter Choice:")
                # A box character typed into the name is not a letter.
                self.add(door, "Caf\u00e9 \u2554Montr\u00e9al", location="Gr\u00fc\u00dfe aus Z\u00fcrich")
                self.saved(door, "CAF\u00c9 MONTR\u00c9AL")
                self.page(door, 3)
                stored = door.dir.read("QUILLARD.BBS")
                self.assertEqual(stored[2 * 452 + 2:2 * 452 + 16], b"\x0dCaf\x82 Montr\x82al")
                entry = decode(stored)[2]
                self.assertEqual(entry["name"], "Caf\u00e9 Montr\u00e9al")
                self.assertEqual(entry["location"], "Gr\u00fc\u00dfe aus Z\u00fcrich")
                # A search for the small letters finds the entry.
                door.send("s")
                door.wait_for(SEARCH_MENU)
                door.send("1")
                door.wait_for("Change Search Field BBS NAME  : ")
                door.send("caf\u00e9\r")
                door.wait_for(" 1 Entries Meet Above Criteria")
                self.assertIn("CAF\u00c9", screen(door))
                door.send("d")
                door.wait_for("[1 Entries]")
                self.assertIn("[   3] Caf\u00e9 Montr\u00e9al", screen(door))
                self.quit(door)


class BurstTest(EntriesTestCase):
    def test_a_search_keyword_typed_past_its_field_never_reaches_the_next_screen(self):
        for text in ("Saint Petersburg Florida", "Yorkshire Dales Ridings of England"):
            with self.subTest(text=text):
                door = self.start(listing="sample")
                door.wait_for("Enter Choice:")
                door.send("s")
                door.wait_for(SEARCH_MENU)
                door.send("3")
                door.wait_for("Change Search Field LOCATION  : ")
                door.send(text)
                door.wait_for("Entries Meet Above Criteria")
                door.settle(quiet=1)
                # Still the search screen, the keyword up to the last blank that fitted.
                shown = screen(door)
                self.assertIn(SEARCH_MENU, shown)
                self.assertNotIn("Enter Choice:", shown)
                self.assertIn(text[:20].rsplit(" ", 1)[0].upper(), shown)
                door.send("r")
                door.wait_for(" 45 Entries Meet Above Criteria")
                door.send("e")
                self.page(door, 45)
                self.command(door, "a")
                door.wait_for("Enter name of BBS")
                door.settle()
                self.assertEqual(door.row(3), "Enter name of BBS       :[" + "." * 30 + "]",
                                 "the name field is empty")
                door.close()

    def test_a_pasted_paragraph_stays_in_its_run_of_fields(self):
        door = self.start(listing=sample_records(3))
        door.wait_for("Enter Choice:")
        self.command(door, "a")
        door.wait_for("Enter name of BBS")
        door.send(PARAGRAPH)
        # Fields 1 to 7 take the words one after the other; the rest is dropped at Hours.
        door.wait_for("What Networks does the BBS")
        door.settle(quiet=1)
        self.assertEqual(door.row(11).rstrip(), "->[" + "." * 60 + "]", "networks untouched")
        door.send("Fido\r")
        door.wait_for("1:")
        door.send(PARAGRAPH * 2)
        # Comment line to comment line, and nothing of the rest at the edit screen.
        door.wait_for(EDIT_MENU)
        door.settle(quiet=1)
        self.assertIn(EDIT_MENU, screen(door))
        self.assertEqual(door.row(16), "", "no field was chosen")
        self.assertNotIn("[S]ave listing", screen(door))
        door.send("e")
        door.wait_for("[S]ave listing, [Q]uit without Saving :")
        door.send("s")
        self.saved(door, "Quite a nice board 24 hours")
        entry = next(e for e in decode(door.dir.read("QUILLARD.BBS")) if e["name"].startswith("Quite"))
        typed = PARAGRAPH.split(" ")
        fields = [entry[name].strip() for name in
                  ("name", "phone", "location", "sysop", "software", "baud", "hours")]
        # Every field holds whole words of the paragraph, in order, and they run on.
        joined = " ".join(fields).replace(" ", "")
        self.assertTrue(PARAGRAPH.replace(" ", "").startswith(joined), fields)
        self.assertEqual(entry["networks"], "Fido")
        comments = " ".join(entry["comment%d" % j].strip() for j in (1, 2, 3))
        self.assertTrue((PARAGRAPH * 2).startswith(comments), comments)
        self.assertTrue(all(entry["comment%d" % j] for j in (1, 2, 3)))
        self.assertIn(typed[0], entry["name"])
        self.quit(door)

    def test_digits_pasted_into_the_entry_number_prompt_are_dropped_past_its_end(self):
        door = self.start(listing="sample")
        door.wait_for("Enter Choice:")
        door.send("i")
        door.wait_for("Enter Number for the detailed entry")
        door.send("1234567890123\r")
        door.wait_for("Invalid Entry Number, please Re-Enter!!")
        door.settle(quiet=1)
        # The prompt again, and nothing typed into it.
        self.assertTrue(door.row(door.cursor()[0]).endswith("to Abort]:"), screen(door))
        door.send("1\r")
        door.wait_for("Hit a Key!!")
        self.assertIn("Amber Lantern", screen(door))
        door.send(" ")
        self.page(door)
        self.quit(door)


# Four lines pasted into the three comment lines: the fourth once ended editing with its "e" and
# quit without saving with its "q", and the new entry was gone.
PASTED_COMMENTS = ["Games and files", "Chat every night", "Nodes 1 to 3", "See you, quit"]


def add_with_pasted_comments(test, caller, directory):
    """The add screen typed field by field and the comments pasted in one burst; the entry is
    saved with its three comment lines and the fourth line is gone."""
    caller.wait_for("Enter Choice:", timeout=30)
    caller.send("a")
    caller.wait_for("Enter name of BBS", timeout=20)
    for value in ["Paste Board", "555-0199", "Here", "Sam", "Soft", "2400", "24h", "Fido"]:
        caller.send(value + "\r")
    caller.wait_for("1:", timeout=20)
    caller.send("\r".join(PASTED_COMMENTS) + "\r", pause=0)
    caller.wait_for(EDIT_MENU, timeout=20)
    # Nothing of the fourth line acts: the edit screen waits, no field chosen, no save asked.
    caller.settle(quiet=1)
    shown = "\n".join(caller.rows())
    test.assertIn(EDIT_MENU, shown)
    test.assertNotIn("[S]ave listing", shown)
    test.assertEqual(caller.row(16), "", "no field was chosen")
    caller.send("e")
    caller.wait_for("[S]ave listing, [Q]uit without Saving :", timeout=20)
    caller.send("s")
    caller.wait_for("The PASTE BOARD" + " " * 19 + " Entry has been saved to File..", timeout=20)
    with open(os.path.join(directory, "QUILLARD.BBS"), "rb") as listing:
        entry = next(e for e in decode(listing.read()) if e["name"] == "Paste Board")
    test.assertEqual([entry["comment%d" % j] for j in (1, 2, 3)], PASTED_COMMENTS[:3])


class PastedCommentsTest(EntriesTestCase):
    def test_a_fourth_pasted_line_answers_no_question(self):
        door = self.start(listing=sample_records(3))
        add_with_pasted_comments(self, door, door.dir.path)
        door.wait_for("[4 Entries]")
        self.quit(door)


class PastedCommentsOverTelnetTest(ServiceTestCase):
    def test_a_fourth_pasted_line_answers_no_question(self):
        caller = self.call(self.serve())
        self.log_in(caller, "Alice Archer")
        add_with_pasted_comments(self, caller, self.data.path)
        caller.wait_for("Enter Choice:", timeout=20)
        caller.send("q")
        caller.wait_exit(20)


if __name__ == "__main__":
    unittest.main()
