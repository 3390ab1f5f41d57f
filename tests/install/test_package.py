#!/usr/bin/env python3
"""The Debian packages: built with CPack into a scratch directory, zelvora (the window) and
zelvora-cli (the command line program and the simulator), each named after the version and the
architecture, its dependencies computed from its programs (the CLI's without any toolkit),
its documents in Debian's form, lintian-clean where lintian is installed; once unpacked they
hold the installed files and their programs run."""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import installed_files as installed

BUILD = os.environ["ZELVORA_BUILD_DIR"]
SOURCE = os.environ["ZELVORA_SOURCE_DIR"]
VERSION = os.environ["ZELVORA_VERSION"]
# The programs' version, and on Debian the release built for after it: 1.23+deb12.
PACKAGE_VERSION = os.environ["ZELVORA_PACKAGE_VERSION"]
# Libraries of a desktop toolkit, which zelvora-cli must not pull onto a board.
TOOLKIT = re.compile(r"\b(libwx\S*|libgtk\S*|libgdk\S*|libatk\S*|libx11\S*|libxcb\S*|libglib\S*)")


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
        cls.debs, cls.roots = {}, {}
        for package in installed.PACKAGES:
            cls.debs[package] = os.path.join(out, f"{package}_{PACKAGE_VERSION}_{arch}.deb")
            cls.roots[package] = os.path.join(cls.scratch.name, package)
            subprocess.run(["dpkg-deb", "-x", cls.debs[package], cls.roots[package]], check=True,
                           timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_control_fields(self):
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                self.assertEqual(field(deb, "Package"), package)
                self.assertEqual(field(deb, "Version"), PACKAGE_VERSION)
                description = field(deb, "Description").splitlines()
                self.assertGreater(len(description), 2, "a short and a long description")
        self.assertEqual(field(self.debs["zelvora"], "Recommends"),
                         f"zelvora-cli (= {PACKAGE_VERSION})")

    def test_version_names_the_debian_release_built_for(self):
        release = {}
        if os.path.exists("/etc/os-release"):
            with open("/etc/os-release", encoding="utf-8") as facts:
                release = dict(line.rstrip("\n").split("=", 1) for line in facts if "=" in line)
        if release.get("ID") != "debian":
            self.assertEqual(PACKAGE_VERSION, VERSION)
            return
        self.assertEqual(PACKAGE_VERSION, f"{VERSION}+deb{release['VERSION_ID'].strip(chr(34))}")

    def test_depends_is_computed_and_only_the_window_needs_the_toolkit(self):
        window = field(self.debs["zelvora"], "Depends")
        for library in ("libwxgtk3.2", "libgtk-3-0", "libc6"):
            with self.subTest(library=library):
                self.assertIn(library, window)
        # The toolkit's own buttons and dialogs speak the user's language too.
        self.assertIn("wx3.2-i18n", window)
        cli = field(self.debs["zelvora-cli"], "Depends")
        self.assertIn("libc6", cli)
        self.assertEqual(TOOLKIT.findall(cli), [], cli)

    def test_each_package_holds_its_files_and_no_other(self):
        for package, files in installed.PACKAGES.items():
            root = self.roots[package]
            with self.subTest(package=package):
                held = {os.path.relpath(os.path.join(folder, name), os.path.join(root, "usr"))
                        for folder, _, names in os.walk(root) for name in names}
                self.assertEqual(held, set(files))
        installed.validate(os.path.join(self.roots["zelvora"], "usr"))

    def test_programs_are_stripped_and_run(self):
        for package, files in installed.PACKAGES.items():
            for path in (p for p in files if p.startswith("bin/")):
                program = os.path.join(self.roots[package], "usr", path)
                with self.subTest(program=path):
                    sections = installed.elf_sections(program)
                    self.assertNotIn(".symtab", sections)
                    self.assertNotIn(".comment", sections)
                    result = subprocess.run([program, "--version"], capture_output=True,
                                            text=True, timeout=30)
                    self.assertEqual((result.returncode, result.stdout),
                                     (0, f"{os.path.basename(path)} {VERSION}\n"))

    def test_documents_name_the_licence_and_this_version(self):
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as source:
            licence = source.read()
        permission = licence[licence.index("Permission is hereby granted"):].split()
        for package in installed.PACKAGES:
            doc = os.path.join(self.roots[package], "usr/share/doc", package)
            with self.subTest(package=package):
                with open(os.path.join(doc, "copyright"), encoding="utf-8") as document:
                    copyright_file = document.read()
                self.assertTrue(copyright_file.startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
                self.assertIn("Copyright: 2026 the Zelvora authors\nLicense: MIT\n",
                              copyright_file)
                text = copyright_file[copyright_file.index("\nLicense: MIT\n "):]
                self.assertEqual([w for w in text.split() if w not in ("License:", "MIT", ".")],
                                 permission)
                changelog = os.path.join(self.scratch.name, f"{package}.changelog")
                with gzip.open(os.path.join(doc, "changelog.gz")) as packed, \
                        open(changelog, "wb") as plain:
                    shutil.copyfileobj(packed, plain)
                newest = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"],
                                        capture_output=True, text=True, check=True, timeout=60)
                self.assertEqual(newest.stdout.strip(), PACKAGE_VERSION)
                if PACKAGE_VERSION != VERSION:
                    # The release's build sits on top of the release it was built from.
                    released = subprocess.run(
                        ["dpkg-parsechangelog", "-l", changelog, "-S", "Version", "--offset", "1",
                         "--count", "1"], capture_output=True, text=True, check=True, timeout=60)
                    self.assertEqual(released.stdout.strip(), VERSION)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    @unittest.skipUnless(os.environ.get("ZELVORA_HARDENED") == "1",
                         "a build without Debian's hardening flags (the sanitizers' build)")
    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--pedantic", "--allow-root", *self.debs.values()],
                                capture_output=True, text=True, timeout=280)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
