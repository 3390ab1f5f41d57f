#!/usr/bin/env python3
"""A configure that failed, as on a fresh machine where the toolkit is missing, leaves a cache
and no build files; the next `make configure` (which `make`, `make test` and `make package` run
first) configures again from scratch, with none of what made the failed run fail, and the tree
it leaves builds. Once done, it is not done again. Run on a copy of the sources, for a fresh
tree and then for the same tree configured."""
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ["ZELVORA_SOURCE_DIR"]
# A small target: building it shows the tree's build files work.
SMALL_TARGET = "zelvora_program_info"


def copy_of_the_sources(into):
    def leave_out(folder, names):
        if os.path.samefile(folder, SOURCE):
            return [n for n in names if n == ".git" or n.startswith("build")]
        return []
    shutil.copytree(SOURCE, into, ignore=leave_out, symlinks=True)


def run(command, cwd):
    # Not the make that runs this suite: a make started here must not join its job server.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=500)


class FailedConfigureTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="zelvora-configure-")
        self.source = os.path.join(self.scratch.name, "zelvora")
        copy_of_the_sources(self.source)
        self.tree = os.path.join(self.source, "build")

    def tearDown(self):
        self.scratch.cleanup()

    def fail_a_configure(self):
        """A configure as the toolkit's absence makes it fail: the cache it leaves says so."""
        failed = run(["cmake", "--preset", "default", "-DCMAKE_DISABLE_FIND_PACKAGE_wxWidgets=ON"],
                     self.source)
        self.assertNotEqual(failed.returncode, 0, "the configure was meant to fail")
        self.assertIn("wxWidgets", failed.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.tree, "CMakeCache.txt")))

    def assert_make_configure_recovers(self):
        configured = run(["make", "--no-print-directory", "configure"], self.source)
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        built = run(["cmake", "--build", self.tree, "--target", SMALL_TARGET], self.source)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        with open(os.path.join(self.tree, "CMakeCache.txt"), encoding="utf-8") as cache:
            self.assertFalse("CMAKE_DISABLE_FIND_PACKAGE_wxWidgets" in cache.read(),
                             "the cache of the failed configure was kept")

    def test_after_a_failed_configure_make_configures_afresh(self):
        # A first configure that failed, as on a fresh machine.
        self.fail_a_configure()
        self.assert_make_configure_recovers()
        # Done, and so not done again: the cache stays as the configure left it.
        cache = os.path.join(self.tree, "CMakeCache.txt")
        written = os.stat(cache).st_mtime_ns
        again = run(["make", "--no-print-directory", "configure"], self.source)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(os.stat(cache).st_mtime_ns, written)
        # A configure of the configured tree that failed: its build files are still there,
        # older than the cache, and the tree is not taken for configured.
        self.fail_a_configure()
        self.assert_make_configure_recovers()

if __name__ == "__main__":
    unittest.main()
