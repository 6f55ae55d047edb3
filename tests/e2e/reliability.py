"""The reliability campaigns, shared by the short tests of the suite and the long runs of
fuzz/run-campaigns: many door nodes and the tool on one data directory, processes killed at
random moments of their changes, and callers typing garbage on every screen. Each campaign
checks the listing's rules afterwards and returns what it did, so a long run can report it.

Run one campaign at length: python3 reliability.py nodes|crashes|hostile [--size N] [--seed S]
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import threading
import time

import records
from harness import ScratchDir, Terminal, dorinfo, program, run_plain
from records import ENTRY_SIZE

SAVED = b"Entry has been saved to File.."
MOVED = b"was changed by another caller meanwhile"
LISTED = b"is already listed here!"
PROMPT = b"Enter Choice: "
EDITING = "[1..9] to change or [E]nd Editing :"
SURE = "Are you SURE about this? (Y/N)"
# What the sanitizers print when they find something; never part of a screen.
SANITIZER_MARKS = (b"AddressSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:",
                   b"LeakSanitizer")

# --- the listing and its rules ------------------------------------------------------------------

def decode(data):
    """The whole records of a listing-format file as dicts (texts as latin-1 str)."""
    return records.decode(data, codec="latin-1")


def encode(number, name, poster="", **fields):
    return records.encode(number, codec="latin-1", name=name, poster=poster, **fields)


def name_key(name):
    """The name key of plain ASCII names, the same for the door and the tools."""
    up = "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in name)
    return up[:30].ljust(30)


def listing_problems(data):
    """What breaks the listing's rules: whole records, numbered 1 to n, in name-key order, no key
    twice. An empty list when the listing is sound."""
    problems = []
    if len(data) % ENTRY_SIZE:
        problems.append("%d bytes: not whole records" % len(data))
    entries = decode(data)
    numbers = [e["number"] for e in entries]
    if numbers != list(range(1, len(entries) + 1)):
        problems.append("numbers %r" % numbers[:40])
    keys = [name_key(e["name"]) for e in entries]
    if keys != sorted(set(keys)):
        problems.append("not in name-key order or a key twice")
    return problems


def read_listing(directory):
    try:
        with open(os.path.join(directory, "QUILLARD.BBS"), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def sanitizer_report(raw):
    return next((mark for mark in SANITIZER_MARKS if mark in raw), None)


# --- a door node and the tool -----------------------------------------------------------------

class Node:
    """One door process of a shared data directory, with its own drop file, node number and
    caller, on its own pseudo-terminal. `remote`: the caller is on standard input and output (a
    BBS host's telnet caller) instead of the local terminal."""

    def __init__(self, data, node, caller, args=("/S=0",), remote=False, env=None):
        self.data = data
        self.node = node
        self.poster = " ".join(caller)
        drop = "DORINFO%d.DEF" % node
        data.write(drop, dorinfo(caller=caller, port="COM1" if remote else "COM0"))
        full_env = {"QUILLARD": data.path + "/", "DOORKIT_DROPFILE": data.file(drop),
                    "DOORKIT_LOGDIR": data.file("logs") + "/"}
        full_env.update(env or {})
        os.makedirs(data.file("logs"), exist_ok=True)
        self.term = Terminal([program("quillard")] + list(args) + ["/N=%d" % node],
                             env=full_env, cwd=data.path, ansi_bbs=True)

    def command(self, keys):
        self.term.raw = b""
        self.term.send(keys, pause=0.02)

    def page(self, timeout=120):
        self.term.wait_raw(PROMPT, timeout=timeout)

    def found(self, mark):
        """Bytes are looked for in what was written, a text on the screen (colours split texts
        such as "[E]nd" in the bytes)."""
        if isinstance(mark, bytes):
            return mark in self.term.raw
        return any(mark in row for row in self.term.rows())

    def wait_any(self, marks, timeout=120):
        """Waits until one of the marks is there; the first one found."""
        deadline = time.time() + timeout
        while True:
            for mark in marks:
                if self.found(mark):
                    return mark
            if time.time() > deadline or not self.term.pump(0.05):
                break
        raise AssertionError("none of %r written; got %r\n%s"
                             % (marks, self.term.raw[-300:], "\n".join(self.term.rows())))

    def shown_number(self, name):
        """The number under which this node's page shows its own entry, from its search result."""
        try:
            with open(self.data.file("bbsrch%03d.bbs" % self.node), "rb") as f:
                entries = decode(f.read())
        except FileNotFoundError:
            return None
        for entry in entries:
            if name_key(entry["name"]) == name_key(name) and entry["poster"] == self.poster:
                return entry["number"]
        return None

    def add(self, name):
        """A, the nine fields, E and S; True when the door said it saved the entry."""
        self.command("a")
        self.term.wait_for("Enter name of BBS", timeout=60)
        for value in [name, "555-01%02d" % self.node, "Node %d" % self.node, "Sam", "Wildcat",
                      "2400", "24 hours", "FidoNet", "", "", ""]:
            self.term.send(value + "\r", pause=0.01)
        self.end_editing()
        outcome = self.wait_any([SAVED, LISTED, MOVED])
        self.page()
        return outcome == SAVED

    def end_editing(self):
        self.term.wait_for("[1..9] to change or [E]nd Editing :", timeout=60)
        self.term.send("e", pause=0.01)
        self.term.wait_for("[S]ave listing, [Q]uit without Saving :", timeout=60)
        self.term.raw = b""
        self.term.send("s", pause=0.01)

    def rename(self, number, new_name):
        """E, the number, field 1 with the new name, E and S; True when the door saved it."""
        self.command("e")
        self.term.wait_for("you would like to EDIT", timeout=60)
        self.term.raw = b""
        self.term.send("%d\r" % number, pause=0.01)
        mark = self.wait_any([EDITING, "You cannot edit", MOVED, PROMPT])
        if mark != EDITING:
            self.page()
            return False
        self.term.send("1", pause=0.01)
        self.term.wait_for("Enter name of BBS", timeout=60)
        self.term.send(new_name + "\r", pause=0.01)
        self.end_editing()
        outcome = self.wait_any([SAVED, LISTED, MOVED])
        self.page()
        return outcome == SAVED

    def nuke(self, number):
        """N, the number and Y; True when the entry went (no word that it had moved)."""
        self.command("n")
        self.term.wait_for("you would like to NUKE", timeout=60)
        self.term.raw = b""
        self.term.send("%d\r" % number, pause=0.01)
        mark = self.wait_any([SURE, MOVED, PROMPT])
        if mark != SURE:
            self.page()
            return False
        self.term.raw = b""
        self.term.send("y", pause=0.01)
        self.page()
        return MOVED not in self.term.raw

    def quit(self):
        self.command("q")
        return self.term.wait_exit(timeout=60)

    def close(self):
        self.term.close()


def run_tool(data, *args, env=None, timeout=120):
    """QUILLKIT without a terminal: (status, stdout, stderr)."""
    full_env = {"QUILLARD": data.path + "/"}
    full_env.update(env or {})
    return run_plain([program("quillkit")] + list(args), env=full_env, cwd=data.path,
                     timeout=timeout)


TEMPLATE = b"BBSNAME:01-01#30\r\nSYSOPNAME:01-32#20\r\nNUMBER:02-01#13\r\n"


def text_listing(names):
    return b"".join(("%-31s%s\r\n555-0199\r\n" % (name, "Tess")).encode("latin-1")
                    for name in names)


# --- many nodes ---------------------------------------------------------------------------------

def nodes_campaign(nodes=8, rounds=2, seed=1, log=print):
    """`nodes` doors each add, rename and nuke their own entries for `rounds` rounds while the
    tool runs RENUMBER and both IMPORTs over and over. Afterwards every save reported and not
    nuked is listed, and nothing else, in name-key order, numbered 1 to n, no key twice."""
    data = ScratchDir()
    os.mkdir(data.file("logs"))
    lock = threading.Lock()
    expected = {}    # name key -> poster of every entry that must be listed at the end
    errors = []
    done = threading.Event()
    counts = {"saves": 0, "renames": 0, "nukes": 0, "moved": 0, "renumbers": 0, "imports": 0}

    def guarded(body, *args):
        def run():
            try:
                body(*args)
            except Exception as error:  # reported by the caller of the campaign
                with lock:
                    errors.append("%s%r: %r" % (body.__name__, args, error))
        thread = threading.Thread(target=run)
        thread.start()
        return thread

    def worker(node):
        rng = random.Random(seed * 100 + node)
        door = Node(data, node, ("Node", "Caller%d" % node))
        try:
            door.page()
            mine = []
            for round_ in range(rounds):
                name = "N%d Entry %03d" % (node, round_)
                if door.add(name):
                    with lock:
                        expected[name_key(name)] = door.poster
                        counts["saves"] += 1
                    mine.append(name)
                if mine and rng.random() < 0.7:
                    old = rng.choice(mine)
                    new = old + " ed"[: 1 + rng.randrange(3)] + "%d" % round_
                    number = door.shown_number(old)
                    if number is not None:
                        if door.rename(number, new):
                            with lock:
                                del expected[name_key(old)]
                                expected[name_key(new)] = door.poster
                                counts["renames"] += 1
                            mine[mine.index(old)] = new
                        else:
                            with lock:
                                counts["moved"] += 1
                if len(mine) > 1 and rng.random() < 0.5:
                    target = mine[0]
                    number = door.shown_number(target)
                    if number is not None:
                        if door.nuke(number):
                            with lock:
                                del expected[name_key(target)]
                                counts["nukes"] += 1
                            mine.pop(0)
                        else:
                            with lock:
                                counts["moved"] += 1
            status = door.quit()
            if status != 0:
                raise AssertionError("node %d ended with %d" % (node, status))
        finally:
            door.close()

    def tool():
        rng = random.Random(seed)
        k = 0
        while not done.is_set() or k < 3:
            # Paced like a sysop's runs, so that between them the nodes' numbers hold still long
            # enough for some edits and nukes; an import that sorts first moves them all.
            done.wait(rng.uniform(0.3, 1.5))
            prefix = "Aa" if rng.random() < 0.3 else "Zz"
            kind = k % 3
            if kind == 0:
                status, out, err = run_tool(data, "RENUMBER")
                key = "renumbers"
                names = []
            elif kind == 1:
                names = [prefix + " Imp L%03d" % k, prefix.lower() + " imp l%03d b" % k]
                data.write("source.bbs", b"".join(encode(0, n, poster="IMPORTED") for n in names))
                status, out, err = run_tool(data, "IMPORT", "quillard", "source.bbs", "/P=TOOL")
                key = "imports"
            else:
                names = [prefix + " Imp T%03d" % k]
                data.write("my.templ", TEMPLATE)
                data.write("list.txt", text_listing(names))
                status, out, err = run_tool(data, "IMPORT", "my.templ", "list.txt", "/P=TOOL")
                key = "imports"
            # Before the first save there is no listing to renumber: status 2, "not found".
            no_listing_yet = kind == 0 and status == 2 and b"was not found" in out
            if (status != 0 and not no_listing_yet) or sanitizer_report(out + err):
                raise AssertionError("tool run %d ended with %d: %r" % (k, status, err[-300:]))
            with lock:
                for n in names:
                    # A listing-format import keeps its records' poster; a template's gets /P.
                    expected[name_key(n)] = "IMPORTED" if kind == 1 else "TOOL"
                counts[key] += 1
            k += 1

    started = time.time()
    workers = [guarded(worker, node) for node in range(1, nodes + 1)]
    tool_thread = guarded(tool)
    for thread in workers:
        thread.join(timeout=1200)
    done.set()
    tool_thread.join(timeout=300)
    if any(t.is_alive() for t in workers + [tool_thread]):
        errors.append("a node or the tool never finished")

    # The next save works.
    last = Node(data, nodes + 1, ("Last", "Caller"))
    try:
        last.page()
        if not last.add("ZZZ After All"):
            errors.append("the save after the campaign failed")
        expected[name_key("ZZZ After All")] = last.poster
        if last.quit() != 0:
            errors.append("the last node did not end with 0")
    finally:
        last.close()

    listing = read_listing(data.path)
    errors += listing_problems(listing)
    listed = {name_key(e["name"]): e["poster"] for e in decode(listing)}
    missing = sorted(k for k in expected if k not in listed)
    extra = sorted(k for k in listed if k not in expected)
    wrong = sorted(k for k in expected if k in listed and listed[k] != expected[k])
    if missing:
        errors.append("reported saves missing: %r" % missing)
    if extra:
        errors.append("entries nobody saved: %r" % extra)
    if wrong:
        errors.append("entries with another poster: %r" % wrong)
    for name in sorted(os.listdir(data.file("logs"))):
        with open(os.path.join(data.file("logs"), name), "rb") as f:
            errors.append("log %s: %r" % (name, f.read()[-200:]))
    counts.update(entries=len(listed), seconds=round(time.time() - started, 1))
    log("nodes: %r" % counts)
    data.cleanup()
    return errors, counts


# --- crashes ------------------------------------------------------------------------------------

def _sorted_listing(names, poster="Old Poster"):
    names = sorted(names, key=name_key)
    return b"".join(encode(n, name, poster=poster) for n, name in enumerate(names, 1))


def _tool_case(data, kind, size, rng):
    """The listing before, the command and the listing it leaves when it runs to its end."""
    names = ["Entry %05d" % i for i in range(size)]
    if kind == "renumber":
        # Out-of-step numbers and repeated names: the renumbering changes the listing.
        before = b""
        for n, name in enumerate(sorted(names + names[::7], key=name_key), 1):
            before += encode(n + 3, name, poster="Old")
        args = ("RENUMBER",)
    else:
        before = _sorted_listing(names)
        source = [("Imported %05d" % rng.randrange(100000)) for _ in range(size // 2)]
        data.write("source.bbs", _sorted_listing(set(source), poster="Imp"))
        args = ("IMPORT", "quillard", "source.bbs", "/P=Tool")
    return before, args


def crash_campaign(kills=20, size=2000, seed=1, log=print):
    """Processes killed with SIGKILL at random moments: the tool during RENUMBER and IMPORT of
    a listing of `size` entries, and doors during saves and nukes. After every kill the listing
    is whole and valid, and either the old one or the new one; the next save works."""
    rng = random.Random(seed)
    errors = []
    counts = {"tool kills": 0, "door kills": 0, "old": 0, "new": 0, "next saves": 0}
    started = time.time()
    data = ScratchDir()
    os.mkdir(data.file("logs"))
    env = {"QUILLARD": data.path + "/", "QUILLARD_LOCKWAIT": "20"}
    try:
        # The tool: the finished result of each command is learnt first, then it is killed.
        results = {}
        for kind in ("renumber", "import"):
            before, args = _tool_case(data, kind, size, rng)
            data.write("QUILLARD.BBS", before)
            begun = time.time()
            status, _, err = run_tool(data, *args)
            if status != 0:
                errors.append("%s ended with %d: %r" % (kind, status, err[-200:]))
            # Kills land anywhere in a run of this length, the start-up included.
            results[kind] = (before, args, read_listing(data.path), time.time() - begun)
        tool_kills = kills - kills // 3
        for k in range(tool_kills):
            kind = ("renumber", "import")[k % 2]
            before, args, after, duration = results[kind]
            data.write("QUILLARD.BBS", before)
            process = subprocess.Popen([program("quillkit")] + list(args), env=env, cwd=data.path,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, duration))
            process.send_signal(signal.SIGKILL)
            process.wait()
            counts["tool kills"] += 1
            now = read_listing(data.path)
            if now == before:
                counts["old"] += 1
            elif now == after:
                counts["new"] += 1
            else:
                errors.append("%s kill %d left a listing neither old nor new: %r"
                              % (kind, k, listing_problems(now)))
            # The next save works: the same command again, to its end.
            status, _, err = run_tool(data, *args, env={"QUILLARD_LOCKWAIT": "20"})
            if status != 0 or listing_problems(read_listing(data.path)):
                errors.append("the run after kill %d failed: %d %r" % (k, status, err[-200:]))
            counts["next saves"] += 1

        # Doors: a save or a nuke, killed at a random moment after the key that starts it.
        names = ["Door %03d" % i for i in range(40)]
        for k in range(kills - tool_kills):
            before = _sorted_listing(names, poster="Node Caller1")
            data.write("QUILLARD.BBS", before)
            door = Node(data, 1, ("Node", "Caller1"))
            try:
                door.page()
                added = "Killed %03d" % k
                if k % 2 == 0:
                    door.command("a")
                    door.term.wait_for("Enter name of BBS", timeout=60)
                    for value in [added, "555", "Here", "Sam", "Sw", "2400", "24h", "Fido", "",
                                  "", ""]:
                        door.term.send(value + "\r", pause=0.01)
                    door.term.wait_for("[1..9] to change or [E]nd Editing :", timeout=60)
                    door.term.send("e", pause=0.01)
                    door.term.wait_for("[S]ave listing, [Q]uit without Saving :", timeout=60)
                    door.term.send("s", pause=0)
                    new_names = names + [added]
                else:
                    victim = rng.randrange(1, len(names) + 1)
                    door.command("n")
                    door.term.wait_for("you would like to NUKE", timeout=60)
                    door.term.send("%d\r" % victim, pause=0)
                    door.term.wait_for("Are you SURE about this? (Y/N)", timeout=60)
                    door.term.send("y", pause=0)
                    new_names = [n for n in sorted(names, key=name_key)
                                 if n != sorted(names, key=name_key)[victim - 1]]
                time.sleep(rng.uniform(0, 0.15))
                door.term.kill()
            finally:
                door.close()
            counts["door kills"] += 1
            now = read_listing(data.path)
            if now == before:
                counts["old"] += 1
            elif now == _sorted_listing(new_names, poster="Node Caller1") or (
                    not listing_problems(now)
                    and sorted(name_key(e["name"]) for e in decode(now))
                    == sorted(name_key(n) for n in new_names)):
                counts["new"] += 1
            else:
                errors.append("door kill %d left %r" % (k, listing_problems(now) or "other names"))
        # The next save of a door works after all of that.
        door = Node(data, 2, ("Next", "Caller"))
        try:
            door.page()
            if not door.add("After The Kills"):
                errors.append("the door's save after the kills failed")
            door.quit()
        finally:
            door.close()
        counts["next saves"] += 1
        if listing_problems(read_listing(data.path)):
            errors.append("the listing after the last save: %r"
                          % listing_problems(read_listing(data.path)))
    finally:
        data.cleanup()
    counts["seconds"] = round(time.time() - started, 1)
    log("crashes: %r" % counts)
    return errors, counts


# --- hostile callers ----------------------------------------------------------------------------

_ESCAPES = [b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1b[15~", b"\x1bOP", b"\x1b[[A",
            b"\x1b[1;5C", b"\x1b[24;80R", b"\x1b", b"\x1b\x1b", b"\x1b[", b"\x1b[999999999999;",
            b"\x1b[" + b"9" * 60 + b"m", b"\x1b]0;title\x07", b"\x1bP", b"\x9b2J"]
_KEYS = b"aAeEiInNsSrRdDhH?xXbBmMyY0123456789\r\r\r \x08\x7f\t"


def hostile_bytes(rng, count):
    out = bytearray()
    while len(out) < count:
        choice = rng.random()
        if choice < 0.03:
            out += rng.choice([b"q", b"Q"])
        elif choice < 0.45:
            out += bytes([rng.choice(_KEYS)])
        elif choice < 0.6:
            out += rng.choice(_ESCAPES)
        elif choice < 0.7:
            out += b"\0"
        elif choice < 0.85:
            out += bytes([rng.randrange(128, 256)])
        else:
            out += bytes([rng.randrange(0, 128)]).replace(b"q", b"k").replace(b"Q", b"K")
    # Q, which leaves the menus, also ends the call at the browser: it comes rarely. While an
    # outside program runs, the pseudo-terminal is back in its normal mode and its line
    # discipline (not the door) would act on these: interrupt, stop, end of file, flow control.
    # A telnet caller's link has no line discipline, so they are left out here.
    return bytes(out).translate(None, b"\x03\x04\x11\x13\x1a\x1c")


# Texts that show which screen the caller reached.
SCREENS = {"browser": PROMPT, "add": b"Add a BBS Entry", "edit": b"Edit a BBS Entry",
           "not own": b"You cannot edit", "view": b"Detailed View of a BBS Entry", "nuke": b"Are you SURE",
           "search": b"Keyword to search for", "help": b"Listing Door : Help", "download": b"Available Protocols",
           "archives": b"Archive", "number prompt": b"Enter Number of the entry",
           "first listing": b"FIRST LISTING"}

XFR = (b"#Null protocol\r\n@/bin/true *P *B\r\n#Missing\r\n@/nonexistent/program x\r\n"
       b"[ZIP\r\n+/bin/true *F\r\n")


def hostile_campaign(total=20000, seed=1, log=print, chunk=80):
    """A remote caller sends `total` bytes of random keys, escape sequences, NUL and 8-bit bytes
    in bursts, on whatever screen the door shows. The door never crashes or hangs, answers a
    plain Enter, and the listing stays valid; a door that ended by the caller's keys (Q) is
    started again."""
    rng = random.Random(seed)
    errors = []
    counts = {"bytes": 0, "doors": 0, "ends": {}, "screens": {}}
    started = time.time()
    data = ScratchDir(sample=True)
    data.write("QUILLARD.XFR", XFR)
    door = None

    def start():
        counts["doors"] += 1
        node = Node(data, 1, ("Hostile", "Caller"), args=("/S=0", "/L=" + data.file("LIST")),
                    remote=True, env={"DOORKIT_IDLE": "600"})
        node.page()
        return node

    try:
        door = start()
        while counts["bytes"] < total:
            burst = hostile_bytes(rng, rng.randrange(1, chunk))
            try:
                door.term.send(burst, pause=0)
            except OSError:
                pass
            counts["bytes"] += len(burst)
            alive = door.term.pump(rng.choice([0.0, 0.02, 0.1]))
            for screen, mark in SCREENS.items():
                if mark in door.term.raw:
                    counts["screens"][screen] = counts["screens"].get(screen, 0) + 1
            report = sanitizer_report(door.term.raw)
            if report:
                errors.append("%r after %d bytes: %r" % (report, counts["bytes"], door.term.raw[-2000:]))
                break
            if door.term.process.poll() is None:
                door.term.raw = door.term.raw[-100:]
            if door.term.process.poll() is not None or not alive:
                status = door.term.wait_exit(timeout=30)
                counts["ends"][status] = counts["ends"].get(status, 0) + 1
                report = sanitizer_report(door.term.raw)
                if status not in (0, 10) or report:
                    errors.append("door ended with %r %r after %d bytes: %r"
                                  % (status, report, counts["bytes"], door.term.raw[-300:]))
                    break
                door.close()
                door = start()
            problems = listing_problems(read_listing(data.path))
            if problems:
                errors.append("after %d bytes: %r" % (counts["bytes"], problems))
                break
        # Still answering: Enter, Escape, N, E and Q lead out of every screen back to the
        # browser, where Q ends the call.
        if door.term.process.poll() is None:
            deadline = time.time() + 120
            door.term.raw = b""
            while door.term.process.poll() is None and time.time() < deadline:
                door.term.send(bytes([rng.choice(b"\r\x1bnNeEqQa")]), pause=0)
                door.term.pump(0.05)
            if door.term.process.poll() is None:
                errors.append("the door no longer answers: %r" % door.term.raw[-300:])
            else:
                status = door.term.wait_exit(timeout=30)
                if status != 0 or sanitizer_report(door.term.raw):
                    errors.append("the last end: %r %r" % (status, door.term.raw[-300:]))
    finally:
        if door:
            door.close()
        for name in sorted(os.listdir(data.file("logs"))) if os.path.isdir(data.file("logs")) else []:
            with open(os.path.join(data.file("logs"), name), "rb") as f:
                text = f.read()
            if b"Error :" in text:
                errors.append("log %s: %r" % (name, text[-300:]))
        data.cleanup()
    counts["seconds"] = round(time.time() - started, 1)
    log("hostile: %r" % counts)
    return errors, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("campaign", choices=["nodes", "crashes", "hostile"])
    parser.add_argument("--size", type=int, help="rounds, kills or bytes")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--nodes", type=int, default=8)
    options = parser.parse_args()
    print("seed %d" % options.seed)
    if options.campaign == "nodes":
        errors, _ = nodes_campaign(options.nodes, options.size or 20, options.seed)
    elif options.campaign == "crashes":
        errors, _ = crash_campaign(options.size or 300, seed=options.seed)
    else:
        errors, _ = hostile_campaign(options.size or 50000, options.seed)
    for error in errors:
        print("FINDING: " + error)
    print("%d passed, %d failed" % (0 if errors else 1, 1 if errors else 0))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
