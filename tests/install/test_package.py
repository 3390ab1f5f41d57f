#!/usr/bin/env python3
"""The Debian package: built with CPack into a scratch directory, named after the version and
the architecture, its dependencies computed from the binaries, and once unpacked it holds the
installed files and its programs run."""
import os
import subprocess
import tempfile
import unittest

import installed_files as installed

BUILD = os.environ["ZELVORA_BUILD_DIR"]
VERSION = os.environ["ZELVORA_VERSION"]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                          check=True, timeout=60).stdout.strip()


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="zelvora-package-")
        out = os.path.join(cls.scratch.name, "out")
        built = subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                                "-B", out], capture_output=True, text=True, timeout=300)
        if built.returncode != 0:
            raise AssertionError(f"cpack failed:\n{built.stdout}{built.stderr}")
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        cls.deb = os.path.join(out, f"zelvora_{VERSION}_{arch}.deb")
        cls.root = os.path.join(cls.scratch.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_control_fields(self):
        self.assertEqual(field(self.deb, "Package"), "zelvora")
        self.assertEqual(field(self.deb, "Version"), VERSION)
        description = field(self.deb, "Description").splitlines()
        self.assertGreater(len(description), 2, "a short and a long description")

    def test_depends_names_the_toolkit_libraries(self):
        depends = field(self.deb, "Depends")
        for library in ("libwxgtk3.2", "libgtk-3-0", "libc6"):
            with self.subTest(library=library):
                self.assertIn(library, depends)

    def test_unpacked_package_holds_every_installed_file(self):
        for path in installed.FILES:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(self.root, "usr", path)))
        installed.validate(os.path.join(self.root, "usr"))

    def test_unpacked_programs_run(self):
        for program in ("zelvora-sim", "zelvora"):
            with self.subTest(program=program):
                result = subprocess.run([os.path.join(self.root, "usr/bin", program), "--version"],
                                        capture_output=True, text=True, timeout=30)
                self.assertEqual((result.returncode, result.stdout),
                                 (0, f"{program} {VERSION}\n"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
