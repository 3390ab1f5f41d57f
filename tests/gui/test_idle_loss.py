#!/usr/bin/python3
"""A timer whose line goes away while the window sits connected and idle (the adapter pulled):
the window says so at once, with the warning a loss during an exchange gets, goes back to the
disconnected state, and writes nothing more into the dead line. How long the warning took is
printed; the window's CPU time while idle is bench/idle_wait_bench.py's."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

CONNECT_LINES = ["V", "yub", "T?", "F?", "G?", "S?", "D?", "L?"]


class IdleLoss(guikit.WindowTestCase):
    def test_a_line_gone_while_idle_is_told_at_once_and_left_alone(self):
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        device = os.path.realpath(os.path.join(self.config.path, "zelvora", "ports", "COM9"))
        trace = os.path.join(self.config.path, "line.trace")
        program, a11y = self.start_program(args=("--trace", trace))
        guikit.connect(program, a11y)
        guikit.wait_for("the settings", lambda: a11y.label_starting("Detect"))

        # The simulator ending closes the far end of its terminal, as a pulled adapter does.
        gone = time.monotonic()
        simulator.close()
        box = a11y.wait_find("alert")
        print(f"warning {1000 * (time.monotonic() - gone):.0f} ms after the far end closed",
              file=sys.stderr)
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        self.assertIn(f"The connection to COM9 ({device}) was lost.", labels)
        program.xdotool("windowfocus", "--sync", program.find_window("zelvora"))
        program.xdotool("key", "Return")
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)
        guikit.wait_for("Connect enabled again",
                        lambda: a11y.enabled(a11y.find("push button", "Connect")))
        self.assertFalse(a11y.enabled(a11y.find("push button", "Disconnect")))

        self.close_with_key(program)
        with open(trace) as file:
            sent = [line.split(" sent  ", 1)[1].strip().strip('"') for line in file
                    if " sent  " in line]
        # Nothing after the connect: not even the "X" of the release as the window closed.
        self.assertEqual(sent, CONNECT_LINES)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
