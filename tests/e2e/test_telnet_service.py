"""The door served on a loopback port by serve-telnet and called with a real telnet client: callers
at the same time get their own nodes, browse and quit; a dropped connection is a lost carrier in
that node's log; the same service run per connection under socat; and the telnet filtering."""

import importlib.machinery
import importlib.util
import os
import re
import shutil
import socket
import subprocess
import time
import unittest

from harness import SOURCE_DIR, ScratchDir, Terminal, program

SCRIPT = os.path.join(SOURCE_DIR, "serve-telnet")


def load_service():
    loader = importlib.machinery.SourceFileLoader("serve_telnet", SCRIPT)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("serve_telnet", loader))
    loader.exec_module(module)
    return module


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    """Whether a socket listens on 127.0.0.1:`port` (/proc/net/tcp: address in hex, state 0A)."""
    with open("/proc/net/tcp", encoding="ascii") as table:
        return any(fields[1] == "0100007F:%04X" % port and fields[3] == "0A"
                   for fields in (line.split() for line in table.readlines()[1:]))


class ServiceTestCase(unittest.TestCase):
    def setUp(self):
        self.data = ScratchDir(sample=True)
        self.addCleanup(self.data.cleanup)
        self.state = ScratchDir()
        self.addCleanup(self.state.cleanup)
        self.logs = self.state.file("logs")

    def serve(self):
        """serve-telnet on a free port, started with an empty environment; returns the port."""
        service = subprocess.Popen(
            [SCRIPT, "--port", "0", "--data", self.data.path, "--state", self.state.path,
             "--door", program("quillard"), "--bbs", "QUILL POINT BBS"],
            env={}, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(self.stop, service)
        line = service.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+);", line)
        self.assertIsNotNone(match, line + service.stdout.read() if service.poll() is not None else line)
        return int(match.group(1))

    def stop(self, service):
        service.terminate()
        service.wait(10)
        service.stdout.close()

    def call(self, port):
        caller = Terminal(["telnet", "127.0.0.1", str(port)])
        self.addCleanup(caller.close)
        return caller

    def log_in(self, caller, name):
        """Answers the name question; returns the node the service greeted the caller with."""
        caller.wait_for("Your first and last name:", timeout=20)
        node = next(int(m.group(1)) for row in caller.rows()
                    for m in [re.search(r"QUILL POINT BBS, node (\d+)", row)] if m)
        caller.send(name + "\r")
        return node

    def service_log(self):
        with open(os.path.join(self.logs, "serve-telnet.log")) as log:
            return log.read()

    def log(self, name):
        path = os.path.join(self.logs, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("cp437")

    def wait_log(self, text, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.service_log():
                return
            time.sleep(0.1)
        self.fail("%r not in the service log:\n%s" % (text, self.service_log()))

    def browse_and_quit(self, caller):
        caller.send("m")
        caller.wait_for("[  30]", timeout=20)
        self.assertIn("[B]ack", "\n".join(caller.rows()))
        caller.send("q")
        caller.wait_for("Returning to QUILL POINT BBS", timeout=20)
        self.assertIn("Thank you for using  >> QUILLARD! The Foremost BBS Listing Door! <<",
                      "\n".join(caller.rows()))
        caller.wait_exit(20)


class TwoCallersTest(ServiceTestCase):
    def test_two_callers_at_once_each_on_its_own_node(self):
        port = self.serve()
        alice, bob = self.call(port), self.call(port)
        nodes = {self.log_in(alice, "Alice Archer"), self.log_in(bob, "Bob Castle")}
        self.assertEqual(nodes, {1, 2})
        for caller in (alice, bob):
            rows = caller.wait_for("Enter Choice:", timeout=30)
            self.assertTrue(rows[4].startswith("[   1] Amber Lantern"), rows[4])
            self.assertIn("[42 Entries]", "\n".join(rows))
        # Both doors wait at their prompts: each node has its own search result file.
        present = sorted(n for n in os.listdir(self.data.path) if n.lower().startswith("bbsrch"))
        self.assertEqual(present, ["bbsrch001.bbs", "bbsrch002.bbs"])

        # The first entry is one that Alice Archer posted: her star, not Bob's.
        self.assertIn("*", alice.row(5))
        self.assertNotIn("*", bob.row(5))

        for caller in (alice, bob):
            self.browse_and_quit(caller)
        self.wait_log("node 2: door ended with status 0")
        self.wait_log("node 1: door ended with status 0")
        log = self.service_log()
        self.assertRegex(log, r"node \d: Alice Archer called from 127\.0\.0\.1:\d+")
        self.assertRegex(log, r"node \d: Bob Castle called from 127\.0\.0\.1:\d+")
        # Each node's own debug log has its one end; a normal quit leaves no error log.
        for node in ("001", "002"):
            debug = self.log("QUILL%s.DBG" % node)
            self.assertIsNotNone(debug, os.listdir(self.logs))
            self.assertEqual(debug.count("Trapexit Begin"), 1)
        self.assertEqual([n for n in os.listdir(self.logs) if n.endswith((".ERR", ".LOG"))], [])
        self.assertFalse(any(n.lower().startswith("bbsrch") for n in os.listdir(self.data.path)))

    def test_dropped_connection_is_carrier_lost_on_that_node(self):
        port = self.serve()
        first = self.call(port)
        self.assertEqual(self.log_in(first, "Alice Archer"), 1)
        second = self.call(port)
        self.assertEqual(self.log_in(second, "Bob Castle"), 2)
        second.wait_for("Enter Choice:", timeout=30)
        first.wait_for("Enter Choice:", timeout=30)
        second.kill()  # the client is gone: its connection closes under the door
        self.wait_log("node 2: caller hung up; door ended with status 1")
        err = self.log("QUILL002.ERR")
        self.assertIsNotNone(err, os.listdir(self.logs))
        lines = err.split("\r\n")
        self.assertEqual(lines[:2], ["Error Log Generated by QUILLARD v3.30 On Node 002", " "])
        self.assertRegex(lines[2], r"^ ! \d\d-\d\d-\d\d  \d\d:\d\d:\d\d   Carrier Lost$")
        self.assertIsNone(self.log("QUILL001.ERR"))

        # Node 2 is free again for the next caller; node 1 still browses undisturbed.
        third = self.call(port)
        self.assertEqual(self.log_in(third, "Carol Cole"), 2)
        third.wait_for("Enter Choice:", timeout=30)
        self.browse_and_quit(first)
        self.browse_and_quit(third)


class SocatTest(ServiceTestCase):
    def test_one_call_per_connection_under_socat(self):
        # The recipe of the sysop's guide: socat listens, serve-telnet --inetd serves each call.
        command = "%s --inetd --data %s --state %s --door %s --bbs QUILL_POINT" % (
            SCRIPT, self.data.path, self.state.path, program("quillard"))
        # A probe connection would be a call of its own and hold node 1, so the listening socket
        # is looked for in the kernel's table; a port taken meanwhile by another program ends
        # socat, and the next free port is tried.
        for attempt in range(5):
            port = free_port()
            socat = subprocess.Popen(
                ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork" % port,
                 "EXEC:%s,nofork" % command], env={"PATH": "/usr/bin:/bin"}, stderr=subprocess.DEVNULL)
            deadline = time.time() + 10
            while time.time() < deadline and socat.poll() is None and not listening(port):
                time.sleep(0.05)
            if socat.poll() is None and listening(port):
                break
            socat.wait(10)
        else:
            self.fail("socat does not listen")
        self.addCleanup(lambda: (socat.terminate(), socat.wait(10)))
        caller = self.call(port)
        caller.wait_for("QUILL_POINT, node 1", timeout=20)
        caller.send("Dan Drake\r")
        caller.wait_for("Enter Choice:", timeout=30)
        caller.send("q")
        caller.wait_for("Returning to QUILL_POINT", timeout=20)
        caller.wait_exit(20)
        self.wait_log("node 1: door ended with status 0")


class TelnetFilterTest(unittest.TestCase):
    def test_negotiation_is_taken_out_and_refused_once(self):
        service = load_service()
        IAC, DO, DONT, WILL, WONT, SB, SE = 255, 253, 254, 251, 252, 250, 240
        cases = [
            # (what the client sends, what the door reads, what the service answers)
            (b"q", b"q", b""),
            (bytes([IAC, DO, 1, IAC, DO, 3, IAC, WILL, 3, IAC, WILL, 0]) + b"m", b"m", b""),
            (bytes([IAC, WILL, 31]) + b"a", b"a", bytes([IAC, DONT, 31])),   # NAWS refused
            (bytes([IAC, DO, 24]), b"", bytes([IAC, WONT, 24])),             # terminal type
            (bytes([IAC, SB, 24, 0]) + b"xterm" + bytes([IAC, SE]) + b"s", b"s", b""),
            (bytes([IAC, IAC]) + b"h", b"\xffh", b""),
            (bytes([IAC, 241, IAC, 246]) + b"\r\n", b"\r\n", b""),           # NOP, AYT
            (bytes([IAC, WONT, 1, IAC, DONT, 0]), b"", b""),                 # refusals: no reply
        ]
        for sent, door_reads, answer in cases:
            with self.subTest(sent=sent):
                telnet = service.TelnetInput()
                self.assertEqual(telnet.feed(sent), door_reads)
                self.assertEqual(telnet.take_replies(), answer)
        # Split anywhere, the same bytes give the same result; a repeated request is not
        # answered twice.
        telnet = service.TelnetInput()
        stream = bytes([IAC, WILL, 31, IAC, SB, 24, 0]) + b"vt" + bytes([IAC, SE, IAC, WILL, 31]) + b"ok"
        door_reads = b"".join(telnet.feed(stream[k:k + 1]) for k in range(len(stream)))
        self.assertEqual(door_reads, b"ok")
        self.assertEqual(telnet.take_replies(), bytes([IAC, DONT, 31]))
        self.assertEqual(service.telnet_output(b"a\xffb\xff\xff"), b"a\xff\xffb\xff\xff\xff\xff")


if __name__ == "__main__":
    unittest.main()
