"""The Debian package: built by cpack from the install rules, its files and control data read back
with dpkg-deb, the programs run from what it unpacks to; run as root, installed with dpkg, the
programs run from /usr, and removed again with nothing of it left behind."""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import BUILD_DIR, SOURCE_DIR, run_plain

PROGRAMS = ["quillard", "quillkit", "upgrade2", "upgrade1"]


def setUpModule():
    global WORK, DEB, VERSION, ARCH
    WORK = tempfile.mkdtemp(prefix="quill-package-")
    with open(os.path.join(BUILD_DIR, "CPackConfig.cmake"), encoding="utf-8") as f:
        VERSION = re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', f.read()).group(1)
    ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    # The package and cpack's staging go to a directory of this run, not into the build. cpack
    # first runs make in the build directory, which two test runs of one build would do at once.
    config = os.path.join(BUILD_DIR, "CPackConfig.cmake")
    with open(config) as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        done = subprocess.run(["cpack", "-G", "DEB", "--config", config, "-B", WORK],
                              capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("cpack -G DEB failed:\n" + done.stdout + done.stderr)
    DEB = os.path.join(WORK, "quillard_%s_%s.deb" % (VERSION, ARCH))


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def expected_files():
    """{path in the package: mode} of every file the install rules put in place."""
    files = {"usr/bin/" + name: 0o755 for name in PROGRAMS}
    files.update({"usr/share/man/man1/%s.1" % name: 0o644 for name in PROGRAMS})
    files.update({"usr/share/doc/quillard/" + name: 0o644
                  for name in ("README.md", "sysop-guide.md", "copyright")})
    files.update({"usr/share/quillard/sample/" + name: 0o644
                  for name in os.listdir(os.path.join(SOURCE_DIR, "sample"))
                  if not name.endswith((".py", ".txt")) and name != "__pycache__"})
    files["usr/share/quillard/serve-telnet"] = 0o755
    return files


def packaged_files():
    """{path: mode} of the regular files in the package's data, from dpkg-deb --contents."""
    listing = subprocess.run(["dpkg-deb", "--contents", DEB], capture_output=True, text=True,
                             check=True).stdout
    files = {}
    for line in listing.splitlines():
        mode, path = line.split()[0], line.split()[-1]
        if mode.startswith("-"):
            files[path.removeprefix("./")] = sum(1 << (8 - i) for i, c in enumerate(mode[1:10]) if c != "-")
    return files


def control_fields():
    text = subprocess.run(["dpkg-deb", "--field", DEB], capture_output=True, text=True, check=True).stdout
    return dict(re.findall(r"^([\w-]+): ?(.*(?:\n .*)*)", text, re.M))


def tool_listing(quillkit, sample):
    """LISTING of a copy of `sample` by `quillkit`: (status, stderr, the listing's lines)."""
    data = tempfile.mkdtemp(prefix="data-", dir=WORK)
    shutil.copytree(sample, data, dirs_exist_ok=True)
    status, _, err = run_plain([quillkit, "LISTING", "all.txt"], env={"QUILLARD": data + "/"}, cwd=data)
    if not os.path.exists(os.path.join(data, "all.txt")):
        return status, err, []
    with open(os.path.join(data, "all.txt"), "rb") as f:
        return status, err, f.read().split(b"\r\n")


class PackageTest(unittest.TestCase):
    def test_named_for_debian_with_version_and_architecture(self):
        self.assertTrue(os.path.isfile(DEB), os.listdir(WORK))

    def test_holds_programs_pages_guide_sample_and_nothing_else(self):
        self.assertEqual(packaged_files(), expected_files())

    def test_pages_name_the_packages_places_and_the_license_is_there(self):
        root = os.path.join(WORK, "pages")
        subprocess.run(["dpkg-deb", "--extract", DEB, root], check=True)
        for name in PROGRAMS:
            with open(os.path.join(root, "usr/share/man/man1", name + ".1"), encoding="utf-8") as f:
                page = f.read()
            self.assertNotIn("/usr/local/share", page, name)
            self.assertNotIn("/usr/local/bin/quillkit", page, name)
        with open(os.path.join(root, "usr/share/man/man1/quillard.1"), encoding="utf-8") as f:
            self.assertIn("\n.BR /usr/share/doc/quillard ;\n", f.read())
        with open(os.path.join(root, "usr/share/doc/quillard/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n Permission is hereby granted, free of charge,", copyright)
        self.assertIn("\n .\n THE SOFTWARE IS PROVIDED \"AS IS\"", copyright)

    def test_control_data(self):
        fields = control_fields()
        self.assertEqual((fields["Package"], fields["Version"], fields["Architecture"]),
                         ("quillard", VERSION, ARCH))
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, depends)
        self.assertEqual(fields["Recommends"], "lrzsz, zip")
        self.assertTrue(fields["Maintainer"])
        summary, _, body = fields["Description"].partition("\n")
        self.assertTrue(summary and body.startswith(" "), fields["Description"])
        # A package without conffiles or maintainer scripts leaves nothing when it is removed.
        control = subprocess.run(["dpkg-deb", "--info", DEB], capture_output=True, text=True,
                                 check=True).stdout
        members = re.findall(r"^\s+\d+ bytes,\s+\d+ lines\s+(\S+)", control, re.M)
        self.assertEqual(sorted(members), ["control", "md5sums"])

    def test_unpacked_programs_run_on_the_unpacked_sample(self):
        root = os.path.join(WORK, "unpacked")
        subprocess.run(["dpkg-deb", "--extract", DEB, root], check=True)
        for name in ("QUILLARD.BBS", "QUILLARD.XFR"):
            with open(os.path.join(root, "usr/share/quillard/sample", name), "rb") as f:
                with open(os.path.join(SOURCE_DIR, "sample", name), "rb") as g:
                    self.assertEqual(f.read(), g.read(), name)
        status, err, lines = tool_listing(os.path.join(root, "usr/bin/quillkit"),
                                          os.path.join(root, "usr/share/quillard/sample"))
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(lines[3], b"BBS Name  : Amber Lantern                  Number    : (555)010-1186")


def dpkg(*args):
    """dpkg as root, waiting while another program (apt, a test run beside this one) holds its lock."""
    deadline = time.time() + 300
    while True:
        done = subprocess.run(["dpkg"] + list(args), capture_output=True, text=True,
                              env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "DEBIAN_FRONTEND": "noninteractive"})
        if done.returncode == 0 or "lock" not in done.stderr or time.time() > deadline:
            return done
        time.sleep(1)


def installed_version():
    done = subprocess.run(["dpkg-query", "--show", "--showformat=${Status} ${Version}", "quillard"],
                          capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else None


@unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
class InstallTest(unittest.TestCase):
    def setUp(self):
        # Test runs of other checkouts on this machine install the same package: one at a time.
        self.lock = open("/run/lock/quillard-package-test.lock", "w")
        self.addCleanup(self.lock.close)
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        if installed_version() and "not-installed" not in installed_version():
            self.skipTest("a quillard package is installed on this machine; left as it is")

    def test_installs_runs_and_removes_cleanly(self):
        done = dpkg("--install", DEB)
        self.addCleanup(dpkg, "--purge", "quillard")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(installed_version(), "install ok installed " + VERSION)
        for path in expected_files():
            self.assertTrue(os.path.isfile("/" + path), path)
        status, err, lines = tool_listing("/usr/bin/quillkit", "/usr/share/quillard/sample")
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(len(lines), 3 + 11 * 45 + 1)
        self.assertEqual(subprocess.run(["man", "-w", "quillard"], capture_output=True, text=True).stdout,
                         "/usr/share/man/man1/quillard.1\n")
        listed = subprocess.run(["dpkg", "-L", "quillard"], capture_output=True, text=True).stdout
        self.assertIn("/usr/share/doc/quillard/copyright", listed.splitlines())

        done = dpkg("--remove", "quillard")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIsNone(installed_version(), "dpkg still knows the package after its removal")
        self.assertEqual([p for p in expected_files() if os.path.lexists("/" + p)], [])
        for directory in ("/usr/share/quillard", "/usr/share/doc/quillard"):
            self.assertFalse(os.path.lexists(directory), directory)


if __name__ == "__main__":
    unittest.main()
