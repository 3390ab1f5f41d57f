#!/usr/bin/python3
"""The port box's list is made anew each time it opens: a simulated timer started after the
window opened is listed once the list is opened, and is gone from it after it stops. What is
typed in the box stays as it was."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class PortList(guikit.WindowTestCase):
    def close_list(self):
        # Straight to the open list, which holds the keyboard: focusing the window first
        # would send this Escape to the window, and close it.
        self.program.xdotool("key", "Escape")

    def listed(self, combo, name):
        return name in self.a11y.list_entries(combo)

    def test_a_timer_started_after_the_window_opened_is_listed_when_the_list_opens(self):
        self.program, self.a11y = self.start_program()
        combo = self.a11y.find("combo box")
        field = self.a11y.find("text", None, combo)
        guikit.wait_for("focus in the port box", lambda: self.a11y.focused(field))
        self.program.type_text("COM4")
        guikit.wait_for("the typed name", lambda: self.a11y.text(field) == "COM4")
        self.assertFalse(self.listed(combo, "COM9"))

        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        # From the keyboard.
        self.program.keys("alt+Down")
        guikit.wait_for("COM9 in the list", lambda: self.listed(combo, "COM9"))
        self.close_list()
        self.assertEqual(self.a11y.text(field), "COM4")

        simulator.close()
        # From the mouse: the arrow at the box's right end.
        box = combo.queryComponent().getExtents(self.a11y.pyatspi.DESKTOP_COORDS)
        self.program.click_at(box.x + box.width - 6, box.y + box.height // 2)
        guikit.wait_for("COM9 gone from the list", lambda: not self.listed(combo, "COM9"))
        self.close_list()
        self.assertEqual(self.a11y.text(field), "COM4")

        self.close_with_key(self.program)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
