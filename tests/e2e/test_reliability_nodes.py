"""Many nodes, short (fuzz/run-campaigns runs it at length): eight doors, each on its own
pseudo-terminal, add, rename and nuke their own entries on one data directory while the tool
runs RENUMBER and both IMPORTs; afterwards every reported save is listed, in name-key order,
numbered 1 to n, with no key twice, and nothing else is."""

import unittest

import reliability


class NodesTest(unittest.TestCase):
    def test_eight_nodes_save_edit_and_nuke_while_the_tool_renumbers_and_imports(self):
        errors, counts = reliability.nodes_campaign(nodes=8, rounds=3, seed=8)
        self.assertEqual(errors, [])
        # The campaign did what it says: saves, and the tool's runs between them.
        self.assertGreaterEqual(counts["saves"], 8)
        self.assertGreaterEqual(counts["renumbers"] + counts["imports"], 3)


if __name__ == "__main__":
    unittest.main()
