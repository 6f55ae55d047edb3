"""QUILLKIT in the end-to-end tests: listing records, runs without and with a terminal, and a
stand-in for the door's save that changes the listing the way every program must (lock, temporary
file, fsync, rename)."""

import fcntl
import os
import time

import records
from harness import Terminal, program, run_plain

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "tools")

# (field, capacity) of a ListingEntry after its 16-bit number.
FIELDS = records.TEXT_FIELDS


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def encode(number=0, **fields):
    """A 452-byte ListingEntry; texts are code page 437 bytes (str is taken as latin-1 bytes)."""
    return records.encode(number, codec="latin-1", **fields)


def decode(data):
    """Every whole record of a listing-format file as a dict (texts as latin-1 str)."""
    return records.decode(data, codec="latin-1")


def name_key(name):
    up = bytes(c - 32 if 97 <= c <= 122 else c for c in name.encode("latin-1"))
    return up[:30].ljust(30, b" ")


def criteria(**keywords):
    """A 176-byte SearchCriteria record; keywords by search field number, e.g. f3="YORK"."""
    switches = bytearray(8)
    words = b""
    for field in range(1, 9):
        word = keywords.get("f%d" % field, "").encode("latin-1")
        switches[field - 1] = 1 if word else 0
        words += bytes([len(word)]) + word + b"\0" * (20 - len(word))
    return bytes(switches) + words


def run_kit(data_dir, *args, cwd=None, stdin=b"", env=None):
    """QUILLKIT without a terminal: (status, stdout, stderr)."""
    full_env = {"QUILLARD": data_dir}
    full_env.update(env or {})
    return run_plain([program("quillkit")] + list(args), stdin=stdin, env=full_env,
                     cwd=cwd or data_dir)


def run_kit_on_terminal(data_dir, *args, cwd=None, keys=(), env=None, timeout=30):
    """QUILLKIT on a pseudo-terminal; the Terminal after the program ended."""
    full_env = {"QUILLARD": data_dir}
    full_env.update(env or {})
    term = Terminal([program("quillkit")] + list(args), env=full_env, cwd=cwd or data_dir)
    try:
        for key in keys:
            term.settle(0.3)
            term.send(key)
        term.wait_exit(timeout)
    finally:
        term.close()
    return term


class ListingLock:
    """The listing's lock as another node holds it: a POSIX record lock on QUILLARD.LCK."""

    def __init__(self, data_dir):
        self.file = open(os.path.join(data_dir, "QUILLARD.LCK"), "a+b")

    def __enter__(self):
        fcntl.lockf(self.file, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        fcntl.lockf(self.file, fcntl.LOCK_UN)
        self.file.close()


def door_save(data_dir, name, hold=0.0, **fields):
    """Adds an entry as the door's save does: under the lock, the listing is read, the entry put
    at its place in name order, the rest renumbered, and the new file renamed over the old."""
    with ListingLock(data_dir):
        add_entry_in_place(data_dir, name, hold, **fields)


def wait_for_lock_wait(proc, data_dir, timeout=20):
    """Waits until `proc` has opened the listing's lock file: held by the test, it then waits
    for the lock, since nothing else opens that file."""
    lock = os.path.realpath(os.path.join(data_dir, "QUILLARD.LCK"))
    fds = "/proc/%d/fd" % proc.pid
    deadline = time.time() + timeout
    while time.time() < deadline and proc.poll() is None:
        for fd in os.listdir(fds):
            try:
                if os.readlink(os.path.join(fds, fd)) == lock:
                    return
            except OSError:
                pass  # closed meanwhile
        time.sleep(0.01)
    raise AssertionError("process %d never waited for the listing's lock" % proc.pid)


def wait_for_signal_taken(proc, signum, timeout=20):
    """Waits until the signal sent to `proc` is no longer pending: its handler has run."""
    bit = 1 << (signum - 1)
    deadline = time.time() + timeout
    while time.time() < deadline:
        with open("/proc/%d/status" % proc.pid) as status:
            pending = [int(line.split()[1], 16) for line in status
                       if line.startswith(("SigPnd:", "ShdPnd:"))]
        if not any(mask & bit for mask in pending):
            return
        time.sleep(0.01)
    raise AssertionError("signal %d still pending for process %d" % (signum, proc.pid))


def add_entry_in_place(data_dir, name, hold=0.0, **fields):
    """The door's save with the lock already held by the caller."""
    listing = os.path.join(data_dir, "QUILLARD.BBS")
    try:
        with open(listing, "rb") as f:
            entries = decode(f.read())
    except FileNotFoundError:
        entries = []
    entries.append(dict(fields, name=name))
    entries.sort(key=lambda e: name_key(e["name"]))
    temp = os.path.join(data_dir, "temporv2.dat")
    with open(temp, "wb") as out:
        for number, entry in enumerate(entries, 1):
            out.write(encode(number, **{k: v for k, v in entry.items() if k != "number"}))
        out.flush()
        os.fsync(out.fileno())
    if hold:
        time.sleep(hold)
    os.rename(temp, listing)
