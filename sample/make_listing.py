#!/usr/bin/env python3
"""Writes the sample QUILLARD.BBS from bbses.txt: entries in the door's name-key order, numbered
from 1, phone numbers without blanks, texts in code page 437."""

import os
import struct
import sys

FIELDS = [("name", 30), ("sysop", 30), ("location", 30), ("phone", 13), ("software", 20),
          ("baud", 20), ("hours", 20), ("networks", 60)]

# The door's upper-casing of code page 437 (a-z and the small accented letters).
UPPER = {129: 154, 130: 144, 132: 142, 134: 143, 135: 128, 145: 146, 148: 153, 164: 165, 152: 89}
for c in (131, 133, 160):
    UPPER[c] = 65
for c in (136, 137, 138):
    UPPER[c] = 69
for c in (139, 140, 141, 161):
    UPPER[c] = 73
for c in (147, 149, 162):
    UPPER[c] = 79
for c in (150, 151, 163):
    UPPER[c] = 85


def name_key(name):
    up = bytes(c - 32 if 97 <= c <= 122 else UPPER.get(c, c) for c in name)
    return up[:30].ljust(30, b" ")


def text(value, capacity):
    value = value[:capacity]
    return bytes([len(value)]) + value + b"\0" * (capacity - len(value))


def read_entries(path):
    entries, entry = [], {}
    with open(path, encoding="utf-8") as source:
        for line in source.read().splitlines() + [""]:
            if line.startswith("#"):
                continue
            if not line.strip():
                if entry:
                    entries.append(entry)
                entry = {}
                continue
            key, _, value = line.partition(":")
            value = value.strip().encode("cp437")
            if key == "comment":
                entry.setdefault("comments", []).append(value)
            else:
                entry[key] = value
    return entries


def encode(number, entry):
    record = struct.pack("<h", number)
    for field, capacity in FIELDS:
        value = entry.get(field, b"")
        if field == "phone":
            value = value.replace(b" ", b"")
        record += text(value, capacity)
    comments = entry.get("comments", []) + [b"", b"", b""]
    for comment in comments[:3]:
        record += text(comment, 60)
    record += text(entry.get("poster", b""), 35)
    assert len(record) == 452
    return record


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "QUILLARD.BBS")
    entries = sorted(read_entries(os.path.join(here, "bbses.txt")), key=lambda e: name_key(e["name"]))
    keys = [name_key(e["name"]) for e in entries]
    assert len(set(keys)) == len(keys), "two sample entries share a name key"
    with open(target, "wb") as out:
        for number, entry in enumerate(entries, 1):
            out.write(encode(number, entry))


if __name__ == "__main__":
    main()
