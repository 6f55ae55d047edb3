"""Short runs of the reliability campaigns (fuzz/run-campaigns runs them at length): eight door
nodes editing one data directory while the tool renumbers and imports, processes killed in the
middle of their changes, and a caller typing garbage on every screen."""

import unittest

import reliability


class CampaignTest(unittest.TestCase):
    def test_eight_nodes_save_edit_and_nuke_while_the_tool_renumbers_and_imports(self):
        errors, counts = reliability.nodes_campaign(nodes=8, rounds=3, seed=8)
        self.assertEqual(errors, [])
        # The campaign did what it says: saves, and the tool's runs between them.
        self.assertGreaterEqual(counts["saves"], 8)
        self.assertGreaterEqual(counts["renumbers"] + counts["imports"], 3)

    def test_kills_in_the_middle_of_saves_nukes_renumbers_and_imports(self):
        errors, counts = reliability.crash_campaign(kills=9, size=1500, seed=9)
        self.assertEqual(errors, [])
        self.assertEqual(counts["tool kills"] + counts["door kills"], 9)

    def test_a_caller_typing_garbage_on_every_screen(self):
        errors, counts = reliability.hostile_campaign(total=15000, seed=6)
        self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
