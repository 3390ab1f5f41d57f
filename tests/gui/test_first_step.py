#!/usr/bin/python3
"""The real window's first step: the only port present is in the box at the start, and
Connect with the box emptied says what to do and opens nothing."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

EMPTY_BOX = "Type the name of the timer's port, or choose it from the list, then press Connect."


class FirstStep(guikit.WindowTestCase):
    def test_the_only_port_is_offered_and_an_empty_box_is_told(self):
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        program, a11y = self.start_program()
        field = a11y.find("text", None, a11y.find("combo box"))
        guikit.wait_for("COM9 in the box", lambda: a11y.text(field) == "COM9")

        program.keys("ctrl+a", "BackSpace")
        guikit.wait_for("the box emptied", lambda: a11y.text(field) == "")
        connect = a11y.find("push button", "Connect")
        program.click_at(*a11y.centre(connect))
        box = a11y.wait_find("alert")
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        self.assertIn(EMPTY_BOX, labels)
        program.click_at(*a11y.centre(a11y.find("push button", "OK", box)))
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)
        guikit.wait_for("focus back in the port box", lambda: a11y.focused(field), timeout=5)
        self.assertTrue(a11y.enabled(connect))
        self.assertEqual(simulator.sent(), [])

        self.close_with_key(program)
        self.assertEqual(simulator.sent(), [])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
