"""The listing's 452-byte record, once for every end-to-end test: its fields, and records made
and read back as the programs store them.

A text is bytes, taken as they are, or a str in a codec: "cp437" (the default) spells the
characters a caller sees ("\u00e9" is byte 130), "latin-1" spells the stored bytes one for one
("\\x82" is byte 130), for tests that name bytes."""

import struct

ENTRY_SIZE = 452
# Each text field and its capacity, in the order they are stored after the 2-byte number.
TEXT_FIELDS = [("name", 30), ("sysop", 30), ("location", 30), ("phone", 13), ("software", 20),
               ("baud", 20), ("hours", 20), ("networks", 60), ("comment1", 60), ("comment2", 60),
               ("comment3", 60), ("poster", 35)]


def _offsets():
    offsets, at = {}, 2
    for field, capacity in TEXT_FIELDS:
        offsets[field] = at
        at += capacity + 1
    assert at == ENTRY_SIZE
    return offsets


# Where each field's length byte stands in the record.
OFFSETS = _offsets()


def encode(number=0, comments=(), codec="cp437", **fields):
    """One record; a text past its capacity is cut. The comments come as comment1 to comment3 or
    as the list `comments`."""
    for k, comment in enumerate(comments[:3], 1):
        fields.setdefault("comment%d" % k, comment)
    unknown = set(fields) - set(OFFSETS)
    assert not unknown, unknown
    record = struct.pack("<h", number)
    for field, capacity in TEXT_FIELDS:
        value = fields.get(field, b"")
        if isinstance(value, str):
            value = value.encode(codec)
        value = value[:capacity]
        record += bytes([len(value)]) + value + b"\0" * (capacity - len(value))
    return record


def decode(data, codec="cp437"):
    """The whole records of listing-format bytes as dicts: "number" and every text field. A length
    byte past its field is read clamped to the field, as the programs read it."""
    entries = []
    for at in range(0, len(data) - len(data) % ENTRY_SIZE, ENTRY_SIZE):
        record = data[at:at + ENTRY_SIZE]
        entry = {"number": struct.unpack("<h", record[:2])[0]}
        for field, capacity in TEXT_FIELDS:
            offset = OFFSETS[field]
            length = min(record[offset], capacity)
            entry[field] = record[offset + 1:offset + 1 + length].decode(codec)
        entries.append(entry)
    return entries
