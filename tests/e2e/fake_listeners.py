"""Listeners on 127.0.0.1 that play the BBSes VERIFY calls: one that greets, a telnet server that
negotiates before its banner, an ssh server, one that takes the call and keeps silent, and a port
where nobody listens. One thread serves them all; each keeps what its callers sent."""

import heapq
import resource
import selectors
import socket
import threading
import time

GREETINGS = {
    "banner": b"\x1b[0;1;33mWelcome to the Fake BBS\r\nlogin: ",
    "ssh": b"a notice first\r\nSSH-2.0-FakeSSH_1.0\r\n",
    "telnet": b"\xff\xfd\x18\xff\xfb\x01",  # DO TERMINAL-TYPE, WILL ECHO
    "silent": b"",
}
# The telnet server's banner, once both of its options were answered.
TELNET_BANNER = b"\x1b[2J\r\n\r\n  Telnet Fake BBS  \r\n"


def closed_port():
    """A port of 127.0.0.1 that nobody listens on: a call there is refused."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Listeners:
    """`kinds` are keys of GREETINGS; `ports[i]` is the port of the i-th. A context manager.
    `delay`: seconds from a call to its greeting, as a BBS across the internet takes."""

    def __init__(self, kinds, delay=0.0):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if soft < hard:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        self.selector = selectors.DefaultSelector()
        self.kinds = list(kinds)
        self.ports = []
        self.received = [b""] * len(self.kinds)
        self.calls = [0] * len(self.kinds)
        self._lock = threading.Lock()
        self._stop = False
        self.delay = delay
        self._due = []  # (time, sequence, call, greeting)
        for index, kind in enumerate(self.kinds):
            server = socket.socket()
            server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            server.bind(("127.0.0.1", 0))
            server.listen(128)
            server.setblocking(False)
            self.ports.append(server.getsockname()[1])
            self.selector.register(server, selectors.EVENT_READ, ("listen", index, None))
        self._thread = threading.Thread(target=self._loop, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop = True
        self._thread.join(10)
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()
        self.selector.close()

    def received_by(self, index):
        with self._lock:
            return self.received[index]

    def _loop(self):
        while not self._stop:
            now = time.monotonic()
            while self._due and self._due[0][0] <= now:
                _, _, call, greeting = heapq.heappop(self._due)
                if call.fileno() >= 0:
                    call.sendall(greeting)
            wait = min(0.05, self._due[0][0] - now) if self._due else 0.05
            for key, _ in self.selector.select(max(wait, 0)):
                role, index, state = key.data
                if role == "listen":
                    self._accept(key.fileobj, index)
                else:
                    self._read(key.fileobj, index, state)

    def _accept(self, server, index):
        try:
            call, _ = server.accept()
        except BlockingIOError:
            return
        self.calls[index] += 1
        call.setblocking(False)
        greeting = GREETINGS[self.kinds[index]]
        if greeting and self.delay:
            heapq.heappush(self._due, (time.monotonic() + self.delay, self.calls[index], call,
                                       greeting))
        elif greeting:
            call.sendall(greeting)
        self.selector.register(call, selectors.EVENT_READ, ("call", index, {"got": b""}))

    def _read(self, call, index, state):
        try:
            data = call.recv(4096)
        except (ConnectionResetError, BlockingIOError):
            data = b""
        if not data:
            self.selector.unregister(call)
            call.close()
            return
        state["got"] += data
        with self._lock:
            self.received[index] += data
        if self.kinds[index] == "telnet" and len(state["got"]) >= 6 and "greeted" not in state:
            state["greeted"] = True
            call.sendall(TELNET_BANNER)
