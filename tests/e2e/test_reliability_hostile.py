"""A hostile caller, short (fuzz/run-campaigns sends tens of thousands of bytes): random keys,
escape sequences, NUL and 8-bit bytes on every screen the door reaches; no crash, no hang, the
door still answers and ends normally, and the listing stays valid."""

import unittest

import reliability


class HostileTest(unittest.TestCase):
    def test_a_caller_typing_garbage_on_every_screen(self):
        errors, counts = reliability.hostile_campaign(total=15000, seed=6)
        self.assertEqual(errors, [])
        self.assertGreater(counts["bytes"], 15000 - 1)


if __name__ == "__main__":
    unittest.main()
