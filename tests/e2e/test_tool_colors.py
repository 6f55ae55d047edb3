"""QUILLKIT COLORS on a terminal, read through a terminal emulator, and driven by a script: the
chart in its own colours, the sample in the colours of each setting, edits shown at once, and the
nine bytes of QUILLARD.CLR written only on y."""

import ctypes
import os
import struct
import subprocess
import threading
import unittest

from harness import ScratchDir, Terminal, dorinfo, program
from tool_support import run_kit

MENU = "<#>, <D>efault, <I>ce, <R>ugby, <W>ingtips, <C>innamon, <H>elp, <Q>uit:"
QUESTION = "Use current QUILLARD.CLR file settings? (y/n):"
RUGBY = bytes([116, 12, 9, 2, 3, 79, 116, 74, 14])
DEFAULT = bytes([31, 15, 13, 14, 2, 79, 31, 94, 12])
# The file byte of each of the editor's settings 1 to 9.
SETTING_BYTE = [None, 8, 0, 1, 2, 3, 5, 4, 6, 7]
YELLOW = 0  # stands for the sample's fixed yellow labels in the pieces below

# The pieces of the sample, (row, first column, length, setting), on the 80-column screen.
SAMPLE_PIECES = [
    (3, 2, 3, YELLOW), (3, 5, 73, 1), (4, 2, 76, 1),
    (5, 2, 5, 2), (5, 7, 23, 3), (5, 30, 16, 4), (5, 46, 18, 5), (5, 64, 15, YELLOW),
    (6, 2, 51, YELLOW),
    (8, 2, 3, 6), (8, 5, 7, 7), (8, 12, 3, 6), (8, 15, 8, 7), (8, 23, 3, 6), (8, 26, 11, 7),
    (8, 37, 3, 6), (8, 40, 6, 7), (8, 46, 3, 6), (8, 49, 20, 7),
    (9, 2, 66, YELLOW),
    (10, 2, 4, YELLOW), (10, 6, 28, 8), (10, 34, 22, YELLOW),
    (11, 2, 4, YELLOW), (11, 6, 28, 9), (11, 34, 20, YELLOW),
]


def shown(value):
    """The colours a PC attribute shows in: never blinking, 128-255 like the value minus 128."""
    return value % 16, (value // 16) % 8, False


class Editor:
    """quillkit COLORS on a pseudo-terminal in a data directory."""

    def __init__(self, data_dir):
        self.term = Terminal([program("quillkit"), "COLORS"], env={"QUILLARD": data_dir},
                             cwd=data_dir)

    def type(self, keys):
        self.term.send(keys)
        self.term.settle(0.3)

    def at_menu(self):
        self.term.wait_for(MENU)
        self.term.settle(0.3)
        return self.term.row(13)

    def text(self, row, column, length):
        return self.term.screen.display[row - 1][column - 1:column - 1 + length]

    def piece_colours(self, row, column, length):
        """The colours of the piece's characters (blanks look alike in any foreground)."""
        return {self.term.colours(row, c) for c in range(column, column + length)
                if self.text(row, c, 1) != " "}

    def close(self):
        self.term.close()


class ColourEditorTerminalTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.editor = None

    def tearDown(self):
        if self.editor:
            self.editor.close()
        self.dir.cleanup()

    def start(self):
        self.editor = Editor(self.dir.path)
        return self.editor

    def test_chart_cells_each_in_their_own_colours(self):
        ed = self.start()
        self.assertEqual(ed.at_menu(), MENU)
        term = ed.term
        self.assertEqual(term.row(1), " " * 15 + "QUILLARD Version 3.30 Color Configuration Screen")
        self.assertEqual(term.colours(1, 1)[:2], (15, 1))
        self.assertEqual(term.row(14),
                         " " * 19 + "Color Configuration Chart              Version 1.0")
        self.assertEqual(ed.piece_colours(14, 1, 80), {(14, 1, False)})
        self.assertEqual(term.row(15), "")
        for value in range(128):
            row, column = 16 + value // 16, 1 + 5 * (value % 16)
            self.assertEqual(ed.text(row, column, 5), "<%3d>" % value)
            self.assertEqual(ed.piece_colours(row, column, 5), {shown(value)}, value)
        self.assertEqual(term.row(24), "\u2500" * 80)
        self.assertEqual(ed.piece_colours(24, 1, 80), {(11, 0, False)})

    def test_sample_rows_in_the_colours_of_each_setting(self):
        # Nine values that tell the settings apart, loaded from the file on y.
        values = {1: 30, 2: 47, 3: 60, 4: 74, 5: 91, 6: 109, 7: 113, 8: 10, 9: 78}
        scheme = bytearray(9)
        for setting, value in values.items():
            scheme[SETTING_BYTE[setting]] = value
        self.dir.write("QUILLARD.CLR", bytes(scheme))
        ed = self.start()
        ed.term.wait_for(QUESTION)
        ed.type("y\r")
        ed.at_menu()
        term = ed.term
        self.assertEqual(term.row(3), "\u2502<1>     BBS Name                  Number        "
                         "Location     Posted by You\u2500\u2510  \u2502")
        self.assertEqual(term.row(5), "\u2502[1]  Orvan`s Place           (555) 010-4477      "
                         "Millbrook, NY             *  \u2502")
        self.assertEqual(term.row(7),
                         "\u2502" + " " * 29 + "[End Of Entries]" + " " * 33 + "\u2502")
        for row, column, length, setting in SAMPLE_PIECES:
            want = (14, 0, False) if setting == YELLOW else shown(values[setting])
            self.assertEqual(ed.piece_colours(row, column, length), {want}, (row, column))
        self.assertEqual(ed.piece_colours(7, 2, 76), {(0, 7, False)})
        ed.type("q")
        ed.type("n")
        self.assertEqual(ed.term.wait_exit(), 0)
        self.assertEqual(self.dir.read("QUILLARD.CLR"), bytes(scheme))

    def test_edits_show_at_once_and_are_saved_on_y(self):
        ed = self.start()
        ed.at_menu()
        # The Default preset's light red headings.
        self.assertEqual(ed.piece_colours(3, 5, 73), {(12, 0, False)})
        ed.type("1")
        self.assertEqual(ed.term.row(13), "New Title Color:")
        # Not a whole number: asked again, nothing lost.
        ed.type("12abc\r")
        self.assertEqual(ed.term.row(13), "New Title Color:")
        ed.type("14\r")
        self.assertEqual(ed.at_menu(), MENU)
        self.assertEqual(ed.piece_colours(3, 5, 73), {(14, 0, False)})
        self.assertEqual(ed.piece_colours(4, 2, 76), {(14, 0, False)})
        ed.type("3")
        ed.type("300\r")
        ed.type("4")
        ed.type("200\r")
        ed.at_menu()
        self.assertEqual(ed.piece_colours(5, 7, 23), {shown(44)})
        # 200 shows like 72: dark grey on red, not blinking.
        self.assertEqual(ed.piece_colours(5, 30, 16), {(8, 4, False)})
        ed.type("q")
        self.assertEqual(ed.term.row(13), "Save Color Settings? (y/n):")
        self.assertFalse(self.dir.exists("QUILLARD.CLR"))
        ed.type("y")
        self.assertEqual(ed.term.wait_exit(), 0)
        self.assertEqual(self.dir.read("QUILLARD.CLR"),
                         bytes([31, 44, 200, 14, 2, 79, 31, 94, 14]))

    def test_rugby_quit_yes_writes_the_nine_bytes_in_a_frame(self):
        ed = self.start()
        ed.at_menu()
        ed.type("R")
        self.assertEqual(ed.piece_colours(5, 2, 5), {shown(116)})
        ed.type("Q")
        ed.type("Y")
        self.assertEqual(ed.term.wait_exit(), 0)
        self.assertEqual(self.dir.read("QUILLARD.CLR"), RUGBY)
        term = ed.term
        self.assertEqual(term.row(8), " " * 9 + "\u250c" + "\u2500" * 59 + "\u2510")
        self.assertIn("Color Settings saved in ", term.row(9))
        self.assertTrue(term.row(9).endswith("QUILLARD.CLR \u2502"), term.row(9))
        self.assertEqual(term.colours(9, 20)[:2], (15, 4))

    def test_no_then_quit_leaves_the_file_untouched(self):
        current = bytes([1, 2, 3, 4, 5, 6, 7, 8, 9])
        for answer in ("n\r", "\r"):
            with self.subTest(answer=answer):
                self.dir.write("QUILLARD.CLR", current)
                ed = self.start()
                ed.term.wait_for(QUESTION)
                ed.type(answer)
                ed.at_menu()
                # The Default preset is shown...
                self.assertEqual(ed.piece_colours(3, 5, 73), {(12, 0, False)})
                ed.type("q")
                ed.type("x")
                self.assertEqual(ed.term.wait_exit(), 0)
                # ... and the file stays as it was.
                self.assertEqual(self.dir.read("QUILLARD.CLR"), current)
                ed.close()
                self.editor = None

    def test_help_page_and_back(self):
        ed = self.start()
        ed.at_menu()
        ed.type("h")
        self.assertEqual(ed.term.row(2), " " * 25 + "Help for Changing Colors")
        self.assertEqual(ed.term.row(12).strip(), "Hit <ENTER> to continue...")
        ed.type("\r")
        self.assertEqual(ed.at_menu(), MENU)
        self.assertIn("Orvan`s Place", ed.term.row(5))


class ColourEditorScriptTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()

    def tearDown(self):
        self.dir.cleanup()

    def test_scripts_save_only_on_y_and_stop_at_the_end_of_input(self):
        cases = [
            (b"r\nq\ny", RUGBY),
            (b"rqy", RUGBY),
            (b"q\ny\n", DEFAULT),
            (b"1\nabc\n\n14\nq\ny\n", DEFAULT[:8] + bytes([14])),
            (b"r\nq\nn\n", None),
            (b"r\nq\n", None),
            (b"r\n", None),
            (b"", None),
        ]
        for script, want in cases:
            with self.subTest(script=script):
                if self.dir.exists("QUILLARD.CLR"):
                    os.remove(self.dir.file("QUILLARD.CLR"))
                status, out, err = run_kit(self.dir.path, "colors", stdin=script)
                self.assertEqual(status, 0, err)
                self.assertNotIn(b"\x1b", out)
                self.assertIn(MENU.encode(), out)
                if want is None:
                    self.assertFalse(self.dir.exists("QUILLARD.CLR"))
                else:
                    self.assertEqual(self.dir.read("QUILLARD.CLR"), want)

    def test_a_short_file_read_on_yes_is_a_run_time_error(self):
        self.dir.write("QUILLARD.CLR", b"\x01\x02")
        status, out, err = run_kit(self.dir.path, "colors", stdin=b"y\nq\ny\n")
        self.assertEqual(status, 100)
        self.assertRegex(err.decode(), r"Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.")
        self.assertEqual(self.dir.read("QUILLARD.CLR"), b"\x01\x02")


# With a colour file there: not the current settings, a preset, quit and save.
RUGBY_SCRIPT = b"n\nr\nq\ny\n"
DEFAULT_SCRIPT = b"n\nq\ny\n"


class SavesRacingDoorStartsTest(unittest.TestCase):
    def test_a_door_starting_while_the_colours_are_saved_reads_them_whole(self):
        scratch = ScratchDir()
        self.addCleanup(scratch.cleanup)
        scratch.write("DORINFO1.DEF", dorinfo())
        scratch.write("QUILLARD.CLR", DEFAULT)
        path = scratch.file("QUILLARD.CLR")
        seen, statuses, stop = set(), [], threading.Event()

        def save():
            # Saves one after the other, the two schemes in turn.
            for n in range(30):
                script = RUGBY_SCRIPT if n % 2 else DEFAULT_SCRIPT
                status, _, err = run_kit(scratch.path, "colors", stdin=script)
                self.assertEqual(status, 0, err)
            stop.set()

        def read():
            # As a door reads it at its start, in a tight loop for many more looks than starts.
            while not stop.is_set():
                with open(path, "rb") as f:
                    seen.add(f.read())

        def start_doors():
            env = {"QUILLARD": scratch.path + "/", "DOORKIT_LOGDIR": scratch.path + "/",
                   "DOORKIT_DROPFILE": scratch.file("DORINFO1.DEF")}
            while not stop.is_set():
                # No caller input: the door starts, loads the colours and ends at its first wait.
                done = subprocess.run([program("quillard"), "/S=0"], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      env=env, cwd=scratch.path, timeout=60)
                statuses.append(done.returncode)

        threads = [threading.Thread(target=save), threading.Thread(target=read)]
        threads += [threading.Thread(target=start_doors) for _ in range(3)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(seen, {DEFAULT, RUGBY})
        self.assertTrue(statuses)
        self.assertNotIn(100, statuses)
        # The node's claim stays, as the listing's lock does.
        self.assertEqual(sorted(os.listdir(scratch.path)),
                         ["DORINFO1.DEF", "QUILL001.ERR", "QUILLARD.CLR", "quill001.nod"])

    def test_the_colour_file_only_ever_changes_by_a_rename_over_it(self):
        # What a start could fall into is a moment, seldom hit by a loop: the kernel's own record
        # of what happened to the name shows it every time.
        libc = ctypes.CDLL(None, use_errno=True)
        in_modify, in_moved_to, in_create, in_delete = 0x2, 0x80, 0x100, 0x200
        scratch = ScratchDir()
        self.addCleanup(scratch.cleanup)
        scratch.write("QUILLARD.CLR", DEFAULT)
        fd = libc.inotify_init1(os.O_NONBLOCK)
        self.assertGreaterEqual(fd, 0)
        self.addCleanup(os.close, fd)
        mask = in_modify | in_moved_to | in_create | in_delete
        self.assertGreaterEqual(libc.inotify_add_watch(fd, scratch.path.encode(), mask), 0)
        for script in (RUGBY_SCRIPT, DEFAULT_SCRIPT):
            status, _, err = run_kit(scratch.path, "colors", stdin=script)
            self.assertEqual(status, 0, err)
        events, data = [], os.read(fd, 65536)
        while data:
            _, event, _, length = struct.unpack("iIII", data[:16])
            name = data[16:16 + length].rstrip(b"\0").decode()
            if name == "QUILLARD.CLR":
                events.append(event)
            data = data[16 + length:]
        self.assertEqual(events, [in_moved_to, in_moved_to])
        self.assertEqual(scratch.read("QUILLARD.CLR"), DEFAULT)


if __name__ == "__main__":
    unittest.main()
