"""The bundled sample listing is what its readable source says."""

import os
import subprocess
import sys
import tempfile
import unittest

from harness import SOURCE_DIR


class SampleListingTest(unittest.TestCase):
    def test_committed_listing_matches_its_source(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = os.path.join(tmp, "QUILLARD.BBS")
            subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "sample", "make_listing.py"), target],
                           check=True)
            with open(target, "rb") as fresh, open(os.path.join(SOURCE_DIR, "sample", "QUILLARD.BBS"), "rb") as kept:
                self.assertEqual(fresh.read(), kept.read(),
                                 "sample/QUILLARD.BBS is stale: run sample/make_listing.py")


if __name__ == "__main__":
    unittest.main()
