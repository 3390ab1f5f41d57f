#!/usr/bin/python3
"""Find beside the port box, in a real window: every port is asked at once, the one where the
timer answers is filled in and Connect takes the focus; the silent port got the probe and its
"X", the timer "V" alone. The window stays drawn meanwhile and connects as usual afterwards."""
import os
import signal
import sys
import time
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

    def test_sigterm_ends_a_search_at_once(self):
        silent = [guikit.Simulator(self.config, "--silent", port=port) for port in ("COM4", "COM9")]
        for simulator in silent:
            self.addCleanup(simulator.close)
        program, a11y = self.start_program()
        program.click_at(*a11y.centre(a11y.find("push button", "Find")))
        for simulator in silent:
            guikit.wait_for(f"the probe on {simulator.port}", lambda: simulator.sent(), timeout=5)
        signalled = time.monotonic()
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        # Unstopped, each probe would wait 2 s for "V" and as long again for "X".
        self.assertLess(time.monotonic() - signalled, 3.0)
        for simulator in silent:
            self.assertEqual(simulator.sent_ending(lambda line: line.endswith("X")), ["VX"])
        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
