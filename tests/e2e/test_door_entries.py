"""Adding and editing entries as a caller sees it: the add screen, the edit screen, the save
question, the place an entry takes in the listing and its number, the duplicate refusal, the
ownership rule, an entry that changed on another node while the caller typed, a full listing,
and the lock that another node holds too long."""

import fcntl
import os
import signal
import time
import unittest

import tool_support
from harness import Door, dorinfo, entry_record
from records import decode
from test_door_drop_files import door_sys

# The default colours.
REGULAR, HIGHLIGHTED, PROMPTED, ERROR = (2, 0), (15, 4), (15, 1), (14, 5)


def numbered(data):
    return ["%d %s" % (e["number"], e["name"]) for e in decode(data)]


def listing(names, poster="Alice Archer", **fields):
    """A listing of these names in this order, numbered from 1."""
    return b"".join(entry_record(n, name, poster=poster, **fields)
                    for n, name in enumerate(names, 1))


def replace_listing(door, data):
    """Another node's save: a whole new listing renamed over the old one."""
    temp = door.dir.file("other-node.tmp")
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, door.dir.file("QUILLARD.BBS"))


def colour(door, row, col):
    fg, bg, _ = door.colours(row, col)
    return fg, bg


def screen(door):
    return "\n".join(door.rows())


class EntriesTestCase(unittest.TestCase):
    def start(self, args=("/S=0",), **kwargs):
        door = Door(list(args), **kwargs)
        self.addCleanup(door.close)
        return door

    def listing_bytes(self, door):
        return door.dir.read("QUILLARD.BBS")

    def type_fields(self, door, name, phone="555-0100", location="Springfield", sysop="Sam Sysop",
                    software="Wildcat", baud="300-33600", hours="24 hours", networks="FidoNet",
                    comments=("", "", ""), last_enter=True):
        door.wait_for("Enter name of BBS")
        values = [name, phone, location, sysop, software, baud, hours, networks] + list(comments)
        for value in values[:-1]:
            door.send(value + "\r")
        door.send(values[-1] + ("\r" if last_enter else ""))

    def command(self, door, keys):
        """Keys for the browser; page() then waits for the page drawn after them."""
        door.term.raw = b""
        door.send(keys)

    def page(self, door, entries=None):
        door.wait_raw(b"Enter Choice: ", timeout=60)
        door.settle()
        if entries is not None:
            self.assertIn("[%d Entries]" % entries, screen(door))

    def add(self, door, name, answer="s", **fields):
        """A from the browser, the nine fields, E, and the answer to the save question."""
        self.command(door, "a")
        self.type_fields(door, name, **fields)
        self.end_editing(door, answer)

    def end_editing(self, door, answer):
        door.wait_for("[1..9] to change or [E]nd Editing :")
        door.send("e")
        door.wait_for("[S]ave listing, [Q]uit without Saving :")
        door.term.raw = b""
        if answer:
            door.send(answer)
        if answer in ("s", "S"):
            door.wait_raw(b"Please Wait..")

    def saved(self, door, name):
        """Waits for the saved line and returns its row's text."""
        key = name.upper().ljust(30)[:30]
        line = "The " + key + " Entry has been saved to File.."
        rows = door.wait_for(line)
        return next(row.rstrip() for row in rows if line in row)

    def edit(self, door, number):
        self.command(door, "e")
        door.wait_for("Enter Number of the entry you would like to EDIT")
        door.send("%d\r" % number)

    def edit_name(self, door, number, name):
        """E, the number, and a new name typed at field 1 of the edit screen."""
        self.edit(door, number)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.change_field(door, "1", name)

    def change_field(self, door, field, text):
        """A field chosen on the edit screen and typed, until the screen asks again: the
        question drops keys typed before it is asked, and its old text is still on the screen."""
        door.term.raw = b""
        door.send(field)
        door.send(text + "\r")
        door.wait_raw(b"nd Editing : ")

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)


class SysopByNameTest(EntriesTestCase):
    def test_a_real_name_like_the_sysops_gives_no_rights_with_the_level_or_alias_settings(self):
        # DOOR.SYS of a level-10 caller who gave the sysop's name as his real name; hosts keep
        # aliases unique, not real names.
        drop = door_sys(port="COM0:", name="SAM QUILL", sysop="SAM QUILL", security=10,
                        alias="Olga Wren")
        data = listing(["Aaa"], poster="Bob Baker")
        for env, sysop in (({}, True), ({"DOORKIT_SYSOP_LEVEL": "255"}, False),
                           ({"DOORKIT_NAME": "alias"}, False)):
            with self.subTest(env=env):
                door = self.start(["/S=100"], listing=data, drop=None, files={"DOOR.SYS": drop},
                                  env=env)
                self.page(door, 1)
                self.assertEqual("[N]uke" in screen(door), sysop)
                self.edit(door, 1)
                if sysop:
                    door.wait_for("[1..9] to change or [E]nd Editing :")
                    self.end_editing(door, "q")
                else:
                    door.wait_for("You cannot edit this entry since you did not post it!")
                self.page(door, 1)
                if "DOORKIT_NAME" in env:
                    self.add(door, "Wren Nest")
                    self.saved(door, "Wren Nest")
                    self.page(door, 2)
                    self.assertEqual([e["poster"] for e in decode(self.listing_bytes(door))],
                                     ["Bob Baker", "Olga Wren"])
                else:
                    self.assertEqual(self.listing_bytes(door), data)
                self.quit(door)
                door.close()


class AddTest(EntriesTestCase):
    def test_first_listing_then_before_all_and_after_all(self):
        door = self.start()
        door.wait_for("Would you like to create a FIRST LISTING?")
        door.send("y")
        self.type_fields(door, "Foo BBS", phone="(555) 010-44770", networks="FidoNet, RBBSNet",
                         comments=("Games", "Files", "Chat"), last_enter=False)
        door.settle()

        # The add screen: prompts in the regular-text colour, boxes in the prompted-field colour.
        self.assertEqual(door.row(1), " " * 22 + "BBS Listing Door : Add a BBS Entry")
        self.assertEqual(colour(door, 1, 23), (14, 1))
        self.assertEqual(door.row(2), "")
        expected = [
            "Enter name of BBS       :[Foo BBS" + "." * 23 + "]",
            "Enter Number of BBS     :[(555) 010-44770",
            "Enter Location of BBS   :[Springfield" + "." * 19 + "]",
            "Enter Sysop of BBS      :[Sam Sysop" + "." * 21 + "]",
            "Enter BBS Software      :[Wildcat" + "." * 13 + "]",
            "Enter Min/Max Baud Rate :[300-33600" + "." * 11 + "]",
            "Enter Hours of Operation:[24 hours" + "." * 12 + "]",
            "What Networks does the BBS participate in? (i.e. Fido, Ournet, Adultlinks)",
            "->[FidoNet, RBBSNet" + "." * 44 + "]",
            "Enter Additional Comments (3 lines).. Games, Novelties, Network Addresses.",
            "1:[Games" + "." * 55 + "]",
            "2:[Files" + "." * 55 + "]",
            "3:[Chat" + "." * 56 + "]",
        ]
        self.assertEqual([door.row(n) for n in range(3, 16)], expected)
        self.assertEqual(colour(door, 3, 1), REGULAR)
        self.assertEqual(colour(door, 3, 26), PROMPTED)
        self.assertEqual(colour(door, 3, 40), PROMPTED)
        self.assertEqual(colour(door, 3, 27), (15, 0))  # typed text in white
        self.assertEqual(door.cursor(), (15, 8))

        door.send("\r")
        door.wait_for("Edit a BBS Entry")
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.assertEqual(door.row(4), "[2] Number    : (555)010-4477")
        self.end_editing(door, "s")
        self.assertEqual(self.saved(door, "Foo BBS"),
                         "The FOO BBS" + " " * 23 + " Entry has been saved to File..")

        self.page(door, 1)
        (entry,) = decode(self.listing_bytes(door))
        self.assertEqual(entry, {
            "number": 1, "name": "Foo BBS", "sysop": "Sam Sysop", "location": "Springfield",
            "phone": "(555)010-4477", "software": "Wildcat", "baud": "300-33600",
            "hours": "24 hours", "networks": "FidoNet, RBBSNet", "comment1": "Games",
            "comment2": "Files", "comment3": "Chat", "poster": "Alice Archer"})
        self.assertEqual(door.colours(5, 78), (11, 0, True))

        self.add(door, "AAA First")
        self.saved(door, "AAA First")
        self.page(door, 2)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 AAA First", "2 Foo BBS"])
        self.add(door, "Zed Last")
        self.saved(door, "Zed Last")
        self.page(door, 3)
        self.assertEqual(numbered(self.listing_bytes(door)),
                         ["1 AAA First", "2 Foo BBS", "3 Zed Last"])
        self.assertTrue(door.row(7).startswith("[   3] Zed Last"))
        self.quit(door)

    def test_a_phone_number_loses_its_blanks_and_is_cut_to_thirteen(self):
        # (typed, stored): 15 characters are read.
        cases = [("(555) 010-4477", "(555)010-4477"), ("1 800 555 01044", "180055501044"),
                 ("+1-555-010-4477", "+1-555-010-44")]
        door = self.start(listing=listing(["Aaa"]))
        for n, (typed, stored) in enumerate(cases):
            self.add(door, "Phone %d" % n, phone=typed)
            self.saved(door, "Phone %d" % n)
        self.page(door, 4)
        phones = {e["name"]: e["phone"] for e in decode(self.listing_bytes(door))}
        for n, (typed, stored) in enumerate(cases):
            self.assertEqual(phones["Phone %d" % n], stored, typed)
        self.quit(door)

    def test_a_name_already_listed_is_refused_and_the_listing_keeps_every_byte(self):
        door = self.start(listing=listing(["Aaa", "Foo BBS", "Zed"]))
        before = self.listing_bytes(door)
        # Other capitals and trailing blanks give the same name key.
        for typed in ["FOO BBS ", "foo bbs"]:
            with self.subTest(typed=typed):
                self.add(door, typed)
                rows = door.wait_for(" is already listed here!")
                row = next(n for n in range(1, 26) if "is already listed" in door.row(n))
                self.assertEqual(door.row(row), "The BBS: " + typed + " is already listed here!")
                self.assertEqual(colour(door, row, 1), (11, 0))
                self.assertEqual(colour(door, row, 10), (15, 4))
                self.assertEqual(colour(door, row, 10 + len(typed)), (11, 0))
                self.assertEqual(self.listing_bytes(door), before)
                self.assertFalse(door.dir.exists("temporv2.dat"))
        # A blank before the name is another key, sorting before every letter.
        self.add(door, " Foo BBS")
        self.saved(door, " Foo BBS")
        self.page(door, 4)
        self.assertEqual(numbered(self.listing_bytes(door)),
                         ["1  Foo BBS", "2 Aaa", "3 Foo BBS", "4 Zed"])
        self.quit(door)

    def test_quit_at_the_save_question_leaves_the_listing_byte_for_byte(self):
        door = self.start(listing=listing(["Aaa", "Bbb"]))
        before = self.listing_bytes(door)
        self.add(door, "Ccc", answer="q")
        door.wait_raw(b"Quit without Saving!")
        self.page(door, 2)
        self.assertEqual(self.listing_bytes(door), before)
        self.edit(door, 1)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.change_field(door, "7", "Nights")
        self.end_editing(door, "Q")
        self.page(door, 2)
        self.assertEqual(self.listing_bytes(door), before)
        self.quit(door)

    def test_a_first_listing_that_is_not_saved_leaves_no_listing(self):
        door = self.start()
        door.wait_for("Would you like to create a FIRST LISTING?")
        door.send("Y")
        self.type_fields(door, "Foo")
        self.end_editing(door, "q")
        door.wait_for("Would you like to create a FIRST LISTING?")
        self.assertFalse(door.dir.exists("QUILLARD.BBS"))
        door.send("n")
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(door.dir.exists("QUILLARD.BBS"))

    def test_a_first_listing_keeps_what_another_node_saved_meanwhile(self):
        door = self.start()
        door.wait_for("Would you like to create a FIRST LISTING?")
        other = listing(["Other Node BBS"], poster="Bob Baker")
        replace_listing(door, other)
        door.send("y")
        door.wait_for("Enter name of BBS")
        self.assertEqual(self.listing_bytes(door), other)
        self.type_fields(door, "Foo BBS")
        self.end_editing(door, "s")
        self.saved(door, "Foo BBS")
        self.page(door, 2)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Foo BBS", "2 Other Node BBS"])
        self.quit(door)

    def test_a_full_listing_refuses_an_add_before_anything_is_typed(self):
        names = ["BBS %05d" % n for n in range(1, 32768)]
        door = self.start(listing=listing(names))
        before = self.listing_bytes(door)
        self.page(door, 32767)
        self.command(door, "a")
        door.wait_for("The BBS Listing is full (32767 entries)! No entry can be added.")
        self.assertNotIn("Enter name of BBS", screen(door))
        self.page(door, 32767)
        self.assertEqual(self.listing_bytes(door), before)
        self.quit(door)


class PlainCallerTest(EntriesTestCase):
    def test_without_ansi_the_texts_follow_one_another_and_every_field_is_shown_again(self):
        # A remote caller on standard input and output: the terminal shows what the caller gets.
        door = self.start(listing=listing(["Aaa"]), drop=dorinfo(graphics=0, port="COM1"))
        self.page(door, 1)
        self.command(door, "a")
        self.type_fields(door, "Bbb")
        door.wait_for("[1..9] to change or [E]nd Editing :")
        door.send("7")
        door.wait_for("Enter Hours of Operation:")
        door.send("Nights\r")
        door.wait_for("[7] Hours     : Nights")
        door.settle()
        typed = door.term.raw
        self.end_editing(door, "s")
        self.saved(door, "Bbb")
        self.page(door, 2)
        text = (typed + door.term.raw).decode("cp437")
        self.assertNotIn("\x1b[", text)
        self.assertNotIn("[....", text)
        self.assertIn("Enter name of BBS       :Bbb\r\n", text)
        self.assertIn("[7] Hours     : 24 hours", text)
        self.assertIn("[1] Name      : Bbb" + " " * 57 + "\r\n", text)
        self.assertEqual(decode(self.listing_bytes(door))[1]["hours"], "Nights")
        self.quit(door)


class EditTest(EntriesTestCase):
    def test_an_edit_that_keeps_the_name_keeps_place_and_number(self):
        door = self.start(listing=listing(["Aaa", "Bbb", "Ccc"]))
        before = decode(self.listing_bytes(door))
        self.edit(door, 2)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.assertEqual(door.row(1), " " * 21 + "BBS Listing Door : Edit a BBS Entry")
        self.assertEqual(door.row(3), "[1] Name      : Bbb")
        self.assertEqual(door.cursor(), (15, 37))

        door.send("7")
        door.wait_for("Enter Hours of Operation:")
        self.assertEqual(door.row(16), "Enter Hours of Operation:[" + "." * 20 + "]")
        self.assertEqual(door.cursor(), (16, 27))
        door.send("Nights only\r")
        door.wait_for("[7] Hours     : Nights only")
        door.settle()
        # Redrawn in place on its row; the rows where it was typed are cleared.
        self.assertEqual(door.row(9), "[7] Hours     : Nights only")
        self.assertEqual(door.row(3), "[1] Name      : Bbb")
        for row in range(16, 20):
            self.assertEqual(door.row(row), "", "row %d" % row)
        self.assertEqual(door.row(15), "[1..9] to change or [E]nd Editing :")

        self.end_editing(door, "s")
        self.saved(door, "Bbb")
        self.page(door, 3)
        after = decode(self.listing_bytes(door))
        before[1]["hours"] = "Nights only"
        self.assertEqual(after, before)
        self.quit(door)

    def test_an_edit_that_changes_the_name_moves_the_entry(self):
        door = self.start(listing=listing(["Aaa", "Bbb", "Ccc", "Ddd"]))
        self.edit(door, 1)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        door.term.raw = b""
        door.send("1")
        door.wait_for("Enter name of BBS")
        self.assertEqual(door.cursor(), (16, 27))
        door.send("Czz\r")
        door.wait_raw(b"nd Editing : ")
        self.end_editing(door, "s")
        self.saved(door, "Czz")
        self.page(door, 4)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Bbb", "2 Ccc", "3 Czz", "4 Ddd"])
        self.quit(door)

    def test_the_sysop_edits_another_callers_entry_and_the_poster_stays(self):
        door = self.start(listing=listing(["Aaa", "Bbb"], poster="Bob Baker"),
                          drop=dorinfo(caller=("Sysop", "Quill")))
        self.edit(door, 2)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.change_field(door, "4", "New Sysop")
        self.end_editing(door, "s")
        self.saved(door, "Bbb")
        self.page(door, 2)
        entry = decode(self.listing_bytes(door))[1]
        self.assertEqual((entry["number"], entry["sysop"], entry["poster"]),
                         (2, "New Sysop", "Bob Baker"))
        self.quit(door)

    def test_a_caller_may_not_edit_another_callers_entry(self):
        # The same name in other capitals is another caller too.
        data = listing(["Aaa"], poster="Bob Baker") + entry_record(2, "Bbb", poster="ALICE ARCHER")
        door = self.start(listing=data)
        for number in (1, 2):
            with self.subTest(number=number):
                self.edit(door, number)
                door.wait_for("You cannot edit this entry since you did not post it!")
                row = next(n for n in range(1, 26) if "You cannot edit" in door.row(n))
                self.assertEqual(colour(door, row, 1), ERROR)
                self.assertNotIn("Edit a BBS Entry", screen(door))
                self.page(door, 2)
        self.assertEqual(self.listing_bytes(door), data)
        self.quit(door)

    def test_an_edit_to_another_entrys_name_is_refused_and_the_entry_stays(self):
        # Code 130 (small e acute) and 144 (capital E acute) give one key; a listing that the
        # tools' import made can hold both.
        data = listing(["Aaa", "Bbb", "Caf\u00e9 Board", "CAF\u00c9 BOARD"])
        door = self.start(listing=data)
        self.edit_name(door, 1, "bbb ")
        self.end_editing(door, "s")
        door.wait_for("The BBS: bbb  is already listed here!")
        self.page(door, 4)
        self.assertEqual(self.listing_bytes(door), data)

        self.edit(door, 4)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        self.change_field(door, "7", "Nights")
        self.end_editing(door, "s")
        door.wait_for("The BBS: CAF\u00c9 BOARD is already listed here!")
        self.page(door, 4)
        self.assertEqual(self.listing_bytes(door), data)
        self.quit(door)

    def test_an_entry_changed_on_another_node_while_the_caller_typed_is_left_alone(self):
        door = self.start(listing=listing(["Bbb", "Ccc", "Ddd"]))
        self.edit(door, 2)
        door.wait_for("[1..9] to change or [E]nd Editing :")
        door.send("7")
        door.send("Nights\r")
        door.wait_for("[7] Hours     : Nights")
        # Meanwhile another node adds Abc: number 2 is Bbb now.
        other = listing(["Abc", "Bbb", "Ccc", "Ddd"])
        replace_listing(door, other)
        self.end_editing(door, "s")
        door.wait_for("Entry # 2 was changed by another caller meanwhile. Nothing done!")
        row = next(n for n in range(1, 26) if "was changed by another" in door.row(n))
        self.assertEqual(colour(door, row, 1), ERROR)
        # Nothing changed, and the listing is shown again as it is now.
        self.page(door, 4)
        self.assertEqual(self.listing_bytes(door), other)
        self.assertTrue(door.row(5).startswith("[   1] Abc"))
        self.quit(door)


class BlankNameTest(EntriesTestCase):
    REFUSAL = "An entry needs a BBS name! Edit it, or Quit without Saving."

    def refused(self, door):
        door.wait_for(self.REFUSAL)
        row = next(n for n in range(1, 26) if self.REFUSAL in door.row(n))
        self.assertEqual(colour(door, row, 1), ERROR)
        # The edit screen is drawn anew after the message's wait; keys typed before it asks
        # are dropped.
        door.wait_gone(self.REFUSAL)
        door.wait_for("[1..9] to change or [E]nd Editing :")

    def test_an_add_without_a_name_is_refused_until_it_has_one(self):
        data = listing(["Aaa", "Bbb"])
        door = self.start(listing=data)
        self.page(door, 2)
        self.add(door, "   ", answer="s")
        self.refused(door)
        self.assertEqual(self.listing_bytes(door), data, "nothing saved")
        # Back on the edit screen: the caller gives the name, or quits.
        door.send("1")
        door.wait_for("Enter name of BBS")
        door.send("Ccc\r")
        self.end_editing(door, "s")
        self.saved(door, "Ccc")
        self.page(door, 3)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Aaa", "2 Bbb", "3 Ccc"])
        self.quit(door)

    def test_an_edit_that_blanks_the_name_is_refused(self):
        data = listing(["Aaa", "Bbb"])
        door = self.start(listing=data)
        self.edit_name(door, 2, " ")
        self.end_editing(door, "s")
        self.refused(door)
        self.end_editing(door, "q")
        self.page(door, 2)
        self.assertEqual(self.listing_bytes(door), data)
        self.quit(door)


class DamagedListingTest(EntriesTestCase):
    def test_a_listing_cut_mid_record_refuses_the_save_and_the_caller_stays_on_line(self):
        data = listing(["Aaa", "Bbb"]) + b"x" * 56
        door = self.start(listing=data)
        self.add(door, "Ccc")
        door.wait_for("Your entry could not be saved: the BBS listing is damaged.")
        door.wait_for("The sysop has been told.")
        self.page(door)
        self.assertEqual(self.listing_bytes(door), data)
        self.assertFalse(door.dir.exists("temporv2.dat"))
        log = door.log("QUILL001.LOG")
        self.assertIn("QUILLARD.BBS (%s, %d bytes) is not whole 452-byte records: 2 whole records "
                      "and 56 bytes; a change by Alice Archer was refused"
                      % (door.dir.file("QUILLARD.BBS"), len(data)), log)
        self.quit(door)


class LockTest(EntriesTestCase):
    BUSY = "The BBS Listing is busy elsewhere! Your entry is kept: Save it again, or Quit."

    def test_a_lock_held_too_long_keeps_the_entry_for_another_save(self):
        data = listing(["Aaa", "Bbb"])
        door = self.start(listing=data, env={"QUILLARD_LOCKWAIT": "1"})
        self.add(door, "Ccc", answer="")
        # Another node holds the lock while this one saves.
        with open(door.dir.file("QUILLARD.LCK"), "a+b") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX)
            door.send("s")
            door.wait_for(self.BUSY, timeout=15)
            row = next(n for n in range(1, 26) if self.BUSY in door.row(n))
            self.assertEqual(colour(door, row, 1), ERROR)
            # Back at the save question (asked once before "s": the raw output was emptied
            # then), nothing changed, the caller on line.
            door.wait_raw(b"ave listing, ")
            self.assertEqual(self.listing_bytes(door), data)
            self.assertFalse(door.dir.exists("temporv2.dat"))
            self.assertIsNone(door.process.poll())
        door.send("s")
        self.saved(door, "Ccc")
        self.page(door, 3)
        self.assertEqual(numbered(self.listing_bytes(door)), ["1 Aaa", "2 Bbb", "3 Ccc"])
        self.quit(door)
        self.assertIsNone(door.log("QUILL001.ERR"))

    def test_a_call_ended_while_its_save_waits_for_the_lock_ends_at_once_and_is_logged(self):
        # A hang-up, or a newer door on the node (a host that missed the hang-up), during a long
        # lock wait: the door ends there with its .ERR line, not at the end timer without one.
        cases = [(signal.SIGHUP, "Carrier Lost"),
                 (signal.SIGUSR1, "Carrier Lost (a newer door started on node 001")]
        for signum, line in cases:
            with self.subTest(signum.name):
                data = listing(["Aaa"])
                door = self.start(listing=data, env={"QUILLARD_LOCKWAIT": "120"})
                self.add(door, "Ccc", answer="")
                with open(door.dir.file("QUILLARD.LCK"), "a+b") as lock:
                    fcntl.lockf(lock, fcntl.LOCK_EX)
                    door.send("s")
                    tool_support.wait_for_lock_wait(door.process, door.dir.path)
                    started = time.monotonic()
                    os.kill(door.process.pid, signum)
                    self.assertEqual(door.wait_exit(timeout=30), 1)
                    self.assertLess(time.monotonic() - started, 10)
                self.assertIn(line, door.log("QUILL001.ERR") or "")
                self.assertEqual(self.listing_bytes(door), data)


if __name__ == "__main__":
    unittest.main()
