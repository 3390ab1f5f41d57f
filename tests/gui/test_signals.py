#!/usr/bin/python3
"""Ended from outside: SIGTERM, SIGINT and SIGHUP (a logout sends them) close the window as its
close box does, so a connected timer is taken out of setup mode with "X" and the program exits
with status 0; a question open at the time is declined, and the wait for the reply under way
ends at once: no further command is sent, however slowly the timer's bytes come."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class EndedBySignal(guikit.WindowTestCase):
    def setUp(self):
        super().setUp()
        self.simulator = guikit.Simulator(self.config)
        self.addCleanup(self.simulator.close)

    def test_each_signal_releases_a_connected_timer(self):
        for name in ("SIGTERM", "SIGINT", "SIGHUP"):
            with self.subTest(signal=name):
                program, a11y = self.start_program()
                guikit.connect(program, a11y)
                store = self.config.profile()
                program.process.send_signal(getattr(signal, name))
                self.assertEqual(program.wait_exit(), 0)
                self.simulator.sent_ending(lambda line: line == "X")
                self.assertEqual(self.config.profile(), store)
                self.assertIn("ComPort=COM9", store)
                self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])

    def test_a_window_not_connected_just_closes(self):
        program, _ = self.start_program()
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.simulator.sent(), [])
        self.assertEqual(self.config.profile(), "")

    def test_an_open_question_is_declined(self):
        program, a11y = self.start_program()
        guikit.connect(program, a11y)
        program.click_at(*a11y.centre(a11y.find("push button", "Change Finish Line Mode")))
        a11y.wait_find("alert")
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        sent = self.simulator.sent_ending(lambda line: line == "X")
        self.assertFalse({"F0", "F1"} & set(sent), sent)


class EndedDuringAnExchange(guikit.WindowTestCase):
    def setUp(self):
        super().setUp()
        # Each byte of every reply comes 60 ms late: the version alone takes about 1.7 s.
        self.simulator = guikit.Simulator(self.config, "--trickle", "60")
        self.addCleanup(self.simulator.close)

    def test_the_wait_for_the_reply_ends_and_only_the_release_follows(self):
        program, a11y = self.start_program()
        program.type_text("COM9")
        program.click_at(*a11y.centre(a11y.find("push button", "Connect")))
        guikit.wait_for("the probe", lambda: "V" in self.simulator.sent(), timeout=5)
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(timeout=30), 0)
        sent = self.simulator.sent_ending(lambda line: line == "X")
        # The signal comes while the version's reply trickles in: the wait for the rest of it
        # ends, and only the release follows.
        self.assertEqual(sent, ["V", "X"])
        # The connect did not finish: no port is stored as the one to offer next time.
        self.assertNotIn("ComPort", self.config.profile())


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
