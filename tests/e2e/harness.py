"""Runs a program on a pseudo-terminal and reads its screen through the pyte terminal emulator.

The emulated terminal behaves as a BBS caller's does: code page 437 bytes (or UTF-8), and a form
feed clears the screen; or, with `xterm`, as today's terminals do: a form feed is a line feed and
ESC [2J leaves the cursor where it is. Screens are read as rows of text and as PC colours per cell.
"""

import codecs
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte
import pyte.graphics

import records
from records import ENTRY_SIZE

# pyte 0.8.0 keeps no blink attribute. BBS screens never strike text through, so the harness
# records SGR 5 (blink on) and 25 (blink off) in the strikethrough flag instead.
pyte.graphics.TEXT[5] = "+strikethrough"
pyte.graphics.TEXT[25] = "-strikethrough"

BUILD_DIR = os.environ.get("QUILL_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
SOURCE_DIR = os.environ.get("QUILL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))

# pyte's colour names by ANSI colour number, and the PC colour numbers of those ANSI colours.
_ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def program(name):
    """Path of a built executable."""
    return os.path.join(BUILD_DIR, name)


class Terminal:
    """A program on a pseudo-terminal of `cols` x `rows`, with an emulated screen."""

    def __init__(self, argv, env=None, cwd=None, cols=80, rows=25, charset="cp437", ansi_bbs=False,
                 xterm=False):
        """`ansi_bbs`: the terminal homes the cursor on ESC [2J, as BBS callers' terminals do.
        `xterm`: a form feed is a line feed (pyte's own behaviour)."""
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.raw = b""
        self.charset = charset
        self.ansi_bbs = ansi_bbs and not xterm
        self.xterm = xterm
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace") if charset == "utf8" else None
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.master = master

        def make_controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        full_env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "TERM": "ansi", "LANG": "C"}
        if env:
            full_env.update(env)
        self.process = subprocess.Popen(
            argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=full_env,
            start_new_session=True, preexec_fn=make_controlling_terminal, close_fds=True)
        os.close(slave)
        self.status = None

    # --- input ------------------------------------------------------------------------------

    def send(self, data, pause=0.05):
        """Types keys: a str is encoded in the terminal's character set."""
        if isinstance(data, str):
            data = data.encode("utf-8" if self.charset == "utf8" else "cp437")
        os.write(self.master, data)
        if pause:
            time.sleep(pause)

    # --- output -----------------------------------------------------------------------------

    def _feed(self, chunk):
        self.raw += chunk
        if self._decoder:
            text = self._decoder.decode(chunk)
        else:
            text = chunk.decode("cp437")
        # BBS terminals clear the screen on a form feed.
        if not self.xterm:
            text = text.replace("\x0c", "\x1b[2J\x1b[H")
        if self.ansi_bbs:
            text = text.replace("\x1b[2J", "\x1b[2J\x1b[H")
        self.stream.feed(text)

    def pump(self, timeout=0.1):
        """Reads what the program wrote within `timeout` seconds; False once the program is gone."""
        if self.master < 0:
            # Hung up: nothing more can be read.
            time.sleep(timeout)
            return self.process.poll() is None
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                return True
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return True
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self._feed(chunk)

    def wait_for(self, text, timeout=10):
        """Waits until `text` is on the screen; returns the screen's rows."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(text in row for row in self.rows()):
                return self.rows()
            if not self.pump(0.05) and not any(text in row for row in self.rows()):
                break
        raise AssertionError("%r not on the screen:\n%s" % (text, "\n".join(self.rows())))

    def wait_gone(self, text, timeout=10):
        """Waits until `text` is no longer on the screen (a screen drawn anew)."""
        deadline = time.time() + timeout
        while any(text in row for row in self.rows()) and time.time() < deadline:
            if not self.pump(0.05):
                break
        if any(text in row for row in self.rows()):
            raise AssertionError("%r still on the screen:\n%s" % (text, "\n".join(self.rows())))

    def wait_raw(self, data, timeout=10):
        """Waits until the bytes `data` have been written."""
        deadline = time.time() + timeout
        while data not in self.raw and time.time() < deadline:
            if not self.pump(0.05):
                break
        if data not in self.raw:
            raise AssertionError("%r never written; got %r" % (data, self.raw[-400:]))

    def settle(self, quiet=0.3, timeout=10):
        """Reads until the program has been quiet for `quiet` seconds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            before = len(self.raw)
            if not self.pump(quiet):
                return
            if len(self.raw) == before:
                return

    def rows(self):
        return list(self.screen.display)

    def row(self, n):
        """Row n (1-based) of the screen, without trailing blanks."""
        return self.screen.display[n - 1].rstrip()

    def cursor(self):
        """(row, column), 1-based."""
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1

    def colours(self, row, col):
        """PC colours of a cell (1-based): (foreground 0-15, background 0-7, blink)."""
        char = self.screen.buffer[row - 1][col - 1]
        fg = _ANSI_TO_PC[_ANSI_NAMES.index(char.fg)] if char.fg in _ANSI_NAMES else 7
        if char.bold:
            fg += 8
        bg = _ANSI_TO_PC[_ANSI_NAMES.index(char.bg)] if char.bg in _ANSI_NAMES else 0
        return fg, bg, bool(char.strikethrough)

    # --- ending -----------------------------------------------------------------------------

    def wait_exit(self, timeout=10):
        """Reads the rest of the output and returns the exit status."""
        deadline = time.time() + timeout
        while self.process.poll() is None and time.time() < deadline:
            self.pump(0.05)
        self.pump(0.1)
        if self.process.poll() is None:
            self.kill()
            raise AssertionError("program did not end:\n%s" % "\n".join(self.rows()))
        self.status = self.process.returncode
        return self.status

    def hang_up(self):
        """Closes the terminal as a dropped line would."""
        try:
            os.close(self.master)
        except OSError:
            pass
        self.master = -1

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def close(self):
        self.kill()
        if self.master >= 0:
            os.close(self.master)
            self.master = -1


class PtyScreen(Terminal):
    """A pseudo-terminal with an emulated screen and no program of its own: the far end of a
    serial line, or a screen a program is told to write to. `path` is the device's name."""

    def __init__(self, cols=80, rows=25, charset="cp437", ansi_bbs=True):
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.raw = b""
        self.charset = charset
        self.ansi_bbs = ansi_bbs
        self.xterm = False
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace") if charset == "utf8" else None
        self.master, self._slave = os.openpty()
        fcntl.ioctl(self._slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.path = os.ttyname(self._slave)
        self.process = None

    def close(self):
        for fd in (self.master, self._slave):
            if fd >= 0:
                os.close(fd)
        self.master = self._slave = -1


class ScratchDir:
    """A temporary directory, removed afterwards; `sample=True` starts it as a copy of sample/."""

    def __init__(self, sample=False):
        self.path = tempfile.mkdtemp(prefix="quill-e2e-")
        if sample:
            shutil.copytree(os.path.join(SOURCE_DIR, "sample"), self.path, dirs_exist_ok=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("cp437"))

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.file(name))

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)


def run_plain(argv, stdin=b"", env=None, cwd=None, timeout=30):
    """Runs a program without a terminal: stdin from bytes; returns (status, stdout, stderr)."""
    full_env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C"}
    if env:
        full_env.update(env)
    done = subprocess.run(argv, input=stdin, capture_output=True, env=full_env, cwd=cwd,
                          timeout=timeout)
    return done.returncode, done.stdout, done.stderr


# --- the door --------------------------------------------------------------------------------

def read_log(directory, name):
    """The text of an error log ("QUILL001.ERR") in `directory`, or None when there is none."""
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode("cp437")


def entry_record(number, name, poster="", comments=(), **fields):
    """One 452-byte listing record; `fields` are sysop, location, phone, software, baud, hours,
    networks (texts, code page 437)."""
    return records.encode(number, name=name, poster=poster, comments=comments, **fields)


def sample_records(count):
    """The first `count` records of the sample listing (numbered 1 to count, in name order)."""
    with open(os.path.join(SOURCE_DIR, "sample", "QUILLARD.BBS"), "rb") as f:
        data = f.read(count * ENTRY_SIZE)
    assert len(data) == count * ENTRY_SIZE
    return data


def dorinfo(bbs="QUILL POINT BBS", sysop=("Sysop", "Quill"), port="COM0", speed="38400 BAUD,N,8,1",
            caller=("Alice", "Archer"), city="Springfield, IL", graphics=1, security=100, minutes=60):
    """The text of a DORINFO1.DEF."""
    lines = [bbs, sysop[0], sysop[1], port, speed, "0", caller[0], caller[1], city, str(graphics),
             str(security), str(minutes)]
    return ("\r\n".join(lines) + "\r\n").encode("cp437")


class Door:
    """quillard on a pseudo-terminal in a scratch directory that is both the current directory
    and the data directory (QUILLARD), with the error logs in its "logs" subdirectory.

    `listing`: None for no listing, "sample" for a copy of the whole sample directory, or the
    bytes of QUILLARD.BBS. `drop`: the DORINFO1.DEF bytes (see dorinfo), or None for none.
    `files`: more files for the directory, name -> bytes or str; `prepare`: called with the
    ScratchDir before the door starts."""

    def __init__(self, args, listing=None, drop=b"", files=None, env=None, charset="cp437",
                 locale="C", prepare=None, xterm=False):
        self.dir = ScratchDir(sample=listing == "sample")
        if isinstance(listing, bytes):
            self.dir.write("QUILLARD.BBS", listing)
        if drop == b"":
            drop = dorinfo()
        if drop is not None:
            self.dir.write("DORINFO1.DEF", drop)
        for name, data in (files or {}).items():
            self.dir.write(name, data)
        if prepare:
            prepare(self.dir)
        self.logdir = self.dir.file("logs")
        os.mkdir(self.logdir)
        full_env = {"QUILLARD": self.dir.path + "/", "DOORKIT_LOGDIR": self.logdir + "/", "LANG": locale}
        if env:
            full_env.update(env)
        self.term = Terminal([program("quillard")] + list(args), env=full_env, cwd=self.dir.path,
                             charset=charset, ansi_bbs=True, xterm=xterm)

    def __getattr__(self, name):
        # The terminal's reading and typing: door.send, door.wait_for, door.row, ...
        return getattr(self.term, name)

    def log(self, name):
        return read_log(self.logdir, name)

    def logs(self):
        return sorted(os.listdir(self.logdir))

    def close(self):
        self.term.close()
        self.dir.cleanup()


# --- limits and privileges -------------------------------------------------------------------

# Starts a program with a file size limit in bytes (-1: none) and, for root, without the
# capabilities that let it write where the permission bits say no.
LAUNCH = r"""
import ctypes, os, resource, sys
limit, unprivileged = int(sys.argv[1]), sys.argv[2] == "1"
if limit >= 0:
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
if unprivileged and os.geteuid() == 0:
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
        if libc.prctl(24, capability, 0, 0, 0) != 0:  # PR_CAPBSET_DROP
            sys.exit(111)
os.execv(sys.argv[3], sys.argv[3:])
"""


def launched(argv, limit=-1, unprivileged=False):
    return [sys.executable, "-c", LAUNCH, str(limit), "1" if unprivileged else "0"] + argv
