#!/usr/bin/python3
"""Find beside the port box, in a real window: every port is asked at once, the one where the
timer answers is filled in and Connect takes the focus; the silent port got the probe and its
"X", the timer "V" alone. The window stays drawn meanwhile and connects as usual afterwards."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class FindThePort(guikit.WindowTestCase):
    def test_find_fills_in_the_timers_port(self):
        timer = guikit.Simulator(self.config, port="COM4")
        self.addCleanup(timer.close)
        silent = guikit.Simulator(self.config, "--silent", port="COM9")
        self.addCleanup(silent.close)

        program, a11y = self.start_program()
        combo = a11y.find("combo box")
        field = a11y.find("text", None, combo)
        find = a11y.find("push button", "Find")
        connect = a11y.find("push button", "Connect")
        self.assertTrue(a11y.enabled(find))
        # Beside the port box, on its row, before Connect.
        fx, fy, fw, fh = a11y.extents(find)
        cx, cy, _, _ = a11y.extents(combo)
        kx, _, _, _ = a11y.extents(connect)
        self.assertLess(cx, fx)
        self.assertLess(fx + fw, kx)
        self.assertLess(abs(fy - cy), fh)
        program.screenshot(os.path.join(guikit.screenshot_dir(), "find-button.png"))

        program.click_at(*a11y.centre(find))
        guikit.wait_for("COM4 filled in", lambda: a11y.text(field) == "COM4", timeout=15)
        guikit.wait_for("Connect focused", lambda: a11y.focused(connect))
        self.assertEqual(timer.sent(), ["V"])
        # No reply between them: the transcript has the two as one line.
        self.assertEqual(silent.sent_ending(lambda line: line.endswith("X")), ["VX"])

        # Found is not connected: Connect does that, on the port found.
        program.keys("Return")
        disconnect = a11y.find("push button", "Disconnect")
        guikit.wait_for("the connection", lambda: a11y.enabled(disconnect))
        self.assertFalse(a11y.enabled(find))
        self.close_with_key(program)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
