"""The door under hosts of today, each played by a small host here. One hands over the socket
in DOOR32.SYS: it accepts the connection, writes DOOR32.SYS with the accepted socket's descriptor
number and starts quillard with that descriptor inherited; the real telnet client calls, pages,
views, adds and quits; its negotiation never reaches the door as keys; closing it is a lost
carrier; a Zmodem download over the socket reaches rz byte for byte. Another connects the door's
standard input and output and turns every line feed of its output into CR LF: the sample's
Zmodem (sz -e) still delivers the listing whole."""

import os
import select
import signal
import socket
import subprocess
import sys
import threading
import time
import tty
import unittest

from harness import (SOURCE_DIR, Door, ScratchDir, Terminal, dorinfo, program, read_log,
                     sample_records)
from test_door_download import NOW, ZFIN, entries, listing_text
from test_door_entries import decode

BBS = "TEST HOST 1.0"


class SocketHost:
    """Accepts one call on a loopback port and starts the door for it on the socket."""

    def __init__(self, listing, args=("/S=0",), files=None, door32=None, env=None):
        self.dir = ScratchDir()
        self.dir.write("QUILLARD.BBS", listing)
        for name, data in (files or {}).items():
            self.dir.write(name, data)
        self.logs = self.dir.file("logs")
        os.mkdir(self.logs)
        self.args = list(args)
        # The drop file's lines, "{socket}" standing for the accepted socket's number.
        self.door32 = door32 or ["2", "{socket}", "38400", "Test Host 1.0", "7", "Alice Archer",
                                 "alice", "100", "60", "1", "1"]
        self.env = env or {}
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.door = None
        self.started = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.server.accept()
        handle = conn.fileno()
        lines = [line.replace("{socket}", str(handle)) for line in self.door32]
        self.dir.write("DOOR32.SYS", ("\r\n".join(lines) + "\r\n").encode())
        self.console = open(self.dir.file("console.out"), "wb")
        # A bare environment, as hosts start doors: no PATH, no HOME.
        env = {"QUILLARD": self.dir.path + "/", "DOORKIT_LOGDIR": self.logs + "/", **self.env}
        self.door = subprocess.Popen([program("quillard")] + self.args, cwd=self.dir.path, env=env,
                                     pass_fds=(handle,), stdin=subprocess.DEVNULL,
                                     stdout=self.console, stderr=subprocess.STDOUT)
        # The door has its own copy: the client's close and the door's end meet directly.
        conn.close()
        self.started.set()

    def wait_exit(self, timeout=30):
        self.started.wait(timeout)
        return self.door.wait(timeout)

    def console_text(self):
        with open(self.dir.file("console.out"), "rb") as f:
            return f.read().decode("cp437")

    def log(self, name):
        return read_log(self.logs, name)

    def close(self):
        self.server.close()
        if self.door and self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        if self.door:
            self.console.close()
        self.dir.cleanup()


class SocketTestCase(unittest.TestCase):
    def host(self, listing, **kwargs):
        host = SocketHost(listing, **kwargs)
        self.addCleanup(host.close)
        return host

    def call(self, host):
        caller = Terminal(["telnet", "127.0.0.1", str(host.port)], ansi_bbs=True)
        self.addCleanup(caller.close)
        return caller

    def escape(self, caller, command):
        """A command to the telnet client itself (Ctrl-]), which sends what it says."""
        caller.send("\x1d", pause=0.3)
        caller.wait_for("telnet>")
        caller.send(command + "\r", pause=0.5)


class TelnetCallerTest(SocketTestCase):
    def test_page_view_add_and_quit(self):
        listing = sample_records(20)
        host = self.host(listing)
        caller = self.call(host)
        caller.wait_for("Enter Choice:", timeout=30)
        first = entries(listing)
        self.assertIn("[   1] " + first[0]["name"], "\n".join(caller.rows()))

        caller.send("m")
        caller.wait_for("[  16] " + first[15]["name"], timeout=20)
        caller.wait_for("Enter Choice:")

        caller.send("i")
        caller.wait_for("Enter Number for the detailed entry")
        caller.send("3\r")
        caller.wait_for("Hit a Key!!")
        self.assertEqual(caller.row(3).rstrip(), "[1] Name      : " + first[2]["name"].rstrip())
        caller.send("x")
        caller.wait_for("Enter Choice:")

        caller.send("a")
        caller.wait_for("Enter name of BBS")
        # Negotiation in the middle of a field: are-you-there, then binary both ways (after
        # which the client sends a bare CR for Enter).
        caller.send("Sock")
        self.escape(caller, "send ayt")
        self.escape(caller, "toggle binary")
        caller.send("et Shore\r")
        for value in ["555-0199", "Portland, OR", "Sam Sysop", "Mystic", "33600", "24 hours",
                      "FidoNet", "first", "second", "third"]:
            caller.send(value + "\r")
        caller.wait_for("[1..9] to change or [E]nd Editing :")
        caller.send("e")
        caller.wait_for("[S]ave listing, [Q]uit without Saving :")
        caller.send("s")
        caller.wait_for("The " + "SOCKET SHORE".ljust(30) + " Entry has been saved to File..",
                        timeout=20)
        caller.wait_for("Enter Choice:")

        caller.send("q")
        caller.wait_for("Returning to " + BBS, timeout=20)
        self.assertEqual(host.wait_exit(), 0)
        caller.wait_exit(20)

        saved = [e for e in decode(host.dir.read("QUILLARD.BBS")) if e["name"] == "Socket Shore"]
        self.assertEqual(len(saved), 1)
        self.assertEqual([saved[0][f] for f in ("phone", "location", "sysop", "poster")],
                         ["555-0199", "Portland, OR", "Sam Sysop", "Alice Archer"])
        self.assertEqual([saved[0]["comment%d" % n] for n in (1, 2, 3)], ["first", "second", "third"])
        self.assertIsNone(host.log("QUILL001.ERR"))

    def test_closing_the_client_is_a_lost_carrier(self):
        host = self.host(sample_records(3))
        caller = self.call(host)
        caller.wait_for("Enter Choice:", timeout=30)
        self.escape(caller, "close")
        self.assertEqual(host.wait_exit(), 1)
        self.assertRegex(host.log("QUILL001.ERR"), r" ! \d\d-\d\d-\d\d  \d\d:\d\d:\d\d   Carrier Lost\r\n")
        # The sysop's console (the door's standard output) has the reason; the caller never did.
        self.assertIn("QUILLARD v3.30 - Terminate - Carrier lost", host.console_text())


class RawCaller:
    """A caller program on a plain socket: what the door sent, read up to a text."""

    def __init__(self, test, host):
        self.test, self.host = test, host
        self.sock = socket.create_connection(("127.0.0.1", host.port))
        test.addCleanup(self.sock.close)
        self.seen = b""
        self.everything = b""

    def until(self, text, timeout=30):
        deadline = time.time() + timeout
        while text not in self.seen:
            self.test.assertLess(time.time(), deadline, self.seen[-300:])
            ready, _, _ = select.select([self.sock], [], [], 0.2)
            if ready:
                chunk = self.sock.recv(65536)
                self.test.assertTrue(chunk, "the door closed the connection: %r, %s, %s" % (
                    self.seen[-300:], self.host.door.poll(), self.host.log("QUILL001.ERR")))
                self.seen += chunk
                self.everything += chunk

    def send(self, data):
        self.sock.sendall(data)

    def receive(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        return (self.sock.recv(65536) or None) if ready else b""

    def download(self):
        """D, no archive, protocol 1, received by rz: the file's bytes, or None."""
        for key, prompt in ((b"d", b"Choose a Archive Format or [N]one: "),
                            (b"n", b"Choose a Protocol or [Q]uit: "), (b"1", NOW)):
            self.send(key)
            self.until(prompt)
        received = ScratchDir()
        self.test.addCleanup(received.cleanup)
        pending = self.seen[self.seen.index(NOW) + len(NOW):]
        self.seen = b""
        if not zmodem_to_rz(self.test, self.receive, self.send, pending, received.path):
            return None
        with open(os.path.join(received.path, "BBSLIST.LST"), "rb") as f:
            return f.read()


class SocketDownloadTest(SocketTestCase):
    def test_zmodem_over_the_socket_with_the_samples_definitions(self):
        listing = sample_records(12)
        host = self.host(listing, args=("/S=0", "/L=BBSLIST"), files={"QUILLARD.XFR": sample_xfr()})
        caller = RawCaller(self, host)
        caller.until(b"Enter Choice: ")
        self.assertEqual(caller.download(), listing_text(entries(listing), bbs=BBS))

        # The door goes on after the transfer: the listing again, then the quit.
        caller.until(b"Enter Choice: ")
        caller.send(b"q")
        caller.until(b"Returning to \x1b[0;1;33;40m" + BBS.encode())
        self.assertEqual(host.wait_exit(), 0)


class WwivSocketTest(SocketTestCase):
    def test_wwivs_door32_with_the_link_and_time_settings(self):
        # The file WWIV writes in its socket mode for a caller with 8 minutes left: comm type 0
        # whatever the caller, the socket on line 2, the time left in seconds.
        door32 = ["0", "{socket}", "38400", "WWIV 5.9.0", "2", "Olga Wren", "OLGA WREN", "10",
                  "480", "1", "1"]
        listing = sample_records(20)
        host = self.host(listing, args=("/S=255", "/L=BBSLIST"), door32=door32,
                         files={"QUILLARD.XFR": sample_xfr()},
                         env={"DOORKIT_LINK": "socket", "DOORKIT_TIME_UNIT": "seconds"})
        caller = RawCaller(self, host)
        first = entries(listing)
        caller.until(b"Enter Choice: ")
        caller.send(b"m")
        caller.until(first[15]["name"].rstrip().encode("cp437"))
        caller.until(b"Enter Choice: ")

        caller.send(b"a")
        caller.until(b"Enter name of BBS")
        for value in [b"Wren Nest", b"555-0142", b"Tulsa, OK", b"Olga Wren", b"WWIV", b"33600",
                      b"24 hours", b"WWIVnet", b"one", b"two", b"three"]:
            caller.send(value + b"\r")
            time.sleep(0.1)
        caller.until(b"nd Editing : ")
        caller.send(b"e")
        caller.until(b"uit without Saving :")
        caller.send(b"s")
        caller.until(b"Entry has been saved to File..")
        caller.until(b"Enter Choice: ")

        text = caller.download()
        self.assertIsNotNone(text)
        self.assertIn(b"Wren Nest", text)
        caller.until(b"Enter Choice: ")
        caller.sock.close()
        self.assertEqual(host.wait_exit(), 1)
        self.assertRegex(host.log("QUILL001.ERR"), r"Carrier Lost\r\n")

        saved = [e for e in decode(host.dir.read("QUILLARD.BBS")) if e["name"] == "Wren Nest"]
        self.assertEqual([e["poster"] for e in saved], ["Olga Wren"])
        # The sysop's status display is on the console, with the seconds as minutes; the
        # caller never sees it.
        self.assertIn("Left 8 min", host.console_text())
        self.assertNotIn(b"Left 8 min", caller.everything)
        self.assertIn(first[0]["name"].rstrip().encode("cp437"), caller.everything)


def sample_xfr():
    with open(os.path.join(SOURCE_DIR, "sample", "QUILLARD.XFR"), "rb") as f:
        return f.read()


def zmodem_to_rz(test, receive, send, pending, directory):
    """rz as the caller's program: `pending` (what came after the door's last line) first, then
    what receive() yields, with rz's answers given to send(), up to rz's closing header."""
    rz = subprocess.Popen(["rz", "-y"], cwd=directory, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    test.addCleanup(lambda: rz.poll() is None and rz.kill())

    def feed(data):
        # rz may end (done, or giving up on a damaged transfer) between two of these: what it
        # said before it ended is still read below.
        try:
            os.write(rz.stdin.fileno(), data)
            return True
        except BrokenPipeError:
            return False

    answered = b""
    feeding = feed(pending)
    deadline = time.time() + 60
    while time.time() < deadline and ZFIN not in answered:
        if feeding:
            chunk = receive(0.1)
            if chunk is None:
                break
            if chunk:
                feeding = feed(chunk)
        ready, _, _ = select.select([rz.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(rz.stdout.fileno(), 65536)
            if not chunk:
                break  # rz has ended and all it wrote is read
            answered = (answered + chunk)[-64:]
            send(chunk)
    if rz.poll() is None:
        rz.kill()
    rz.wait()
    for pipe in (rz.stdin, rz.stdout, rz.stderr):
        pipe.close()
    return ZFIN in answered


class LineFeedHostTest(unittest.TestCase):
    def download(self, xfr, listing):
        """The door on a pseudo-terminal whose output the host passes on with every LF as CR LF;
        D, no archive, protocol 1 to rz. The file rz received, or None."""
        data = ScratchDir()
        self.addCleanup(data.cleanup)
        data.write("QUILLARD.BBS", listing)
        data.write("QUILLARD.XFR", xfr)
        data.write("DORINFO1.DEF", dorinfo(port="COM1", bbs="LINE FEED HOST"))
        os.mkdir(data.file("logs"))
        master, slave = os.openpty()
        tty.setraw(slave)
        door = subprocess.Popen([program("quillard"), "/S=0", "/L=BBSLIST"], cwd=data.path,
                                env={"QUILLARD": data.path + "/",
                                     "DOORKIT_LOGDIR": data.file("logs") + "/"},
                                stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        self.addCleanup(os.close, master)
        self.addCleanup(lambda: door.poll() is None and (door.kill(), door.wait()))

        def receive(timeout):
            ready, _, _ = select.select([master], [], [], timeout)
            if not ready:
                return b""
            try:
                return os.read(master, 65536).replace(b"\n", b"\r\n")
            except OSError:
                return None

        seen = b""

        def until(text):
            nonlocal seen
            deadline = time.time() + 30
            while text not in seen:
                self.assertLess(time.time(), deadline, seen[-300:])
                chunk = receive(0.2)
                self.assertIsNotNone(chunk, "the door ended")
                seen += chunk

        until(b"Enter Choice: ")
        for key, prompt in ((b"d", b"Choose a Archive Format or [N]one: "),
                            (b"n", b"Choose a Protocol or [Q]uit: "), (b"1", NOW)):
            os.write(master, key)
            until(prompt)
        received = ScratchDir()
        self.addCleanup(received.cleanup)
        zmodem_to_rz(self, receive, lambda b: os.write(master, b),
                     seen[seen.index(NOW) + len(NOW):], received.path)
        path = os.path.join(received.path, "BBSLIST.LST")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_the_samples_zmodem_survives_a_host_that_turns_line_feeds_into_cr_lf(self):
        listing = sample_records(12)
        expected = listing_text(entries(listing), bbs="LINE FEED HOST")
        self.assertEqual(self.download(sample_xfr(), listing), expected)
        # Plain sz through the same host: its line feeds are changed on the way.
        plain = b"#Zmodem\r\n@sz\r\n[ZIP\r\n+zip -j -q *F\r\n"
        self.assertNotEqual(self.download(plain, listing), expected)

class SharedDescriptorTest(unittest.TestCase):
    def test_a_host_writing_to_the_doors_line_keeps_its_flags_and_never_meets_eagain(self):
        """A host's console copy writes to the same open file as the door's standard output,
        as fast as the line takes it, while the door runs a call."""
        data = ScratchDir()
        self.addCleanup(data.cleanup)
        data.write("QUILLARD.BBS", sample_records(5))
        data.write("DORINFO1.DEF", dorinfo(port="COM1"))
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        self.assertTrue(os.get_blocking(slave))
        door = subprocess.Popen([program("quillard"), "/S=0"], cwd=data.path,
                                env={"QUILLARD": data.path + "/", "DOORKIT_LOGDIR": data.path + "/"},
                                stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        self.addCleanup(lambda: door.poll() is None and (door.kill(), door.wait()))
        failures, flags_seen = [], set()

        def host_console():
            while door.poll() is None:
                flags_seen.add(os.get_blocking(slave))
                try:
                    os.write(slave, b"host\r\n" * 1024)
                except BlockingIOError as error:
                    failures.append(error)
                    return

        writer = threading.Thread(target=host_console, daemon=True)
        writer.start()
        seen = b""
        deadline = time.time() + 30
        while b"Enter Choice: " not in seen[-4096:] and time.time() < deadline:
            if select.select([master], [], [], 0.2)[0]:
                seen += os.read(master, 65536)
        self.assertIn(b"Enter Choice: ", seen)
        os.write(master, b"q")
        while door.poll() is None and time.time() < deadline:
            if select.select([master], [], [], 0.2)[0]:
                os.read(master, 65536)
        self.assertEqual(door.wait(10), 0)
        writer.join(10)
        self.assertEqual(failures, [])
        self.assertEqual(flags_seen, {True})
        self.assertTrue(os.get_blocking(slave))


class MissedHangupTest(unittest.TestCase):
    def test_a_door_started_on_a_busy_node_ends_the_older_one_first(self):
        """A host that missed a hang-up gives the node to the next caller: the first door ends
        as carrier lost with the reason in its log, the second runs on with its search result."""
        listing = sample_records(20)
        first = Door(["/S=0", "/N=1"], listing=listing, drop=dorinfo(port="COM1"),
                     env={"DOORKIT_IDLE": "600"})
        self.addCleanup(first.close)
        first.wait_for("Enter Choice:", timeout=30)
        result = first.dir.file("bbsrch001.bbs")
        self.assertTrue(os.path.exists(result))

        second = Terminal([program("quillard"), "/S=0", "/N=1"], cwd=first.dir.path,
                          env={"QUILLARD": first.dir.path + "/", "DOORKIT_LOGDIR": first.logdir + "/"},
                          ansi_bbs=True)
        self.addCleanup(second.close)
        self.assertEqual(first.wait_exit(20), 1)
        self.assertRegex(first.log("QUILL001.ERR"),
                         r"   Carrier Lost \(a newer door started on node 001, process \d+\)\r\n")
        second.wait_for("Enter Choice:", timeout=30)
        self.assertEqual(os.path.getsize(result), len(listing))
        second.send("m")
        second.wait_for("[  16] ")
        second.wait_for("Enter Choice:")
        self.assertEqual(os.path.getsize(result), len(listing))
        second.send("q")
        self.assertEqual(second.wait_exit(20), 0)
        self.assertFalse(os.path.exists(result))


    def test_an_older_door_that_does_not_end_is_killed_and_the_new_one_goes_on(self):
        door_dir = ScratchDir()
        self.addCleanup(door_dir.cleanup)
        door_dir.write("QUILLARD.BBS", sample_records(3))
        door_dir.write("DORINFO1.DEF", dorinfo())
        # Holds the node's claim as a door would, deaf to the request to end.
        holder = subprocess.Popen([sys.executable, "-c", (
            "import fcntl, signal, sys, time\n"
            "signal.signal(signal.SIGUSR1, signal.SIG_IGN)\n"
            "f = open(sys.argv[1], 'a')\n"
            "fcntl.lockf(f, fcntl.LOCK_EX)\n"
            "print('held', flush=True)\n"
            "time.sleep(120)\n"), door_dir.file("quill001.nod")], stdout=subprocess.PIPE)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        self.assertEqual(holder.stdout.readline(), b"held\n")
        holder.stdout.close()
        start = time.time()
        door = Terminal([program("quillard"), "/S=0"], cwd=door_dir.path,
                        env={"QUILLARD": door_dir.path + "/", "DOORKIT_LOGDIR": door_dir.path + "/"},
                        ansi_bbs=True)
        self.addCleanup(door.close)
        door.wait_for("Enter Choice:", timeout=40)
        self.assertEqual(holder.wait(5), -signal.SIGKILL)
        self.assertGreater(time.time() - start, 19)
        door.send("q")
        self.assertEqual(door.wait_exit(20), 0)


if __name__ == "__main__":
    unittest.main()
