"""Several nodes on one data directory at once: four doors add and nuke entries at the same
moment, each through its own pseudo-terminal, while a fifth is killed at a random moment of each
of its saves. Afterwards the listing holds every entry that was reported saved and not nuked,
in name-key order, numbered 1 to n, without a repeated key, and the next save works."""

import os
import random
import threading
import time
import unittest

from harness import ScratchDir, Terminal, dorinfo, program
from test_door_entries import decode, listing

WORKERS = 4
ROUNDS = 6
BARRIER_WAIT = 120
SAVED = b"Entry has been saved to File.."
MOVED = b"was changed by another caller meanwhile"


def door_key(name):
    """The door's name key for plain ASCII names."""
    return name.upper().ljust(30)[:30]


class Node:
    """One door process of the shared data directory, with its own drop file and caller."""

    def __init__(self, data, node, caller):
        self.data = data
        self.node = node
        self.poster = " ".join(caller)
        drop = "DORINFO%d.DEF" % node
        data.write(drop, dorinfo(caller=caller))
        env = {"QUILLARD": data.path + "/", "DOORKIT_DROPFILE": data.file(drop),
               "DOORKIT_LOGDIR": data.file("logs") + "/"}
        self.term = Terminal([program("quillard"), "/S=0", "/N=%d" % node], env=env,
                             cwd=data.path)

    def command(self, keys):
        self.term.raw = b""
        self.term.send(keys)

    def page(self):
        self.term.wait_raw(b"Enter Choice: ", timeout=90)

    def type_entry(self, name):
        """A, the nine fields and E: the door waits at the save question."""
        self.command("a")
        self.term.wait_for("Enter name of BBS", timeout=30)
        for value in [name, "555-01%02d" % self.node, "Node %d" % self.node, "Sam", "Wildcat",
                      "2400", "24 hours", "FidoNet", "", "", ""]:
            self.term.send(value + "\r", pause=0.02)
        self.term.wait_for("[1..9] to change or [E]nd Editing :", timeout=30)
        self.term.send("e")
        self.term.wait_for("[S]ave listing, [Q]uit without Saving :", timeout=30)

    def shown_number(self, name):
        """The number under which this node's page shows the entry: its search result file."""
        with open(self.data.file("bbsrch%03d.bbs" % self.node), "rb") as f:
            for entry in decode(f.read()):
                if entry["name"] == name and entry["poster"] == self.poster:
                    return entry["number"]
        return None

    def close(self):
        self.term.close()


class ConcurrencyTest(unittest.TestCase):
    def setUp(self):
        self.data = ScratchDir()
        self.addCleanup(self.data.cleanup)
        os.mkdir(self.data.file("logs"))
        self.adds = threading.Barrier(WORKERS + 1, timeout=BARRIER_WAIT)
        self.nukes = threading.Barrier(WORKERS, timeout=BARRIER_WAIT)
        self.errors = []
        self.lock = threading.Lock()
        self.saved = set()      # (name, poster) reported saved
        self.nuked = set()      # (name, poster) whose nuke was done
        self.unreported = set() # killed saves that said nothing: may or may not be there
        # Enough entries that a save takes a few milliseconds, so the kills land inside saves.
        seeds = ["Seed %04d" % n for n in range(1, 2001)]
        self.data.write("QUILLARD.BBS", listing(seeds, poster="Seed Caller"))
        self.saved.update((name, "Seed Caller") for name in seeds)

    def run_thread(self, body, *args):
        def guarded():
            try:
                body(*args)
            except Exception as error:  # reported by the test thread
                with self.lock:
                    self.errors.append("%s%r: %r" % (body.__name__, args, error))
                self.adds.abort()
                self.nukes.abort()
        thread = threading.Thread(target=guarded)
        thread.start()
        return thread

    def worker(self, node):
        door = Node(self.data, node, ("Node", "Caller%d" % node))
        try:
            door.page()
            mine = []
            for round_ in range(ROUNDS):
                name = "W%d Entry %02d" % (node, round_)
                door.type_entry(name)
                self.adds.wait()
                door.command("s")
                door.term.wait_raw(SAVED, timeout=90)
                with self.lock:
                    self.saved.add((name, door.poster))
                mine.append(name)
                door.page()
                if round_ % 2 == 0:
                    continue
                # Nuke the oldest own entry, by the number this node's page shows it under.
                target = mine.pop(0)
                number = door.shown_number(target)
                self.assertIsNotNone(number, "%s is missing from the listing" % target)
                door.command("n")
                door.term.wait_for("you would like to NUKE", timeout=30)
                door.term.send("%d\r" % number)
                door.term.wait_for("Are you SURE about this? (Y/N)", timeout=30)
                self.nukes.wait()
                door.command("y")
                door.page()
                if MOVED not in door.term.raw:
                    with self.lock:
                        self.nuked.add((target, door.poster))
                else:
                    mine.append(target)
            door.command("q")
            self.assertEqual(door.term.wait_exit(timeout=30), 0)
        finally:
            door.close()

    def killer(self, node):
        rng = random.Random(node)
        for round_ in range(ROUNDS):
            name = "K Entry %02d" % round_
            door = Node(self.data, node, ("Killed", "Caller"))
            try:
                door.page()
                door.type_entry(name)
                self.adds.wait()
                door.command("s")
                # Waiting for the lock, writing the temporary file, or just after the rename.
                time.sleep(rng.uniform(0, 0.05))
                door.term.kill()
                self.assert_whole_listing()
                # What it wrote before it died.
                door.term.pump(0.2)
                key = (name, door.poster)
                with self.lock:
                    (self.saved if SAVED in door.term.raw else self.unreported).add(key)
            finally:
                door.close()

    def assert_whole_listing(self):
        """The listing as any reader sees it at this moment: whole, numbered and in order."""
        with open(self.data.file("QUILLARD.BBS"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % 452, 0)
        entries = decode(data)
        self.assertEqual([e["number"] for e in entries], list(range(1, len(entries) + 1)))
        keys = [door_key(e["name"]) for e in entries]
        self.assertEqual(keys, sorted(set(keys)), "not in name-key order or a key repeated")
        return entries

    def test_nodes_adding_and_nuking_at_once_with_saves_killed_midway(self):
        threads = [self.run_thread(self.worker, node) for node in range(2, 2 + WORKERS)]
        threads.append(self.run_thread(self.killer, 9))
        for thread in threads:
            thread.join(timeout=600)
        self.assertEqual(self.errors, [])
        self.assertFalse(any(thread.is_alive() for thread in threads))

        # Whatever a killed save left behind, the next save works.
        door = Node(self.data, 1, ("Last", "Caller"))
        self.addCleanup(door.close)
        door.page()
        door.type_entry("ZZZ After")
        door.command("s")
        door.term.wait_raw(SAVED, timeout=60)
        self.saved.add(("ZZZ After", door.poster))
        door.page()
        door.command("q")
        self.assertEqual(door.term.wait_exit(timeout=30), 0)

        entries = self.assert_whole_listing()
        listed = {(e["name"], e["poster"]) for e in entries}
        expected = self.saved - self.nuked
        self.assertEqual(expected - listed, set(), "entries reported saved are missing")
        self.assertEqual(listed - expected - self.unreported, set(), "entries nobody saved")
        self.assertEqual(self.nuked & listed, set(), "nuked entries are still listed")
        # Everything the workers did must have happened: at least some nukes got through.
        self.assertTrue(self.nuked)


if __name__ == "__main__":
    unittest.main()
