#!/usr/bin/env python3
"""An install into a scratch prefix, directly and staged with DESTDIR, holds the programs, the
launcher, its icons drawn from the window's icon, the metainfo and the man pages, and the
desktop's validators accept the launcher and the metainfo."""
import os
import subprocess
import tempfile
import unittest

import installed_files as installed

BUILD = os.environ["ZELVORA_BUILD_DIR"]
SOURCE = os.environ["ZELVORA_SOURCE_DIR"]
VERSION = os.environ["ZELVORA_VERSION"]


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], env=env, check=True,
                   capture_output=True, timeout=120)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="zelvora-install-")
        cls.prefix = os.path.join(cls.scratch.name, "prefix")
        install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_every_file_is_installed(self):
        for path in installed.FILES:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)))
        for program in ("bin/zelvora", "bin/zelvora-sim"):
            self.assertTrue(os.access(os.path.join(self.prefix, program), os.X_OK))

    def test_staged_install_lands_under_destdir_only(self):
        stage = os.path.join(self.scratch.name, "stage")
        install("/opt/zelvora", destdir=stage)
        for path in installed.FILES:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(stage, "opt/zelvora", path)))
        self.assertFalse(os.path.exists("/opt/zelvora/bin/zelvora-sim"))

    def test_validators_accept_the_launcher_and_the_metainfo(self):
        installed.validate(self.prefix)

    def test_metainfo_carries_the_version_and_the_licences(self):
        text = open(os.path.join(self.prefix, installed.METAINFO), encoding="utf-8").read()
        for expected in (f'<release version="{VERSION}"',
                         "<project_license>MIT</project_license>",
                         "<metadata_license>CC0-1.0</metadata_license>"):
            with self.subTest(expected=expected):
                self.assertIn(expected, text)

    def test_icons_are_the_window_icon_at_each_size(self):
        for size in installed.ICON_SIZES:
            with self.subTest(size=size):
                width, height, rows = installed.decode_png(
                    os.path.join(self.prefix, installed.icon(size)))
                self.assertEqual((width, height), (size, size))
                self.assertEqual(rows, installed.window_icon(SOURCE, size))

    def test_make_install_strips_the_programs_and_make_uninstall_removes_what_it_installed(self):
        prefix = os.path.join(self.scratch.name, "make-install")
        record = os.path.join(self.scratch.name, "installed-files.txt")
        make = ["make", "--no-print-directory", "-C", SOURCE, f"BUILD={BUILD}",
                f"PREFIX={prefix}", f"INSTALLED_LIST={record}"]
        subprocess.run(make + ["install"], check=True, capture_output=True, timeout=280)
        for path in installed.FILES:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)))
        for path in installed.PROGRAMS:
            with self.subTest(program=path):
                sections = installed.elf_sections(os.path.join(prefix, path))
                self.assertNotIn(".symtab", sections)
                self.assertNotIn(".comment", sections)
        subprocess.run(make + ["uninstall"], check=True, capture_output=True, timeout=60)
        left = [os.path.join(folder, name) for folder, _, names in os.walk(prefix)
                for name in names]
        self.assertEqual(left, [])
        self.assertFalse(os.path.exists(record))

    def test_installed_programs_run(self):
        result = subprocess.run([os.path.join(self.prefix, "bin/zelvora-sim"), "--version"],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.stdout, f"zelvora-sim {VERSION}\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
