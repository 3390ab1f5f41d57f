#!/usr/bin/python3
"""Ended from outside while the timer trickles its reply, a byte every 1.5 s: the wait for the
next byte listens for the signal, so the window ends at once with "X" the last the timer
hears, and before its next byte."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class EndedMidByte(guikit.WindowTestCase):
    """A timer that trickles its reply, a byte every 1.5 s, and a signal between two bytes of
    its version: the wait for the next byte ends there and then, so the timer hears "X" before
    it sends its second byte, and "X" is the last it hears."""

    def test_each_signal_ends_the_wait_for_the_next_byte(self):
        for name in ("SIGTERM", "SIGINT", "SIGHUP"):
            with self.subTest(signal=name):
                # A simulator of its own: the last one still trickles the rest of its version.
                simulator = guikit.Simulator(self.config, "--trickle", "1500")
                self.addCleanup(simulator.close)
                program, a11y = self.start_program()
                program.type_text("COM9")
                program.click_at(*a11y.centre(a11y.find("push button", "Connect")))
                guikit.wait_for("the version's first byte",
                                lambda: len(simulator.conversation()) >= 2, timeout=10)
                program.process.send_signal(getattr(signal, name))
                self.assertEqual(program.wait_exit(), 0)
                simulator.sent_ending(lambda line: line == "X")
                first = simulator.conversation()[:3]
                self.assertEqual([direction for direction, _ in first], ["in", "out", "in"])
                self.assertEqual((first[0][1], len(first[1][1]), first[2][1]), ("V", 1, "X"))
                self.assertEqual(simulator.sent(), ["V", "X"])
                self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])
                simulator.close()


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
