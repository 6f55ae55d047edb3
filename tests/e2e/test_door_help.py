"""Help pages and RIP menu pictures as callers get them: ".ANS" for ANSI callers when it exists,
".ASC" otherwise, the missing-file messages, and for a RIP caller the menu pictures at the
browser's start, around the search mode and after help pages, which wait for the space bar."""

import time
import unittest

from harness import Door, dorinfo, sample_records


def rip(name):
    """A one-line RIP screen that names itself."""
    return "!|*|c0F|@0A0A%s|#|#|#\r\n" % name


RIP_FILES = {name: rip(name) for name in ("BBS_LOGO", "QUILLAR1", "QUILLAR2", "BBSEARCH",
                                         "BBSHELP1", "BBSHELP2", "BBSHELP3")}


def rip_files(*leave_out):
    return {name + ".RIP": text for name, text in RIP_FILES.items() if name not in leave_out}


def wait_count(door, data, count, timeout=10):
    """Waits until the bytes `data` have been written `count` times."""
    deadline = time.time() + timeout
    while door.raw.count(data) < count and time.time() < deadline:
        door.pump(0.05)
    if door.raw.count(data) < count:
        raise AssertionError("%r written %d times, not %d" % (data, door.raw.count(data), count))


def sent(door, name):
    """How often the RIP screen `name` was sent."""
    return door.raw.count(rip(name).encode())


class HelpTestCase(unittest.TestCase):
    def start(self, args=("/S=0",), files=None, **kwargs):
        door = Door(list(args), listing=sample_records(3), files=files or {}, **kwargs)
        self.addCleanup(door.close)
        return door

    def at_prompt(self, door):
        door.wait_for("Entries] Enter Choice:")

    def leave_page(self, door):
        # A text page may end with a pause of its own; a blank is no command of the browser.
        door.send(" ")
        self.at_prompt(door)

    def quit(self, door):
        door.send("q")
        self.assertEqual(door.wait_exit(), 0)


class TextHelpTest(HelpTestCase):
    PAGES = {"BBSHELP1.ANS": "\x1b[1;33mansi page one\r\n", "BBSHELP1.ASC": "plain page one\r\n",
             "BBSHELP2.ANS": "\x1b[1;33mansi page two\r\n", "BBSHELP2.ASC": "plain page two\r\n",
             "BBSHELP3.ANS": "\x1b[1;33mansi page three\r\n", "BBSHELP3.ASC": "plain page three\r\n"}

    def help_page(self, args, files, drop=b""):
        door = self.start(args, files=files, drop=drop)
        self.at_prompt(door)
        start = len(door.raw)
        door.send("h")
        door.wait_raw(b" page ")
        self.leave_page(door)
        page = door.raw[start:]
        self.quit(door)
        self.assertNotIn(b"!|", door.raw, "no RIP screen for a caller without RIP")
        return page

    def test_which_file_a_caller_gets(self):
        without_ans = {k: v for k, v in self.PAGES.items() if not k.endswith(".ANS")}
        plain_caller = dorinfo(graphics=0, port="COM1")
        cases = [
            # arguments, files, drop file, the page's text
            (["/S=0"], self.PAGES, b"", b"\x1b[1;33mansi page two"),  # may nuke: page 2
            (["/S=200"], self.PAGES, b"", b"\x1b[1;33mansi page one"),  # level 100 may not
            (["/S=0"], without_ans, b"", b"plain page two"),
            (["/S=0"], self.PAGES, plain_caller, b"plain page two"),
        ]
        for args, files, drop, expected in cases:
            with self.subTest(args=args, files=sorted(files), plain=bool(drop)):
                page = self.help_page(args, files, drop)
                self.assertIn(expected, page)
                self.assertEqual(page.count(b" page "), 1)

    def test_search_help_is_page_three_and_the_search_screen_follows(self):
        door = self.start(files=self.PAGES)
        self.at_prompt(door)
        door.send("s")
        door.wait_for("Entries Meet Above Criteria")
        start = len(door.raw)
        door.send("H")
        door.wait_raw(b"ansi page three")
        door.send(" ")
        wait_count(door, b"Key to Press", 2)
        door.wait_for("[H]elp!")
        after = door.raw[start:]
        self.assertLess(after.index(b"ansi page three"), after.index(b"Key to Press"))
        door.send("e")
        self.at_prompt(door)
        self.quit(door)

    def test_a_missing_page_is_told_and_the_door_goes_on(self):
        door = self.start()
        self.at_prompt(door)
        door.send("h")
        # Without an ".ANS" page an ANSI caller is sent the ".ASC" one: that is the one missing.
        path = (door.dir.path + "/BBSHELP2.ASC").encode()
        door.wait_raw(path)
        message = door.raw[door.raw.rindex(b"ShowFile Error"):]
        self.assertTrue(message.startswith(b"ShowFile Error: missing file: \x1b["))
        # Blue, then the path in magenta.
        self.assertIn(b"\x1b[0;0;34;40mShowFile Error: missing file: ",
                      door.raw[door.raw.rindex(b"ShowFile Error") - 16:])
        self.assertIn(b"\x1b[0;0;35;40m" + path, message)
        self.leave_page(door)
        self.quit(door)


class RipTest(HelpTestCase):
    def start_rip(self, args=("/S=0", "/R+"), files=None):
        door = self.start(args, files=rip_files() if files is None else files)
        door.wait_raw(b"BBS_LOGO")
        door.send(" ")
        self.at_prompt(door)
        return door

    def test_menus_around_help_and_search(self):
        door = self.start_rip()
        self.assertEqual(sent(door, "QUILLAR2"), 1, "the nuke menu at the browser's start")
        self.assertEqual(sent(door, "QUILLAR1"), 0)

        door.send("h")
        door.wait_raw(rip("BBSHELP2").encode())
        door.send("\r")  # only the space bar leaves a RIP help page
        door.send("x")
        door.settle()
        self.assertEqual(sent(door, "QUILLAR2"), 1)
        self.assertNotIn("Entries] Enter Choice:", "\n".join(door.rows()))
        door.send(" ")
        self.at_prompt(door)
        self.assertEqual(sent(door, "QUILLAR2"), 2, "the menu again after the help page")

        door.send("s")
        door.wait_for("Entries Meet Above Criteria")
        self.assertEqual(sent(door, "BBSEARCH"), 1)
        door.send("h")
        door.wait_raw(rip("BBSHELP3").encode())
        door.send("\r")
        door.settle()
        self.assertEqual(sent(door, "BBSEARCH"), 1)
        door.send(" ")
        door.wait_for("[H]elp!")
        self.assertEqual(sent(door, "BBSEARCH"), 2, "the search menu again after its help")
        door.send("d")
        self.at_prompt(door)
        self.assertEqual(sent(door, "QUILLAR2"), 3, "the main menu when the search ends")
        for name in ("BBSHELP1", "QUILLAR1"):
            self.assertEqual(sent(door, name), 0)
        self.quit(door)

    def test_caller_who_may_not_nuke(self):
        door = self.start_rip(args=("/S=200", "/R+"))
        self.assertEqual(sent(door, "QUILLAR1"), 1)
        door.send("H")
        door.wait_raw(rip("BBSHELP1").encode())
        door.send(" ")
        self.at_prompt(door)
        self.assertEqual(sent(door, "QUILLAR1"), 2)
        self.assertEqual(sent(door, "QUILLAR2"), 0)
        self.quit(door)

    def test_missing_pictures_are_told_and_the_help_still_waits(self):
        door = self.start_rip(files=rip_files("QUILLAR2", "BBSHELP2"))
        self.assertEqual(door.raw.count(b"Error :2 File Not Found..."), 1)
        door.send("h")
        door.wait_for("Error :2 File Not Found...")
        self.assertEqual(door.raw.count(b"Error :2 File Not Found..."), 2)
        row = next(n for n in range(1, 26) if "File Not Found" in door.row(n))
        self.assertEqual(door.colours(row, 1)[:2], (14, 0))
        door.send("\r")
        door.settle()
        self.assertEqual(door.raw.count(b"Error :2 File Not Found..."), 2)
        door.send(" ")
        wait_count(door, b"Error :2 File Not Found...", 3)
        self.at_prompt(door)
        self.quit(door)


if __name__ == "__main__":
    unittest.main()
