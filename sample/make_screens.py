#!/usr/bin/env python3
"""Writes the door's sample screen files: the help pages BBSHELP1 to BBSHELP3 as plain text
(.ASC) and with ANSI colours (.ANS), and the RIPscrip menu pictures QUILLAR1.RIP (main menu),
QUILLAR2.RIP (main menu with Nuke), BBSEARCH.RIP (search menu), BBSHELP1.RIP to BBSHELP3.RIP
and the start-up logo BBS_LOGO.RIP. Texts are code page 437, lines end in CR LF."""

import os
import sys

# --- the help pages --------------------------------------------------------------------------

# (key mark, description lines) per command; a page is a title, an introduction and its items.
BROWSER_ITEMS = [
    ("[M]ore", ["the next fifteen BBSes of the listing"]),
    ("[B]ack", ["the page before this one"]),
    ("[R]elist", ["the listing again from its first entry"]),
    ("[A]dd BBS", ["add a BBS to the listing; you are named as its poster",
                   "(an internet BBS puts its telnet:// address in a comment line)"]),
    ("[E]dit BBS", ["change a BBS that you posted (asks for its entry number)"]),
    ("[I]nfo", ["everything about one BBS (asks for its entry number)"]),
    ("[S]earch", ["show only the BBSes whose fields hold your keywords; while",
                  "a search narrows the listing the item blinks as SEARCH"]),
    ("[D]ownload", ["the listing as a text file, packed if you like, sent with",
                    "the transfer protocol of your choice"]),
    ("[H]elp!", ["this page"]),
    ("[Q]uit", ["back to the BBS"]),
]
NUKE_ITEM = ("[N]uke", ["delete a BBS from the listing (asks for its number, then Y)"])

BROWSER_INTRO = [
    "The listing shows fifteen BBSes a page. A blinking * at the end of a line",
    "marks a BBS that you posted. Type a command's letter at \"Enter Choice:\".",
]

SEARCH_ITEMS = [
    ("[1..8]", ["type a keyword for that field; Enter alone switches it off",
                "(a * marks the fields that are searched)"]),
    ("[D]", ["display the BBSes that hold every keyword"]),
    ("[R]", ["reset all eight fields: every BBS is shown again"]),
    ("[E]", ["leave the search mode and reset the fields"]),
    ("[H]", ["this page"]),
]
SEARCH_INTRO = [
    "A search shows only the BBSes in which every field you set contains its",
    "keyword: LOCATION set to YORK finds New York and Yorktown alike. Capitals",
    "and small letters are the same. After each change the screen shows how",
    "many BBSes meet the search.",
]

PAGES = {
    1: ("QUILLARD BBS Listing Door : Help", BROWSER_INTRO, BROWSER_ITEMS),
    2: ("QUILLARD BBS Listing Door : Help", BROWSER_INTRO,
        BROWSER_ITEMS[:7] + [NUKE_ITEM] + BROWSER_ITEMS[7:]),
    3: ("QUILLARD BBS Listing Door : Search Help", SEARCH_INTRO, SEARCH_ITEMS),
}

RULE = "\u2500" * 77  # code page 437 box character 196
# Each page starts on a clear screen, as a form feed gives on a BBS terminal.
CLEAR = "\x0c"


def sgr(fg, bg=0):
    """The ANSI colour of a PC foreground and background."""
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]
    return "\x1b[0;%s3%d;4%dm" % ("1;" if fg > 7 else "", ansi[fg % 8], ansi[bg])


def help_page(page, ansi):
    title, intro, items = PAGES[page]
    lines = []
    if ansi:
        lines.append(CLEAR + sgr(14, 1) + title.center(79) + sgr(7))
        lines.append(sgr(14) + RULE)
    else:
        lines.append(CLEAR + title.center(79).rstrip())
        lines.append(RULE)
    for text in intro:
        lines.append((sgr(11) if ansi else "") + "  " + text)
    lines.append("")
    for mark, description in items:
        for n, text in enumerate(description):
            if n == 0:
                head = mark.ljust(12)
                if ansi:
                    close = mark.index("]") + 1
                    head = (sgr(15, 4) + mark[:close] + sgr(2) + mark[close:].ljust(12 - close))
            else:
                head = " " * 12
            lines.append("  " + head + ((sgr(10) if ansi else "") + text))
    lines.append("")
    if ansi:
        lines[-1] = sgr(7)
    return lines


# --- the RIP pictures ------------------------------------------------------------------------

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def mega(value, width=2):
    """A RIPscrip MegaNum: base 36, `width` digits."""
    text = ""
    for _ in range(width):
        text = DIGITS[value % 36] + text
        value //= 36
    return text


def rip_text(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("!", "\\!")


class Rip:
    """A RIPscrip screen built command by command, one command group per line."""

    def __init__(self):
        # Reset the windows, clear the graphics screen, the default palette.
        self.lines = ["!|*|e"]

    def title(self, text):
        self.lines.append("!|S0101|B0000HZ0U|c0E|Y02000200|@%s04%s" %
                          (mega(max(0, (640 - 16 * len(text)) // 2)), rip_text(text)))

    def button(self, x, y, key, label):
        # A raised box that sends `key` when it is clicked, and its label.
        x1, y1 = x + 180, y + 22
        self.lines.append("!|S0107|B%s%s%s%s|c0F|R%s%s%s%s|c00|Y00000100|@%s%s%s" % (
            mega(x), mega(y), mega(x1), mega(y1), mega(x), mega(y), mega(x1), mega(y1),
            mega(x + 8), mega(y + 4), rip_text(label)))
        self.lines.append("!|1M00%s%s%s%s10000000%s" % (mega(x), mega(y), mega(x1), mega(y1),
                                                         rip_text(key)))

    def text(self, x, y, colour, text):
        self.lines.append("!|c%s|Y00000100|@%s%s%s" % (mega(colour), mega(x), mega(y),
                                                       rip_text(text)))

    def done(self):
        return self.lines + ["!|#|#|#"]


def main_menu(nuke):
    rip = Rip()
    rip.title("QUILLARD BBS Listing Door")
    keys = [("M", "[M] More"), ("B", "[B] Back"), ("R", "[R] Relist"), ("A", "[A] Add BBS"),
            ("E", "[E] Edit BBS"), ("I", "[I] Info on BBS"), ("S", "[S] Search"),
            ("D", "[D] Download"), ("H", "[H] Help!"), ("Q", "[Q] Quit")]
    if nuke:
        keys.insert(7, ("N", "[N] Nuke"))
    for n, (key, label) in enumerate(keys):
        rip.button(20 + 205 * (n % 3), 60 + 34 * (n // 3), key, label)
    rip.text(20, 320, 10, "Click a command or type its letter.")
    return rip.done()


def search_menu():
    rip = Rip()
    rip.title("Search BBS Entries")
    labels = ["BBS NAME", "SYSOP", "LOCATION", "NUMBER", "SOFTWARE", "BAUD RATES", "HOURS",
              "NETWORKS"]
    for n, label in enumerate(labels):
        rip.button(20 + 310 * (n % 2), 60 + 34 * (n // 2), str(n + 1), "[%d] %s" % (n + 1, label))
    for n, (key, label) in enumerate([("D", "[D] Display"), ("R", "[R] Reset ALL"),
                                      ("E", "[E] Exit Search"), ("H", "[H] Help!")]):
        rip.button(20 + 155 * n, 220, key, label)
    return rip.done()


def rip_help(page):
    title, intro, items = PAGES[page]
    rip = Rip()
    rip.title(title)
    y = 40
    for text in intro:
        rip.text(16, y, 11, text)
        y += 12
    y += 8
    for mark, description in items:
        rip.text(16, y, 15, mark)
        for text in description:
            rip.text(130, y, 10, text)
            y += 12
    rip.text(16, 330, 14, "Press the SPACE BAR to return.")
    return rip.done()


def logo():
    rip = Rip()
    rip.title("QUILLARD")
    rip.text(180, 120, 14, "The Foremost BBS Listings Door")
    rip.text(250, 150, 11, "Version 3.30")
    rip.text(200, 320, 15, "Press the SPACE BAR to go on.")
    return rip.done()


def write(directory, name, lines):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for page in (1, 2, 3):
        write(directory, "BBSHELP%d.ASC" % page, help_page(page, ansi=False))
        write(directory, "BBSHELP%d.ANS" % page, help_page(page, ansi=True))
        write(directory, "BBSHELP%d.RIP" % page, rip_help(page))
    write(directory, "QUILLAR1.RIP", main_menu(nuke=False))
    write(directory, "QUILLAR2.RIP", main_menu(nuke=True))
    write(directory, "BBSEARCH.RIP", search_menu())
    write(directory, "BBS_LOGO.RIP", logo())


if __name__ == "__main__":
    main()
