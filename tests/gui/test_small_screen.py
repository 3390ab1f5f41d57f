#!/usr/bin/python3
"""The window on screens smaller than its layout: an 800x480 panel at 96 dpi, and a 1366x768
laptop with text at 150 %. The window lies inside the screen and scrolls; every control the
focus reaches is scrolled into sight; a connect and a Set work there. Where the layout fits
(1024x768 at 96 dpi) the window is as on a large screen, without scroll bars. Pictures of each
go into the screenshot folder (guikit.screenshot_dir) for a person to look at."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

CONNECT_LINES = ["V", "yub", "T?", "F?", "G?", "S?", "D?", "L?"]


class Screen(unittest.TestCase):
    def start(self, width, height, dpi_scale=None, port=None):
        """The window on a screen of that size; (program, a11y, simulator or None)."""
        display = guikit.VirtualDisplay(width, height)
        self.addCleanup(display.close)
        config = guikit.ConfigHome()
        self.addCleanup(config.close)
        simulator = None
        if port:
            simulator = guikit.Simulator(config, port=port)
            self.addCleanup(simulator.close)
        program = guikit.Program(display, config, dpi_scale=dpi_scale)
        self.addCleanup(program.close)
        program.wait_mapped()
        a11y = guikit.Accessibility(program)
        a11y.wait_find("push button", "Connect")
        return program, a11y, simulator

    @staticmethod
    def geometry(program):
        """(x, y, width, height) of the window on the screen."""
        shell = program.xdotool("getwindowgeometry", "--shell", program.window)
        values = dict(line.split("=", 1) for line in shell.splitlines())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def assert_inside(self, inner, outer, what):
        x, y, width, height = inner
        ox, oy, owidth, oheight = outer
        self.assertTrue(ox <= x and oy <= y and x + width <= ox + owidth
                        and y + height <= oy + oheight, f"{what} {inner} is not inside {outer}")

    def shown_scroll_bars(self, a11y):
        return a11y.find_all(lambda node: node is not None and node.getRoleName() == "scroll bar"
                             and node.getState().contains(a11y.pyatspi.STATE_SHOWING))

    def shot(self, program, name):
        path = os.path.join(guikit.screenshot_dir(), name)
        program.screenshot(path, window="root")
        print(f"screenshot: {path}", file=sys.stderr)

    def test_small_screens_scroll_and_show_each_focused_control(self):
        cases = [("800x480", 800, 480, None), ("1366x768-text-150", 1366, 768, 1.5)]
        for label, width, height, dpi_scale in cases:
            with self.subTest(label):
                self.check_small_screen(label, width, height, dpi_scale)

    def check_small_screen(self, label, width, height, dpi_scale):
        program, a11y, simulator = self.start(width, height, dpi_scale, port="COM9")
        window = self.geometry(program)
        self.assert_inside(window, (0, 0, width, height), "the window")
        self.assertTrue(self.shown_scroll_bars(a11y), "no scroll bar shows")
        self.shot(program, f"small-screen-{label}-opened.png")

        guikit.connect(program, a11y)
        timeout = a11y.find("text", "Race Timeout")
        program.keys("alt+t", "ctrl+a")
        guikit.wait_for("focus on the timeout field", lambda: a11y.focused(timeout), timeout=5)
        program.type_text("45")
        program.click_at(*a11y.centre(a11y.find("push button", "Set")))
        self.assertEqual(simulator.sent_ending(lambda line: line.startswith("T0")),
                         CONNECT_LINES + ["T045"])

        # Round the tab order once: each control the focus reaches comes into sight.
        first = a11y.focused_node()
        reached = []
        while True:
            before = a11y.focused_node()
            program.keys("Tab")
            node = guikit.wait_for("the focus to move on",
                                   lambda: (lambda n: n if n is not None and n != before
                                            else None)(a11y.focused_node()), timeout=5)
            if node == first:
                break
            name = (node.getRoleName(), node.name)
            reached.append(name)
            self.assertLess(len(reached), 40, f"the focus never came back: {reached}")
            guikit.wait_for(f"{name} in sight", lambda: self.inside(a11y.extents(node), window),
                            timeout=5)
            if name == ("push button", "Close"):
                self.shot(program, f"small-screen-{label}-close-focused.png")
        self.assertIn(("push button", "Close"), reached)
        self.assertIn(("push button", "Change Digit Mode"), reached)
        self.assertIn(("check box", "Lane6"), reached)

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])
        self.assertEqual(simulator.sent_ending(lambda line: line == "X"),
                         CONNECT_LINES + ["T045", "X"])

    @staticmethod
    def inside(inner, outer):
        x, y, width, height = inner
        ox, oy, owidth, oheight = outer
        return ox <= x and oy <= y and x + width <= ox + owidth and y + height <= oy + oheight

    def test_a_screen_the_window_fits_changes_nothing(self):
        program, a11y, _ = self.start(1280, 1024)
        large = self.geometry(program)[2:]
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)

        program, a11y, _ = self.start(1024, 768)
        window = self.geometry(program)
        self.assertEqual(window[2:], large)
        self.assert_inside(window, (0, 0, 1024, 768), "the window")
        self.assertEqual(self.shown_scroll_bars(a11y), [])
        self.shot(program, "screen-1024x768.png")
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
