"""QUILLKIT's HTML page and JSON file: the page in a real browser (headless chromium), its rows
and cells, the filter box, hostile texts, the cards of a narrow window and the page with scripts
off; the JSON read back by Python and by jq; the selection of a search file against LISTING's;
and the file replaced whole or not at all."""

import base64
import datetime
import json
import os
import resource
import subprocess
import unittest

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from browser import Browser
from harness import ScratchDir, program, run_plain
from tool_support import FIELDS, criteria, encode, run_kit, run_kit_on_terminal

HOSTILE_SCRIPT = b"<script>alert(1)</script>"
HOSTILE_IMG = b'"><img src=x onerror=window.pwned=1>'
# Only the checked host of the first becomes a link; the rest of these never do.
HOSTILE_LINK = b'telnet://evil.test"onclick="window.pwned=2'
HOSTILE_HOSTS = b"javascript://x.test/ telnet://a<b>.test http://u@evil.test"
# Entries in name order. Texts are code page 437 bytes: \x82 is e acute, \x87 c cedilla.
ENTRIES = [
    dict(name=b"Big Apple BBS", sysop=b"Ann Lee", location=b"New York, NY", phone=b"555 010-1000",
         software=b"Wildcat!", baud=b"300-14400", hours=b"24 hours", networks=b"FidoNet",
         comment1=b"Files & more", comment2=b"telnet://BBS.BigApple.test:2323, ssh://bbs.bigapple.test",
         comment3=b"Since 1989", poster=b"POSTER ONE"),
    dict(name=b"Caf\x82 Montr\x82al", sysop=b"Fran\x87ois Roy", location=b"Montr\x82al, QC",
         phone=b"555 010-2000", software=b"Maximus", networks=b"RelayNet",
         comment1=b"Le caf\x82 du sysop", poster=b"POSTER TWO"),
    dict(name=b"Dragon's \"Keep\"", location=b"Albany, NY", phone=b"555 010-3000",
         comment2=b"Back\\slash and 'quotes'", poster=b"POSTER THREE"),
    dict(name=b"Empire Node", sysop=b"Bo Chan", location=b"New York, NY", phone=b"555 010-4000",
         poster=b"POSTER FOUR"),
    dict(name=HOSTILE_SCRIPT, sysop=b"Eve &amp; Mallory", location=b"Nowhere, ZZ",
         phone=b"555\x07 010\x1b500", networks=HOSTILE_IMG,
         comment1=b"bell\x07 escape\x1b[31m nul\x00 del\x7f end", comment2=HOSTILE_LINK,
         comment3=HOSTILE_HOSTS, poster=b"POSTER FIVE"),
    dict(name=b"Queens Gate", location=b"Queens, New York", phone=b"gate.test:23",
         poster=b"POSTER SIX"),
]
LISTING = b"".join(encode(n, **e) for n, e in enumerate(ENTRIES, 1))
NEW_YORK = ["Big Apple BBS", "Empire Node", "Queens Gate"]
# The internet addresses of each entry: scheme, host, port, link.
ADDRESSES = [
    [("telnet", "bbs.bigapple.test", 2323, "telnet://bbs.bigapple.test:2323"),
     ("ssh", "bbs.bigapple.test", 22, "ssh://bbs.bigapple.test:22")],
    [], [], [],
    [("telnet", "evil.test", 23, "telnet://evil.test:23")],
    [("telnet", "gate.test", 23, "telnet://gate.test:23")],
]

JSON_KEYS = ["number", "name", "phone", "location", "sysop", "software", "baud", "hours",
             "networks", "comments", "poster", "addresses"]


def text(entry, field):
    return entry.get(field, b"").decode("cp437")


def visible(value):
    """A text as the page shows it: control bytes left out."""
    return "".join(c for c in value if ord(c) >= 32 and ord(c) != 127)


def expected_cells(number, entry, addresses):
    cells = [str(number)] + [visible(text(entry, f)) for f in ("name", "phone")]
    cells.append("\n".join(url for _, _, _, url in addresses))
    cells += [visible(text(entry, f)) for f in
              ("location", "sysop", "software", "baud", "hours", "networks")]
    lines = [visible(text(entry, f)) for f in ("comment1", "comment2", "comment3")]
    cells.append("\n".join(line for line in lines if line.strip()))
    return cells


def expected_json(number, entry, addresses):
    return {"number": number, "name": text(entry, "name"), "phone": text(entry, "phone"),
            "location": text(entry, "location"), "sysop": text(entry, "sysop"),
            "software": text(entry, "software"), "baud": text(entry, "baud"),
            "hours": text(entry, "hours"), "networks": text(entry, "networks"),
            "comments": [text(entry, f) for f in ("comment1", "comment2", "comment3")],
            "poster": text(entry, "poster"),
            "addresses": [dict(scheme=s, host=h, port=p, url=u) for s, h, p, u in addresses]}


ROW_CELLS = """return Array.from(document.querySelectorAll('tbody tr'), function (row) {
    return Array.from(row.cells, function (cell) { return cell.textContent; }); });"""
SHOWN_NAMES = """return Array.from(document.querySelectorAll('tbody tr'))
    .filter(function (row) { return row.offsetParent !== null; })
    .map(function (row) { return row.cells[1].textContent; });"""


class WebListingTest(unittest.TestCase):
    def setUp(self):
        self.dir = ScratchDir()
        self.dir.write("QUILLARD.BBS", LISTING)

    def tearDown(self):
        self.dir.cleanup()

    def make(self, command, name, *more, on_terminal=False):
        if on_terminal:
            term = run_kit_on_terminal(self.dir.path, command, name, *more)
            self.assertEqual(term.status, 0, "\n".join(term.rows()))
            return "\n".join(term.rows())
        status, out, err = run_kit(self.dir.path, command, name, *more)
        self.assertEqual(status, 0, err)
        return out.decode("cp437")

    def page(self, *more):
        self.make("HTML", "page.html", *more)
        return self.dir.file("page.html")

    # --- the page in the browser -------------------------------------------------------------

    def test_rows_cells_heading_and_no_outside_resource(self):
        page = self.page()
        today = datetime.date.today()
        dates = {str(today), str(today - datetime.timedelta(days=1))}
        with Browser() as browser:
            driver = browser.open(page)
            self.assertEqual(driver.execute_script(ROW_CELLS),
                             [expected_cells(n, e, a)
                              for n, (e, a) in enumerate(zip(ENTRIES, ADDRESSES), 1)])
            self.assertEqual(driver.execute_script(
                "return Array.from(document.querySelectorAll('thead th'), "
                "function (th) { return th.textContent; });"),
                ["No.", "BBS name", "Phone number", "Internet", "Location", "Sysop", "Software",
                 "Baud rate", "Hours", "Networks", "Comments"])
            # Each cell stands under its header cell.
            self.assertEqual(driver.execute_script(
                "var lefts = function (row) { return Array.from(row.cells, function (c) {"
                "  return Math.round(c.getBoundingClientRect().left); }); };"
                "var head = JSON.stringify(lefts(document.querySelector('thead tr')));"
                "return Array.from(document.querySelectorAll('tbody tr')).every("
                "  function (row) { return JSON.stringify(lefts(row)) === head; });"), True)
            self.assertEqual(driver.execute_script("return document.documentElement.lang"), "en")
            self.assertEqual(driver.execute_script("return document.characterSet"), "UTF-8")
            self.assertTrue(driver.find_element(By.TAG_NAME, "caption").text)
            self.assertIn("BBS Listing", driver.title)
            heading = driver.find_element(By.TAG_NAME, "h1").text
            self.assertIn("6 entries", heading)
            self.assertTrue(any(d in heading for d in dates), heading)
            # The whole page is in the file: nothing names another resource, and the only
            # references are the links of the internet addresses.
            self.assertEqual(driver.execute_script(
                "return document.querySelectorAll('[src],link,img,iframe,object,embed')"
                ".length"), 0)
            self.assertEqual(driver.execute_script(
                "return Array.from(document.querySelectorAll('[href]'),"
                " function (e) { return e.tagName; })"), ["A"] * 4)
            self.assertEqual(driver.execute_script(
                "return performance.getEntriesByType('resource').length"), 0)
            # The colours of QUILLARD.CLR's absence: the door's defaults, white on blue numbers.
            self.assertEqual(driver.execute_script(
                "var s = getComputedStyle(document.querySelector('td.n'));"
                "return [s.color, s.backgroundColor];"),
                ["rgb(255, 255, 255)", "rgb(0, 0, 170)"])
        source = self.dir.read("page.html")
        for entry in ENTRIES:
            self.assertNotIn(entry["poster"], source)

    def test_bbs_name_heads_the_title_and_heading(self):
        cases = [([], "BBS Listing"),
                 (["/B=North Star BBS"], "North Star BBS: BBS Listing"),
                 # Typed in UTF-8; markup in it stays text.
                 (["-b=Caf\u00e9 <b>Nord</b>"], "Caf\u00e9 <b>Nord</b>: BBS Listing"),
                 (["/B="], "BBS Listing")]
        with Browser() as browser:
            for more, heading in cases:
                with self.subTest(more=more):
                    driver = browser.open(self.page(*more))
                    self.assertEqual(driver.title, heading + " (6 entries)")
                    h1 = driver.find_element(By.TAG_NAME, "h1")
                    self.assertTrue(h1.text.startswith(heading + " 6 entries, made "), h1.text)
                    self.assertEqual(
                        driver.execute_script("return document.querySelectorAll('h1 b').length"), 0)
                    # Every entry still: no search file was taken from the option.
                    self.assertEqual(len(driver.execute_script(ROW_CELLS)), 6)

    def test_colours_of_the_colour_file(self):
        # number 14 (yellow on black), name 31 (white on blue), phone 79 (white on red),
        # location 200 (blinking: shown as 72, dark grey on red), title 2 (green on black).
        self.dir.write("QUILLARD.CLR", bytes([14, 31, 79, 200, 7, 79, 31, 94, 2]))
        page = self.page()
        with Browser() as browser:
            driver = browser.open(page)
            got = driver.execute_script("""return ['td.n', 'td.b', 'td.p', 'td.l', 'th'].map(
                function (sel) { var s = getComputedStyle(document.querySelector(sel));
                                 return [s.color, s.backgroundColor]; });""")
        self.assertEqual(got, [
            ["rgb(255, 255, 85)", "rgb(0, 0, 0)"],
            ["rgb(255, 255, 255)", "rgb(0, 0, 170)"],
            ["rgb(255, 255, 255)", "rgb(170, 0, 0)"],
            ["rgb(85, 85, 85)", "rgb(170, 0, 0)"],
            ["rgb(0, 170, 0)", "rgb(0, 0, 0)"],
        ])

    def test_filter_narrows_the_rows_and_counts_them(self):
        page = self.page()
        cases = [
            ("york", NEW_YORK),
            ("caf\u00e9", ["Caf\u00e9 Montr\u00e9al"]),
            # Neither case nor accents count.
            ("MONTREAL", ["Caf\u00e9 Montr\u00e9al"]),
            ("\u00c7ois", ["Caf\u00e9 Montr\u00e9al"]),
            ("&amp;", [HOSTILE_SCRIPT.decode()]),
            ("no such board", []),
            ("", [visible(text(e, "name")) for e in ENTRIES]),
        ]
        with Browser() as browser:
            driver = browser.open(page)
            box = driver.find_element(By.ID, "filter")
            count = driver.find_element(By.ID, "count")
            self.assertEqual(count.text, "6 of 6 entries")
            for typed, names in cases:
                with self.subTest(typed=typed):
                    box.send_keys(Keys.CONTROL, "a")
                    box.send_keys(Keys.BACKSPACE)
                    if typed:
                        box.send_keys(typed)
                    self.assertEqual(driver.execute_script(SHOWN_NAMES), names)
                    self.assertEqual(count.text, "%d of 6 entries" % len(names))

    def test_filter_of_a_full_listing_ends_on_the_last_text_typed(self):
        # 32,767 entries: a pass over them spans several slices, so a keystroke arriving during
        # one ends it; the rows go in groups, the last one short, one group without a match.
        towns = ["York, PA", "New York, NY", "Yonkers, NY", "Albany, NY", "Troy, NY"]
        def town(n):
            return "Utica, NY" if 201 <= n <= 300 else towns[n % 5]
        count = 32767
        self.dir.write("QUILLARD.BBS", b"".join(
            encode(n, name="Board %05d" % n, location=town(n)) for n in range(1, count + 1)))
        page = self.page()
        shown_numbers = """return Array.from(document.querySelectorAll('tbody tr'))
            .filter(function (row) { return row.checkVisibility(); })
            .map(function (row) { return +row.cells[0].textContent; });"""
        with Browser() as browser:
            driver = browser.open(page)
            box = driver.find_element(By.ID, "filter")
            counted = driver.find_element(By.ID, "count")
            for keys, typed in ((["yo"], "yo"), (["nk"], "yonk"), ([Keys.BACKSPACE] * 2, "yo"),
                                ([Keys.CONTROL + "a", Keys.BACKSPACE], "")):
                with self.subTest(typed=typed):
                    box.send_keys(*keys)
                    numbers = [n for n in range(1, count + 1) if typed in town(n).lower()]
                    WebDriverWait(driver, 60).until(
                        lambda _: counted.text == "%d of %d entries" % (len(numbers), count))
                    self.assertEqual(driver.execute_script(shown_numbers), numbers)

    def test_hostile_texts_are_shown_as_text(self):
        page = self.page()
        with Browser() as browser:
            driver = browser.open(page)
            with self.assertRaises(NoAlertPresentException):
                driver.switch_to.alert.text
            self.assertIsNone(driver.execute_script("return window.pwned"))
            # The page's own elements only: one script, no image, eleven cells a row and the
            # four address links.
            self.assertEqual(driver.execute_script(
                "return [document.scripts.length, document.images.length,"
                " document.querySelectorAll('tbody *').length]"), [1, 0, 6 * 12 + 4])
            row = driver.execute_script(ROW_CELLS)[4]
            self.assertEqual(row[1], HOSTILE_SCRIPT.decode())
            self.assertEqual(row[5], "Eve &amp; Mallory")
            self.assertEqual(row[9], HOSTILE_IMG.decode())
            self.assertEqual(row[2], "555 010500")
            self.assertEqual(row[10], "bell escape[31m nul del end\n" + HOSTILE_LINK.decode() +
                             "\n" + HOSTILE_HOSTS.decode())
            # Of the hostile texts, only the checked host became a link, and clicking it runs
            # nothing.
            links = driver.execute_script(
                "return Array.from(document.querySelectorAll('tbody tr:nth-child(5) a'),"
                " function (a) { return [a.getAttribute('href'), a.attributes.length,"
                " a.parentNode.className]; })")
            self.assertEqual(links, [["telnet://evil.test:23", 1, "a"]])
            self.assertIsNone(driver.execute_script("return window.pwned"))
        source = self.dir.read("page.html")
        self.assertFalse(any(b < 32 and b not in b"\n" or b == 127 for b in source))

    def test_wide_window_table_and_narrow_window_cards(self):
        page = self.page()
        shape = """var row = document.querySelector('tbody tr'), cell = row.cells[2];
            return [getComputedStyle(row).display, getComputedStyle(cell).display,
                    getComputedStyle(cell, '::before').content,
                    document.querySelector('thead').getBoundingClientRect().height,
                    row.getBoundingClientRect().width <= window.innerWidth];"""
        with Browser(1280, 250) as browser:
            driver = browser.open(page)
            self.assertEqual(driver.execute_script(shape)[:3], ["grid", "block", "none"])
            # Scrolled down, the header cells stay on top of the rows.
            self.assertTrue(driver.execute_script(
                "window.scrollTo(0, 300);"
                "var th = document.querySelector('thead th:nth-child(2)'),"
                "    r = th.getBoundingClientRect();"
                "return r.top === 0 && document.elementFromPoint(r.left + 3, r.top + 3) === th;"))
        with Browser(400, 800) as browser:
            driver = browser.open(page)
            self.assertEqual(driver.execute_script(shape),
                             ["block", "block", '"Phone number"', 1, True])
            # The filter hides cards as it hides rows.
            driver.find_element(By.ID, "filter").send_keys("york")
            self.assertEqual(driver.execute_script(SHOWN_NAMES), NEW_YORK)

    def test_addresses_are_links_in_the_table_and_the_cards(self):
        page = self.page()
        links = """return Array.from(document.querySelectorAll('tbody tr'), function (row) {
            return Array.from(row.querySelectorAll('a'), function (a) {
                return [a.getAttribute('href'), a.href, a.textContent, a.checkVisibility()]; }); });"""
        expected = [[[url, url, url, True] for _, _, _, url in row] for row in ADDRESSES]
        for width, height in ((1280, 900), (400, 800)):
            with self.subTest(width=width), Browser(width, height) as browser:
                driver = browser.open(page)
                self.assertEqual(driver.execute_script(links), expected)
                # The cell of the links is the fourth, under its heading or, on a phone's
                # card, named by its label.
                self.assertEqual(driver.execute_script(
                    "return document.querySelector('tbody tr a').parentNode.cellIndex"), 3)
                label = driver.execute_script(
                    "return getComputedStyle(document.querySelector('td.a'), '::before').content")
                self.assertEqual(label, '"Internet"' if width < 700 else "none")

    def test_scripts_off_shows_the_whole_table(self):
        page = self.page()
        with Browser(scripts=False) as browser:
            driver = browser.open(page)
            rows = driver.find_elements(By.CSS_SELECTOR, "tbody tr")
            self.assertEqual([r.find_elements(By.TAG_NAME, "td")[1].text for r in rows],
                             [visible(text(e, "name")).strip() for e in ENTRIES])
            self.assertTrue(all(r.is_displayed() for r in rows))
            # A filter box that could do nothing is not shown.
            self.assertFalse(driver.find_element(By.ID, "filterbar").is_displayed())

    # --- JSON --------------------------------------------------------------------------------

    def test_json_reads_back_as_the_listing(self):
        # Every byte value once, spread over the fields of one more entry.
        every_byte = bytes(range(256))
        fields, at = {}, 0
        for field, capacity in FIELDS:
            fields[field] = every_byte[at:at + capacity]
            at += capacity
        entries = ENTRIES + [fields]
        self.dir.write("QUILLARD.BBS", b"".join(encode(n, **e) for n, e in enumerate(entries, 1)))
        self.make("JSON", "list.json")
        raw = self.dir.read("list.json")
        raw.decode("utf-8")  # strictly UTF-8
        expected = [expected_json(n, e, a)
                    for n, (e, a) in enumerate(zip(entries, ADDRESSES + [[]]), 1)]
        # Python's parser is strict: a raw control character in a string is an error.
        got = json.loads(raw)
        self.assertEqual(got, expected)
        self.assertEqual([list(o) for o in got], [JSON_KEYS] * len(entries))
        # jq hands every value back base64-encoded, so that no byte is lost on the way.
        fields = ".number, .name, .phone, .location, .sysop, .software, .baud, .hours, " \
                 ".networks, .comments[], .poster"
        jq = subprocess.run(["jq", "-r", ".[] | [%s | tostring | @base64] | join(\" \")" % fields,
                             self.dir.file("list.json")], capture_output=True, check=True)
        back = [[base64.b64decode(v).decode("utf-8") for v in line.split(" ")]
                for line in jq.stdout.decode().splitlines()]
        self.assertEqual(back, [[str(o["number"]), o["name"], o["phone"], o["location"],
                                 o["sysop"], o["software"], o["baud"], o["hours"], o["networks"]]
                                + o["comments"] + [o["poster"]] for o in expected])
        jq = subprocess.run(["jq", "-r", '.[] | .addresses[] | "\\(.scheme) \\(.host) \\(.port) \\(.url)"',
                             self.dir.file("list.json")], capture_output=True, check=True)
        self.assertEqual(jq.stdout.decode().splitlines(),
                         ["%s %s %d %s" % a for row in ADDRESSES for a in row])

    def test_trailing_blanks_of_a_template_import_are_left_out(self):
        # A template reads its columns whole: the stored texts end in blanks.
        self.dir.write("QUILLARD.BBS", encode(1, name=b"North Star BBS".ljust(30),
                                              location=b"  Fargo, ND  ", comment1=b"Hi" + b" " * 58))
        self.make("JSON", "list.json")
        got = json.loads(self.dir.read("list.json"))[0]
        self.assertEqual((got["name"], got["location"], got["comments"]),
                         ("North Star BBS", "  Fargo, ND", ["Hi", "", ""]))
        page = self.dir.read(self.page())
        self.assertIn(b">North Star BBS</td>", page)
        self.assertIn(b">  Fargo, ND</td>", page)

    # --- selection, replacement, failures ---------------------------------------------------

    def listing_names(self, *more):
        self.make("LISTING", "list.txt", *more)
        lines = self.dir.read("list.txt").decode("cp437").split("\r\n")
        return [line[12:42].rstrip() for line in lines if line.startswith("BBS Name  : ")]

    def test_search_file_selects_what_listing_selects(self):
        cases = [
            ("york.sht", criteria(f3="YORK"), 3),
            ("sysop.sht", criteria(f1="E", f2="BO"), 1),
            ("none.sht", criteria(f1="NO SUCH"), 0),
        ]
        for name, record, count in cases:
            for more in ([name], []):
                with self.subTest(search=name, default_name=not more):
                    # No third parameter: sniggle.sht, as LISTING reads it.
                    self.dir.write(more[0] if more else "sniggle.sht", record)
                    names = self.listing_names(*more)
                    self.assertEqual(len(names), count)
                    self.make("JSON", "sel.json", *more)
                    self.assertEqual([o["name"] for o in json.loads(self.dir.read("sel.json"))],
                                     names)
                    self.make("HTML", "sel.html", *more)
                    html = self.dir.read("sel.html").decode()
                    self.assertIn("%d entr" % count, html)
                    self.assertEqual(html.count("<tr><td"), count)
                    for shown in names:
                        self.assertIn("<td class=\"b\">%s</td>" % shown, html)

    def test_written_the_same_without_and_with_a_terminal(self):
        plain = self.make("JSON", "a.json")
        self.assertIn("** The JSON File a.json has been created with 6 entries!", plain)
        self.make("JSON", "b.json", on_terminal=True)
        self.assertEqual(self.dir.read("a.json"), self.dir.read("b.json"))
        plain = self.make("HTML", "a.html")
        self.assertIn("** The Web Page a.html has been created with 6 entries!", plain)
        self.make("HTML", "b.html", on_terminal=True)
        self.assertEqual(self.dir.read("a.html"), self.dir.read("b.html"))

    def test_replaced_whole_or_not_at_all(self):
        for command, name in (("HTML", "Page.HTML"), ("JSON", "List.Json")):
            with self.subTest(command=command):
                self.dir.write(name, b"the old file")
                # Another case of the name rewrites the file that is there, as DOS would.
                self.make(command, name.lower())
                self.assertFalse(self.dir.exists(name.lower()))
                whole = self.dir.read(name)
                self.assertNotEqual(whole, b"the old file")
                # A write that fails half-way (the file size limit) leaves the old file and
                # no temporary one.
                big = b"".join(encode(n, name=b"Board %05d" % n, comment1=b"x" * 60)
                               for n in range(1, 2001))
                self.dir.write("QUILLARD.BBS", big)
                limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))
                done = subprocess.run([program("quillkit"), command, name],
                                      env={"QUILLARD": self.dir.path}, cwd=self.dir.path,
                                      preexec_fn=limit, capture_output=True)
                self.assertEqual(done.returncode, 101, done.stderr)
                self.assertIn(b"Runtime error 101", done.stderr)
                self.assertEqual(self.dir.read(name), whole)
                self.assertEqual([f for f in os.listdir(self.dir.path) if f.endswith(".tmp")], [])
                self.dir.write("QUILLARD.BBS", LISTING)

    def test_missing_listing_or_name_makes_nothing(self):
        os.unlink(self.dir.file("QUILLARD.BBS"))
        for command in ("HTML", "JSON"):
            with self.subTest(command=command):
                status, out, err = run_kit(self.dir.path, command, "out.file")
                self.assertEqual(status, 2, err)
                self.assertIn(("QUILLARD.BBS not found in directory : %s/!!" % self.dir.path)
                              .encode(), out)
                status, out, err = run_kit(self.dir.path, command)
                self.assertEqual(status, 1, err)
                self.assertIn(b"No file name given", out)
                self.assertIn(b"No file name given", err)
                self.assertEqual(sorted(os.listdir(self.dir.path)), [])
        self.dir.write("QUILLARD.BBS", LISTING)
        status, out, err = run_kit(self.dir.path, "HTML", "/no/such/dir/page.html")
        self.assertEqual(status, 3, err)
        self.assertIn(b"Runtime error 3 ", err)


if __name__ == "__main__":
    unittest.main()
