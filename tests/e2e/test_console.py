"""The console on a pseudo-terminal read through pyte, and through pipes: cells, colours and
cursor as a user sees them, keys and lines typed, Ctrl-C and signals, and the terminal given back
as it was."""

import os
import signal
import termios
import time
import unittest

from harness import Terminal, program, run_plain

DEMO = program("console_demo")
UTF8 = {"TERM": "xterm", "LANG": "C.UTF-8"}


# pyte's names of the ANSI colours, in PC colour order; bright foregrounds come as bold.
PC_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def colours(t, row, column):
    """PC foreground and background of a cell (1-based)."""
    char = t.screen.buffer[row - 1][column - 1]
    return PC_NAMES.index(char.fg) + (8 if char.bold else 0), PC_NAMES.index(char.bg)


def default_modes():
    """The modes of a fresh pseudo-terminal, which the demo's terminal starts with."""
    master, slave = os.openpty()
    try:
        return termios.tcgetattr(slave)
    finally:
        os.close(master)
        os.close(slave)


class ConsoleOnATerminal(unittest.TestCase):
    def start(self, *args, env=UTF8, charset="utf8"):
        t = Terminal([DEMO, *args], env=env, charset=charset)
        self.addCleanup(t.close)
        return t

    def assert_modes_restored(self, t):
        # tcgetattr on the master side reads the terminal's (the slave's) modes.
        self.assertEqual(termios.tcgetattr(t.master), default_modes())

    def test_screen_keys_and_line(self):
        t = self.start()
        t.wait_for("Press a key: ")
        # The frame, yellow on blue, and the header text inside it in white.
        self.assertEqual(t.row(1), "┌" + "─" * 78 + "┐")
        self.assertEqual(t.row(2), "│  Console check" + " " * 63 + "│")
        self.assertEqual(t.row(4), "└" + "─" * 78 + "┘")
        self.assertEqual(colours(t, 1, 1), (14, 1))
        self.assertEqual(colours(t, 4, 80), (14, 1))
        self.assertEqual(colours(t, 2, 4), (15, 1))
        # The narrow window (columns 20-40, rows 7-10) scrolled inside itself; the dots stayed.
        for row in range(6, 12):
            text = t.screen.display[row - 1]
            self.assertEqual(text[:19] + text[40:], "." * 59, row)
            if row in (6, 11):
                self.assertEqual(text, "." * 80, row)
        self.assertEqual([t.screen.display[r - 1][19:40].rstrip() for r in range(7, 11)],
                         ["line 4", "line 5", "line 6", ""])
        self.assertEqual(colours(t, 10, 40), (14, 4))
        self.assertEqual(colours(t, 10, 41), (7, 0))
        # Each cell of the values 0 to 31 in its own colours.
        self.assertEqual(t.row(13), "".join("<%3d>" % v for v in range(16)))
        for value in range(32):
            column, row = 1 + 5 * (value % 16), 13 + value // 16
            self.assertEqual(colours(t, row, column), (value % 16, value // 16), value)
        self.assertEqual(t.row(16), "╔═╗ Café")
        self.assertEqual(t.row(18), "")
        self.assertEqual(t.cursor(), (20, 14))

        # An arrow key is read whole as 0; a typed letter is itself.
        t.send(b"\x1b[A")
        t.wait_for("Press a key: 0 ")
        t.send("x")
        t.wait_for("Type a line: ")
        t.send("ab\x7fcé")
        t.wait_for("Type a line: acé")
        t.send("\r")
        t.wait_for("Got: 61 63 82")
        self.assertEqual(t.row(20), "Press a key: 0 120")
        t.wait_for("Press a key to end")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)
        self.assert_modes_restored(t)
        # The normal screen, never the alternate one: the drawing stays after the end.
        self.assertNotIn(b"\x1b[?1049h", t.raw)
        self.assertNotIn(b"\x1b[?47h", t.raw)
        self.assertEqual(t.row(1), "┌" + "─" * 78 + "┐")
        self.assertEqual(t.cursor(), (24, 1))

    def test_code_page_437_bytes_as_they_are_without_utf8(self):
        t = self.start(env={"TERM": "ansi", "LANG": "C"}, charset="cp437")
        t.wait_for("Press a key: ")
        self.assertIn("\xDA\xC4\xC4".encode("latin-1"), t.raw)
        self.assertEqual(t.row(16), "╔═╗ Café")
        t.send(b"\x82\r")
        t.wait_for("Press a key: 130 ")

    def test_ctrl_c_at_a_key_wait(self):
        t = self.start()
        t.wait_for("Press a key: ")
        t.send(b"\x03")
        self.assertEqual(t.wait_exit(), 255)
        self.assertEqual(t.row(20), "Press a key: ^C")
        self.assert_modes_restored(t)

    def test_ctrl_c_during_long_output(self):
        t = self.start("busy")
        t.wait_for("busy ")
        t.send(b"\x03")
        self.assertEqual(t.wait_exit(), 255)
        self.assertTrue(any(row.rstrip().endswith("^C") for row in t.rows()))
        self.assert_modes_restored(t)

    def test_ctrl_c_and_sigterm_during_a_delay(self):
        for interrupt in (lambda t: t.send(b"\x03"), lambda t: t.process.send_signal(signal.SIGTERM)):
            t = self.start("wait")
            t.wait_for("Waiting")
            started = time.time()
            interrupt(t)
            self.assertEqual(t.wait_exit(), 255)
            self.assertLess(time.time() - started, 5)
            self.assertEqual(t.row(20), "Waiting^C")
            self.assert_modes_restored(t)


class ConsoleWithoutATerminal(unittest.TestCase):
    def test_plain_lines_from_piped_keys(self):
        status, out, _ = run_plain([DEMO], stdin="\x1b[Axab\x7fcé\n".encode(), env=UTF8)
        self.assertEqual(status, 0)
        self.assertNotIn(b"\x1b", out)
        lines = out.decode().split("\n")
        # The frame is drawn on the screen, not written: the text inside it comes first.
        self.assertEqual(lines[0], "   Console check")
        self.assertNotIn("┌", out.decode())
        # The 32 colour cells wrap on the screen; written without a cursor move, they are one line.
        for expected in ["".join("<%3d>" % v for v in range(32)), "╔═╗ Café",
                         "Press a key: 0 120 ", "Type a line: acé", "Got: 61 63 82"]:
            self.assertIn(expected, lines)
        self.assertEqual(lines[-2:], ["Press a key to endend of input", ""])

    def test_end_of_input_and_the_screen_on_standard_error(self):
        status, out, err = run_plain([DEMO, "stderr"], stdin=b"")
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertNotIn(b"\x1b", err)
        self.assertIn(b"Press a key: end of input\n", err)


if __name__ == "__main__":
    unittest.main()
