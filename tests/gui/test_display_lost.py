#!/usr/bin/python3
"""A window that loses its display (the X server shuts down, as at the end of a session) still
takes a connected timer out of setup mode with "X" before it ends, with status 1: when idle,
and in the middle of an exchange."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class DisplayLost(guikit.WindowTestCase):
    def start_simulator(self, *options):
        self.simulator = guikit.Simulator(self.config, *options)
        self.addCleanup(self.simulator.close)

    def test_a_lost_display_still_releases_the_timer(self):
        self.start_simulator()
        program, a11y = self.start_program()
        guikit.connect(program, a11y)
        # Shut down, not killed: a killed server leaves its lock behind for the next server to
        # race another over.
        self.display.close()
        self.assertEqual(program.wait_exit(), 1)
        self.simulator.sent_ending(lambda line: line == "X")
        self.assertIn("zelvora: the connection to the display was lost", program.stderr())

    def test_a_display_lost_during_an_exchange_still_releases_the_timer(self):
        # Each byte of every reply comes 60 ms late: connecting takes several seconds.
        self.start_simulator("--trickle", "60")
        program, a11y = self.start_program()
        program.type_text("COM9")
        program.click_at(*a11y.centre(a11y.find("push button", "Connect")))
        # Once "yub" is out the timer is in setup mode, and the program holds the line.
        guikit.wait_for("the setup command", lambda: "yub" in self.simulator.sent(), timeout=10)
        self.display.close()
        self.assertEqual(program.wait_exit(timeout=30), 1)
        # Commands have no terminator: an "X" sent before the reply to "yub" began reads as
        # part of the same line.
        self.simulator.sent_ending(lambda line: line.endswith("X"))


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
