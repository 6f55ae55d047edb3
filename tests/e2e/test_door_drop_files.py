"""The door under the drop files of today's hosts: the node's DORINFO<x>.DEF found without
DOORKIT_DROPFILE, DOOR32.SYS and DOOR.SYS with the node they name standing in for /N, RIP from
DOOR32.SYS, the sysop and BBS names from the settings, and a drop file the door cannot use."""

import os
import re
import unittest

from harness import Door, dorinfo, sample_records

STAMP = r" ! \d\d-\d\d-\d\d  \d\d:\d\d:\d\d   "


def door32(comm=0, handle=0, name="Alice Archer", security=100, minutes=60, emulation=1, node=1,
           software="Mystic BBS v1.12"):
    lines = [str(comm), str(handle), "38400", software, "7", name, "Ally", str(security),
             str(minutes), str(emulation), str(node)]
    return ("\r\n".join(lines) + "\r\n").encode("cp437")


def door_sys(port="COM0:", node=1, name="Alice Archer", security=100, minutes=60, graphics="GR",
             sysop=None, alias=None):
    """DOOR.SYS: the first 20 lines, or all 52 when a sysop's name or an alias is given."""
    lines = ["0"] * (52 if sysop or alias else 20)
    lines[0], lines[1], lines[3], lines[9], lines[10] = port, "38400", str(node), name, "Hometown"
    lines[14], lines[18], lines[19] = str(security), str(minutes), graphics
    if sysop:
        lines[34] = sysop
    if alias:
        lines[35] = alias
    return ("\n".join(lines) + "\n").encode("cp437")


class DropFileTestCase(unittest.TestCase):
    def start(self, args=("/S=0",), **kwargs):
        door = Door(list(args), **kwargs)
        self.addCleanup(door.close)
        return door

    def semaphore_end(self, door, node):
        """Ends the door at its prompt with the node's exit semaphore; the .ERR log it wrote."""
        door.wait_for("Enter Choice:")
        door.dir.write("RAXIT." + node, b"")
        self.assertEqual(door.wait_exit(), 8)
        self.assertEqual(door.logs(), ["QUILL%s.ERR" % node])
        return door.log("QUILL%s.ERR" % node)


class NodeTest(DropFileTestCase):
    def test_the_nodes_dorinfo_is_found_without_the_setting(self):
        door = self.start(["/S=0", "/N=2"], listing=sample_records(3), drop=None,
                          files={"DORINFO2.DEF": dorinfo(caller=("Bob", "Castle"))})
        door.wait_for("Enter Choice:")
        self.assertIn("Bob Castle", door.row(24))
        door.send("q")
        door.wait_for("Returning to QUILL POINT BBS")
        self.assertEqual(door.wait_exit(), 0)

    def test_node_letters_and_dorinfo1_first(self):
        cases = [
            # (files, parameters, caller read)
            ({"dorinfo0.def": ("Ten", "Node")}, ["/N=10"], "Ten Node"),
            ({"DORINFOA.DEF": ("Eleven", "Node")}, ["/N=11"], "Eleven Node"),
            ({"DORINFO1.DEF": ("One", "Node"), "DORINFO3.DEF": ("Three", "Node")}, ["/N=3"],
             "One Node"),
        ]
        for files, args, caller in cases:
            with self.subTest(args=args):
                door = self.start(["/S=0"] + args, listing=sample_records(3), drop=None,
                                  files={n: dorinfo(caller=c) for n, c in files.items()})
                door.wait_for("Enter Choice:")
                self.assertIn(caller, door.row(24))
                door.close()

    def test_without_n_the_drop_files_node_names_the_logs(self):
        cases = [
            ({"DOOR.SYS": door_sys(node=3)}, "003"),
            ({"door32.sys": door32(node=12)}, "012"),
            ({"DORINFO1.DEF": dorinfo()}, "001"),
        ]
        for files, node in cases:
            with self.subTest(files=list(files)):
                door = self.start(listing=sample_records(3), drop=None, files=files)
                text = self.semaphore_end(door, node)
                self.assertIn("On Node " + node, text)
                door.close()
        # /N wins over the drop file's node.
        door = self.start(["/S=0", "/N=7"], listing=sample_records(3), drop=None,
                          files={"DOOR32.SYS": door32(node=12)})
        self.semaphore_end(door, "007")


class CallDataTest(DropFileTestCase):
    def test_rip_from_door32_unless_the_command_line_says_otherwise(self):
        with open(os.path.join(os.path.dirname(__file__), "../../sample/BBS_LOGO.RIP"), "rb") as f:
            logo = f.read().split(b"\r\n")[0]
        for args, shown in (([], True), (["/R-"], False)):
            with self.subTest(args=args):
                # The sample's own DORINFO1.DEF would be found first.
                door = self.start(["/S=0"] + args, listing="sample", drop=None,
                                  files={"DOOR32.SYS": door32(emulation=3)},
                                  prepare=lambda d: os.remove(d.file("DORINFO1.DEF")))
                if shown:
                    door.wait_raw(logo)
                    door.send(" ")
                door.wait_for("Enter Choice:")
                self.assertEqual(logo in door.raw, shown)
                door.close()

    def test_a_host_that_writes_the_callers_name_as_the_sysops(self):
        # Such a host gives every caller named like that the sysop's rights; DOORKIT_SYSOP
        # puts it right.
        drop = dorinfo(sysop=("Alice", "Archer"), caller=("Alice", "Archer"), security=10)
        for env, may in (({}, True), ({"DOORKIT_SYSOP": "Sam Quill"}, False)):
            with self.subTest(env=env):
                door = self.start(["/S=100"], listing=sample_records(3), drop=drop, env=env)
                door.wait_for("Enter Choice:")
                self.assertEqual("[N]uke" in "\n".join(door.rows()), may)
                door.close()
        # DOOR32.SYS names no sysop: the name alone gives no right, the level still does.
        for security, may in ((10, False), (100, True)):
            door = self.start(["/S=100"], listing=sample_records(3), drop=None,
                              files={"DOOR32.SYS": door32(security=security)})
            door.wait_for("Enter Choice:")
            self.assertEqual("[N]uke" in "\n".join(door.rows()), may)
            door.close()

    def test_the_bbs_name_when_the_drop_file_has_none(self):
        cases = [({}, "MYSTIC BBS V1.12"), ({"DOORKIT_BBSNAME": "Harbor Lights"}, "HARBOR LIGHTS")]
        for env, name in cases:
            with self.subTest(env=env):
                door = self.start(listing=sample_records(3), drop=None, env=env,
                                  files={"DOOR32.SYS": door32()})
                door.wait_for("Enter Choice:")
                door.send("q")
                door.wait_for("Returning to " + name)
                self.assertEqual(door.wait_exit(), 0)
                door.close()
        door = self.start(listing=sample_records(3), drop=None, files={"DOOR.SYS": door_sys()})
        door.wait_for("Enter Choice:")
        door.send("q")
        door.wait_for("Returning to THE BBS")


class BadDropFileTest(DropFileTestCase):
    def test_a_line_the_door_needs_ends_with_4_naming_it(self):
        drop = door32(minutes="soon")
        door = self.start(drop=None, files={"DOOR32.SYS": drop})
        self.assertEqual(door.wait_exit(), 4)
        text = door.log("QUILL001.ERR")
        path = os.path.join(os.path.realpath(door.dir.path), "DOOR32.SYS")
        self.assertRegex(text, STAMP + re.escape(
            'Cannot Find Dorinfo1.Def (%s line 9 (minutes left) holds "soon", not a number)' % path))
        self.assertIn("QUILLARD v3.30 - Terminate - Dorinfo1.Def file not found",
                      "\n".join(door.rows()))


if __name__ == "__main__":
    unittest.main()
