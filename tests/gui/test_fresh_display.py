#!/usr/bin/python3
"""The window on a fresh display that no other program uses: an X server started bare resets
when its last client leaves, so a start that let go of the display before the toolkit held it
would now and then be refused. Each start on a fresh display shows the window and ends with
status 0."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

STARTS = 20


class FreshDisplay(unittest.TestCase):
    def shown(self, program, a11y):
        if program.process.poll() is not None:
            self.fail(f"zelvora ended with status {program.process.returncode}:"
                      f" {program.stderr()!r}")
        return a11y.find("push button", "Connect")

    def test_every_start_on_a_fresh_display_shows_the_window(self):
        config = guikit.ConfigHome()
        self.addCleanup(config.close)
        for start in range(STARTS):
            with self.subTest(start=start):
                display = guikit.VirtualDisplay(reset_when_idle=True)
                try:
                    program = guikit.Program(display, config)
                    try:
                        # Asked over the accessibility bus, not the display: a client of the
                        # test's own would keep the server from resetting.
                        a11y = guikit.Accessibility(program)
                        guikit.wait_for("the window's controls",
                                        lambda: self.shown(program, a11y), timeout=15)
                        program.process.send_signal(signal.SIGTERM)
                        self.assertEqual(program.wait_exit(), 0, program.stderr())
                        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])
                    finally:
                        program.close()
                finally:
                    display.close()


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
