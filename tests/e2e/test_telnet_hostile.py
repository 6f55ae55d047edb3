"""serve-telnet under callers who do not play along: one who never reads what the door sends,
connections that never give a name, too many from one address, and a caller who types the
sysop's name."""

import os
import socket
import time
import unittest

from telnet_support import ServiceTestCase, load_service, read_to_end, read_until

NAME_QUESTION = b"Your first and last name: "


def sessions(service_pid):
    with open("/proc/%d/task/%d/children" % (service_pid, service_pid)) as children:
        return [int(pid) for pid in children.read().split()]


def peak_kib(pid):
    """The most memory the process has held, in KiB (0 once it is gone)."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class NonReaderTest(ServiceTestCase):
    def test_caller_who_never_reads_ends_with_code_7_and_the_service_stays_small(self):
        port = self.serve("--nodes", "1")
        sock = self.connect(port, receive_buffer=4096)
        read_until(sock, NAME_QUESTION)
        sock.sendall(b"Nora Reed\r\n")
        # Page forward and back, a screen each, and read nothing more.
        sock.setblocking(False)
        session, peak = None, 0
        deadline = time.time() + 240
        while "door ended with status" not in self.service_log() and time.time() < deadline:
            try:
                sock.send(b"mb")
            except BlockingIOError:
                pass
            if session is None:
                found = sessions(self.service.pid)
                session = found[0] if found else None
            if session:
                peak = max(peak, peak_kib(session))
            time.sleep(0.01)
        self.wait_log("node 1: door ended with status 7", timeout=1)
        self.assertIn("CTS Timeout", self.log("QUILL001.ERR"))
        self.assertGreater(peak, 0)
        self.assertLess(peak, 40 * 1024, "the session grew to %d KiB" % peak)


class SilentConnectionTest(ServiceTestCase):
    def test_silent_connections_hold_no_node_and_end_after_the_name_timeout(self):
        port = self.serve("--nodes", "1", "--name-timeout", "6", "--per-address", "3")
        started = time.time()
        silent = [self.connect(port) for _ in range(2)]
        for sock in silent:
            read_until(sock, NAME_QUESTION)
        caller = self.call(port)
        caller.wait_for("Your first and last name:", timeout=20)

        # A fourth connection from the same address at once is turned away.
        extra = self.connect(port)
        refused = read_to_end(extra, timeout=10)
        self.assertIn(b"Too many connections from your address.", refused)
        self.assertNotIn(NAME_QUESTION, refused)

        # The one node is still free for a caller who gives his name.
        self.assertEqual(self.log_in(caller, "Alice Archer"), 1)
        caller.wait_for("Enter Choice:", timeout=30)

        # The silent ones are ended once their time is up, with a word to say why.
        for sock in silent:
            rest = read_to_end(sock, timeout=20)
            self.assertIsNotNone(rest, "a silent connection is still open")
            self.assertIn(b"No name given in time.", rest)
        self.assertGreaterEqual(time.time() - started, 6)
        log = self.service_log()
        self.assertEqual(log.count("ended, no name given within 6 s"), 2, log)
        self.assertIn("refused, 3 connections from that address already", log)

        # Their places are free again.
        again = self.connect(port)
        read_until(again, NAME_QUESTION)
        self.browse_and_quit(caller)

    def test_connections_past_the_total_cap_are_refused_and_the_service_stays_within_it(self):
        port = self.serve("--name-timeout", "30", "--per-address", "3", "--max-connections", "6")
        silent, refused = [], []
        # Four loopback addresses, three connections each: twice what the service takes.
        for host in range(2, 6):
            for _ in range(3):
                sock = socket.socket()
                self.addCleanup(sock.close)
                sock.bind(("127.0.0.%d" % host, 0))
                sock.connect(("127.0.0.1", port))
                sock.settimeout(10)
                first = sock.recv(4096)
                (refused if b"Too many callers at once." in first else silent).append(sock)
        self.assertEqual((len(silent), len(refused)), (6, 6))
        for sock in refused:
            self.assertEqual(read_to_end(sock, timeout=10), b"", "closed after its one line")
        self.assertLessEqual(len(sessions(self.service.pid)), 6)
        self.assertEqual(self.service_log().count("refused, 6 connections at once already"), 6)
        # A place given up is free for the next connection.
        silent.pop().close()
        deadline = time.time() + 10
        while len(sessions(self.service.pid)) >= 6 and time.time() < deadline:
            time.sleep(0.05)
        again = self.connect(port)
        read_until(again, NAME_QUESTION)

    def test_connection_that_types_without_reading_is_ended_in_time(self):
        # Each key and its Backspace is echoed; with nothing read, the echo cannot hold the
        # connection beyond its time.
        port = self.serve("--name-timeout", "3")
        sock = self.connect(port, receive_buffer=4096)
        sock.setblocking(False)
        started = time.time()
        while "no name given" not in self.service_log() and time.time() - started < 60:
            try:
                sock.send(b"x\x7f" * 512)
            except BlockingIOError:
                time.sleep(0.01)
        self.assertIn("ended, no name given within 3 s", self.service_log())
        self.assertLess(time.time() - started, 20)

    def test_fixed_caller_name_still_waits_for_the_caller(self):
        # With --caller nobody is asked a name, but a node is taken only when the caller has
        # pressed Enter: a silent connection holds none.
        port = self.serve("--nodes", "1", "--caller", "Bob Castle")
        silent = self.connect(port)
        read_until(silent, b"You call as Bob Castle. Press Enter to start: ")
        caller = self.call(port)
        caller.wait_for("Press Enter to start:", timeout=20)
        caller.send("\r")
        caller.wait_for("Enter Choice:", timeout=30)
        self.assertNotIn(NAME_QUESTION, caller.raw)
        self.assertIn(b"QUILL POINT BBS, node 1", caller.raw)
        # The first entry is Alice Archer's: no star for Bob.
        self.assertNotIn("*", caller.row(5))
        self.browse_and_quit(caller)
        self.wait_log("node 1: door ended with status 0 (Bob Castle,")


class SysopNameTest(ServiceTestCase):
    def test_sysops_name_is_refused_in_any_capitals(self):
        service = load_service()
        args = service.parse_arguments(["--data", self.data.path, "--state", self.state.path,
                                        "--door", "/bin/true", "--sysop", "Sysop Quill",
                                        "--env", "DOORKIT_SYSOP=Jane Roe"])
        cases = [("Sysop Quill", True), ("sysop quill", True), ("SYSOP  QUILL ", True),
                 ("  sYSOP Quill", True), ("jane roe", True),
                 ("Sysop Quillard", False), ("Quill Sysop", False), ("Sysop", False),
                 ("Alice Archer", False)]
        for name, refused in cases:
            with self.subTest(name=name):
                self.assertEqual(service.refused_name(args, name) is not None, refused)

    def test_caller_typing_the_sysops_name_is_asked_again(self):
        port = self.serve()
        caller = self.call(port)
        caller.wait_for("serve-telnet has no accounts", timeout=20)
        caller.wait_for("Your first and last name:", timeout=20)
        caller.send("sYSOP quill\r")
        caller.wait_for("That is the sysop's name.", timeout=20)
        self.assertEqual(self.log_in(caller, "Alice Archer"), 1)
        caller.wait_for("Enter Choice:", timeout=30)
        self.assertIn("*", caller.row(5))  # Alice's own entry
        self.browse_and_quit(caller)
        self.assertNotIn("Sysop Quill called", self.service_log())


if __name__ == "__main__":
    unittest.main()
