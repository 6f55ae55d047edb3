"""serve-telnet in the end-to-end tests: the service on a free port with its console in a file,
telnet callers on it, raw connections that behave as no telnet client would, and its logs."""

import importlib.machinery
import importlib.util
import os
import re
import socket
import subprocess
import time
import unittest

from harness import SOURCE_DIR, ScratchDir, Terminal, program, read_log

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


def read_until(sock, text, timeout=20):
    """What a raw connection receives up to and with `text`."""
    received = b""
    deadline = time.time() + timeout
    sock.settimeout(1)
    while text not in received and time.time() < deadline:
        try:
            chunk = sock.recv(4096)
        except socket.timeout:
            continue
        if not chunk:
            break
        received += chunk
    if text not in received:
        raise AssertionError("%r never received; got %r" % (text, received[-400:]))
    return received


def read_to_end(sock, timeout=20):
    """The rest of what a raw connection receives until the service closes it; None if it is
    still open after `timeout`."""
    received = b""
    deadline = time.time() + timeout
    sock.settimeout(0.5)
    while time.time() < deadline:
        try:
            chunk = sock.recv(4096)
        except socket.timeout:
            continue
        except ConnectionResetError:
            return received
        if not chunk:
            return received
        received += chunk
    return None


class ServiceTestCase(unittest.TestCase):
    BBS = "QUILL POINT BBS"

    def setUp(self):
        self.data = ScratchDir(sample=True)
        self.addCleanup(self.data.cleanup)
        self.state = ScratchDir()
        self.addCleanup(self.state.cleanup)
        self.logs = self.state.file("logs")
        self.console_file = self.state.file("console.txt")

    def serve(self, *options, state=True):
        """serve-telnet on a free port, started with an empty environment; returns the port.
        Without `state` the service makes its own state directory."""
        argv = [SCRIPT, "--port", "0", "--data", self.data.path, "--door", program("quillard"),
                "--bbs", self.BBS] + (["--state", self.state.path] if state else []) + list(options)
        with open(self.console_file, "w") as console:
            # A process group of its own, as on a terminal: Ctrl-C reaches it and its sessions.
            self.service = subprocess.Popen(argv, env={}, stdout=console, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        self.addCleanup(self.stop, self.service)
        deadline = time.time() + 20
        while time.time() < deadline:
            match = re.search(r"listening on 127\.0\.0\.1:(\d+);", self.console())
            if match:
                return int(match.group(1))
            if self.service.poll() is not None:
                break
            time.sleep(0.05)
        self.fail("the service did not start:\n" + self.console())

    def stop(self, service):
        if service.poll() is None:
            service.terminate()
            service.wait(40)

    def console(self):
        with open(self.console_file) as console:
            return console.read()

    def call(self, port):
        caller = Terminal(["telnet", "127.0.0.1", str(port)])
        self.addCleanup(caller.close)
        return caller

    def connect(self, port, receive_buffer=None):
        """A raw connection; `receive_buffer` makes its kernel buffer that small."""
        sock = socket.socket()
        if receive_buffer:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        sock.connect(("127.0.0.1", port))
        self.addCleanup(sock.close)
        return sock

    def log_in(self, caller, name):
        """Answers the name question; returns the node the service then gives the caller."""
        caller.wait_for("Your first and last name:", timeout=20)
        caller.send(name + "\r")
        greeting = ("%s, node " % self.BBS).encode()
        caller.wait_raw(greeting, timeout=20)
        return int(re.search(re.escape(greeting) + rb"(\d+)", caller.raw).group(1))

    def service_log(self):
        path = os.path.join(self.logs, "serve-telnet.log")
        if not os.path.exists(path):
            return ""
        with open(path) as log:
            return log.read()

    def log(self, name):
        return read_log(self.logs, name)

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
        caller.wait_for("Returning to " + self.BBS, timeout=20)
        self.assertIn("Thank you for using  >> QUILLARD! The Foremost BBS Listing Door! <<",
                      "\n".join(caller.rows()))
        caller.wait_exit(20)
