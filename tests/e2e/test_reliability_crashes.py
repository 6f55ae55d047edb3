"""Crashes, short (fuzz/run-campaigns runs hundreds): the tool killed with SIGKILL at random
moments of RENUMBER and IMPORT, and doors in the middle of saves and nukes; the listing is each
time the whole old one or the whole new one, and the next save works."""

import unittest

import reliability


class CrashTest(unittest.TestCase):
    def test_kills_in_the_middle_of_saves_nukes_renumbers_and_imports(self):
        errors, counts = reliability.crash_campaign(kills=9, size=1500, seed=9)
        self.assertEqual(errors, [])
        self.assertEqual(counts["tool kills"] + counts["door kills"], 9)


if __name__ == "__main__":
    unittest.main()
