"""QUILLKIT VERIFY against listeners started here on 127.0.0.1 (and nowhere else): one that greets,
a telnet server that negotiates first, a refused port, one that stays silent past the time
limit, an ssh server; the table, the results file across runs and renumbering, /D=, the skip of
local addresses without /A, the options refused, the run on a terminal, and each address's last
answer on the web page (in headless Chromium) and in the JSON file (read back by jq)."""

import datetime
import json
import os
import subprocess
import unittest

from browser import Browser

from fake_listeners import Listeners, closed_port
from harness import ScratchDir
from tool_support import decode, door_save, encode, run_kit, run_kit_on_terminal

RESULTS = "QUILLARD.VFY"
KINDS = ["banner", "telnet", "silent", "ssh"]


def listing(ports, refused):
    """Entries in name order, their addresses in the fields a caller would use."""
    return [
        dict(name="Alpha Banner BBS", comment1="telnet://127.0.0.1:%d" % ports[0]),
        dict(name="Bravo Telnet", comment2="Call us: TELNET://127.0.0.1:%d today" % ports[1]),
        dict(name="Charlie Refusing", comment1="telnet://127.0.0.1:%d" % refused),
        dict(name="Delta Silent", comment3="telnet://127.0.0.1:%d" % ports[2]),
        dict(name="Echo Ssh", networks="ssh://127.0.0.1:%d" % ports[3]),
        dict(name="Foxtrot Dialup", phone="555 010-1000"),
    ]


def results(data_dir):
    """The results file as {name: fields}, without its heading."""
    with open(os.path.join(data_dir, RESULTS), "rb") as f:
        lines = f.read().decode("cp437").split("\r\n")
    assert lines[0].startswith("# QUILLKIT VERIFY:"), lines[0]
    out = {}
    for line in lines[1:]:
        if line:
            fields = line.split("\t")
            assert len(fields) == 7, line
            out[fields[0]] = fields
    return out


def table(out):
    """The rows of the final table: {name: (number, outcome, address)}."""
    rows = {}
    for line in out.splitlines():
        if len(line) > 44 and line[:6].strip().isdigit():
            rows[line[6:31].strip()] = (int(line[:6]), line[31:44].strip(), line[44:])
    return rows


class VerifyTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.listeners = Listeners(KINDS).__enter__()
        self.refused = closed_port()
        self.entries = listing(self.listeners.ports, self.refused)
        self.dir.write("QUILLARD.BBS",
                       b"".join(encode(n, **e) for n, e in enumerate(self.entries, 1)))

    def tearDown(self):
        self.listeners.__exit__(None, None, None)
        self.dir.cleanup()

    def verify(self, *options):
        status, out, err = run_kit(self.dir.path, "VERIFY", *options)
        self.assertEqual(status, 0, err)
        return out.decode("cp437")

    def test_each_listener_its_outcome_and_what_is_kept(self):
        listing_before = self.dir.read("QUILLARD.BBS")
        out = self.verify("/A", "/T=1")
        ports = self.listeners.ports
        self.assertEqual(table(out), {
            "Alpha Banner BBS": (1, "answered", "telnet://127.0.0.1:%d" % ports[0]),
            "Bravo Telnet": (2, "answered", "telnet://127.0.0.1:%d" % ports[1]),
            "Charlie Refusing": (3, "refused", "telnet://127.0.0.1:%d" % self.refused),
            "Delta Silent": (4, "no answer", "telnet://127.0.0.1:%d" % ports[2]),
            "Echo Ssh": (5, "answered", "ssh://127.0.0.1:%d" % ports[3]),
        })
        self.assertIn("5 addresses: 3 answered, 1 refused, 1 no answer, 0 no such host, "
                      "0 skipped.", out)
        # Nothing was sent but the refusal of the telnet server's two options; nobody logged in.
        self.assertEqual(self.listeners.received_by(1), b"\xff\xfc\x18\xff\xfe\x01")
        for index in (0, 2, 3):
            self.assertEqual(self.listeners.received_by(index), b"")
        # No progress line without a terminal.
        self.assertNotIn("Called ", out)
        self.assertEqual(self.dir.read("QUILLARD.BBS"), listing_before)

        kept = results(self.dir.path)
        self.assertEqual(sorted(kept), ["ALPHA BANNER BBS", "BRAVO TELNET", "CHARLIE REFUSING",
                                        "DELTA SILENT", "ECHO SSH"])
        today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
        for name, (_, address, first, last, answered, outcome, banner) in kept.items():
            self.assertTrue(first.startswith(today) and last == first, name)
            self.assertEqual(answered, last if outcome == "answered" else "-", name)
        self.assertEqual([kept[n][5:] for n in sorted(kept)], [
            ["answered", "Welcome to the Fake BBS"],
            ["answered", "Telnet Fake BBS"],
            ["refused", ""],
            ["no answer", ""],
            ["answered", "SSH-2.0-FakeSSH_1.0"],
        ])
        self.assertEqual(kept["BRAVO TELNET"][1], "telnet://127.0.0.1:%d" % ports[1])

    def test_kept_across_runs_and_renumbering_and_silent_entries_listed(self):
        self.verify("/A", "/T=0.5")
        # The results as a month and more of nightly runs would have left them.
        long_ago = (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(days=40))
        old = long_ago.strftime("%Y-%m-%dT%H:%M:%SZ")
        path = os.path.join(self.dir.path, RESULTS)
        with open(path, "rb") as f:
            text = f.read().decode("cp437")
        lines = text.split("\r\n")
        for i, line in enumerate(lines):
            fields = line.split("\t")
            if len(fields) == 7:
                fields[2] = old
                if fields[0] in ("DELTA SILENT", "CHARLIE REFUSING"):
                    fields[3] = old
                lines[i] = "\t".join(fields)
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp437"))
        # A new entry ahead of them all: every number moves up by one.
        door_save(self.dir.path, "Aardvark BBS", phone="555 010-0000")
        numbers = {e["name"]: e["number"] for e in decode(self.dir.read("QUILLARD.BBS"))}
        self.assertEqual(numbers["Delta Silent"], 5)

        out = self.verify("/D=30")
        rows = table(out)
        self.assertEqual(rows, {
            "Charlie Refusing": (4, "", "no answer since " + long_ago.date().isoformat()),
            "Delta Silent": (5, "", "no answer since " + long_ago.date().isoformat()),
        })
        self.assertIn("2 entries to look at", out)
        self.assertEqual(table(self.verify("/D=41")), {})

        # A second run keeps the first tries' dates and moves the last ones on.
        self.verify("/A", "/T=0.5")
        kept = results(self.dir.path)
        self.assertEqual(len(kept), 5)
        for name, fields in kept.items():
            self.assertEqual(fields[2], old, name)
            self.assertNotEqual(fields[3], old, name)
        # Those that never answered are silent since their first try; the others answered now.
        self.assertEqual(sorted(table(self.verify("/D=30"))), ["Charlie Refusing", "Delta Silent"])

    def test_without_a_local_addresses_are_skipped_and_not_called(self):
        out = self.verify("/T=1")
        self.assertEqual({name: outcome for name, (_, outcome, _) in table(out).items()},
                         {name: "skipped" for name in ["Alpha Banner BBS", "Bravo Telnet",
                                                       "Charlie Refusing", "Delta Silent",
                                                       "Echo Ssh"]})
        self.assertIn("0 answered, 0 refused, 0 no answer, 0 no such host, 5 skipped.", out)
        self.assertEqual(self.listeners.calls, [0, 0, 0, 0])
        # A skip is no try: nothing is kept for it.
        self.assertEqual(results(self.dir.path), {})

    def test_search_file_selects_and_results_of_gone_entries_are_dropped(self):
        self.verify("/A", "/T=0.5")
        from tool_support import criteria
        self.dir.write("echo.sht", criteria(f1="ECHO"))
        # Alpha is nuked by a node meanwhile: its result goes with the next run.
        entries = [e for e in self.entries if e["name"] != "Alpha Banner BBS"]
        self.dir.write("QUILLARD.BBS", b"".join(encode(n, **e) for n, e in enumerate(entries, 1)))
        out = self.verify(os.path.join(self.dir.path, "echo.sht"), "/A", "/T=0.5")
        self.assertEqual(list(table(out)), ["Echo Ssh"])
        self.assertEqual(sorted(results(self.dir.path)), ["BRAVO TELNET", "CHARLIE REFUSING",
                                                          "DELTA SILENT", "ECHO SSH"])

    def test_web_page_and_json_show_each_address_last_answer(self):
        self.verify("/A", "/T=0.5")
        # Bravo answered long ago and not since; Echo has a line the finder does not give.
        path = os.path.join(self.dir.path, RESULTS)
        with open(path, "rb") as f:
            lines = f.read().decode("cp437").split("\r\n")
        for i, line in enumerate(lines):
            fields = line.split("\t")
            if fields[0] == "BRAVO TELNET":
                fields[4:6] = ["2026-12-01T04:15:00Z", "no answer"]
            if fields[0] == "ECHO SSH":
                fields[0] = "ECHO SSH <b>not</b>"
            lines[i] = "\t".join(fields)
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp437"))
        today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
        shown = {
            "Alpha Banner BBS": "answered " + today,
            "Bravo Telnet": "no answer since 2026-12-01",
            "Charlie Refusing": "no answer since " + today,
            "Delta Silent": "no answer since " + today,
            "Echo Ssh": None,
        }
        for name, data in (("page.html", "HTML"), ("list.json", "JSON")):
            status, _, err = run_kit(self.dir.path, data, name)
            self.assertEqual(status, 0, err)
        cells = """return Array.from(document.querySelectorAll('tbody tr'), function (row) {
            var cell = row.querySelector('td.a');
            return [row.cells[1].textContent, cell.textContent,
                    Array.from(cell.querySelectorAll('a'), function (a) { return a.href; }),
                    cell.querySelectorAll('b').length]; });"""
        with Browser() as browser:
            driver = browser.open(self.dir.file("page.html"))
            rows = {name: (text, links, bold) for name, text, links, bold in
                    driver.execute_script(cells)}
        for entry in self.entries[:5]:
            text, links, bold = rows[entry["name"]]
            url = links[0]
            self.assertEqual(text, url + (" " + shown[entry["name"]] if shown[entry["name"]]
                                          else ""), entry["name"])
            self.assertEqual(bold, 0)
        self.assertEqual(rows["Foxtrot Dialup"], ("", [], 0))

        jq = subprocess.run(["jq", "-c", '[.[] | {name, a: [.addresses[] | [.status, '
                             '.lastAnswered, (.lastTried | type)]]}]',
                             self.dir.file("list.json")], capture_output=True, check=True)
        got = {e["name"]: e["a"] for e in json.loads(jq.stdout)}
        self.assertEqual(got["Foxtrot Dialup"], [])
        for name, status in shown.items():
            [(got_status, answered, tried)] = got[name]
            self.assertEqual(got_status, status, name)
            self.assertEqual(tried, "string" if status else "null", name)
            if status is None or status.startswith("no answer since " + today):
                self.assertIsNone(answered, name)
            else:
                self.assertEqual(answered[:10], status[-10:], name)

    def test_options_out_of_range_are_refused(self):
        # A NaN would pass the range checks and a huge number overflow the cast to an integer.
        for option in ["/T=0", "/T=abc", "/T=601", "/T=nan", "/T=inf", "/C=0", "/C=257", "/C=2.5",
                       "/C=nan", "/C=99999999999", "/D=0", "/D=x", "/D=99999999999.5"]:
            status, out, err = run_kit(self.dir.path, "VERIFY", option)
            self.assertEqual(status, 1, option)
            self.assertIn(option[:3] + " takes", err.decode("cp437"), option)
        self.assertFalse(self.dir.exists(RESULTS))
        self.assertEqual(sum(self.listeners.calls), 0)

    def test_on_a_terminal_the_table_stays_on_the_screen(self):
        term = run_kit_on_terminal(self.dir.path, "VERIFY", "/A", "/T=1")
        self.assertEqual(term.status, 0)
        screen = "\n".join(term.rows())
        self.assertIn("5 addresses: 3 answered, 1 refused, 1 no answer", screen)
        self.assertIn("Delta Silent", screen)
        # The progress line was drawn in place, and cleared once the table came.
        self.assertIn(b"Called 0 of 5 addresses, 0 answered", term.raw)
        self.assertNotIn("Called ", screen)


if __name__ == "__main__":
    unittest.main()
