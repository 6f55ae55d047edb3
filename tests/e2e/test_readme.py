"""The README's dependency table against debian-packages.txt, which run-tests and CI install."""

import os
import re
import unittest

from harness import SOURCE_DIR


def listed_packages():
    with open(os.path.join(SOURCE_DIR, "debian-packages.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def dependency_table():
    """{package: what for} from the README's table under "## Dependencies"."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        section = f.read().split("\n## Dependencies\n", 1)[1].split("\n## ", 1)[0]
    table = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 2 and cells[0].startswith("`"):
            for name in re.findall(r"`([^`]+)`", cells[0]):
                table[name] = cells[1]
    return table


class DependencyTableTest(unittest.TestCase):
    def test_every_listed_package_is_in_the_table_with_what_it_is_for(self):
        table = dependency_table()
        missing = [name for name in listed_packages() if not table.get(name)]
        self.assertEqual(missing, [], "packages of debian-packages.txt the README does not name")

    def test_the_table_names_no_package_that_is_not_installed(self):
        self.assertEqual(sorted(set(dependency_table()) - set(listed_packages())), [])


if __name__ == "__main__":
    unittest.main()
