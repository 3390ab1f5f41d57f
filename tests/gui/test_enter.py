#!/usr/bin/python3
"""Enter in the real window does what the focused field stands for: in the port box it
connects (and does nothing more while connected), in the timeout field it sets the timeout and
the window stays open; a timeout out of range gets the range warning and nothing is sent, and
leaving with it still in the field asks before dropping it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

CONNECT_LINES = ["V", "yub", "T?", "F?", "G?", "S?", "D?", "L?"]


class EnterKey(guikit.WindowTestCase):
    def test_enter_connects_from_the_port_box_and_sets_from_the_timeout_field(self):
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        program, a11y = self.start_program()
        field = a11y.find("text", None, a11y.find("combo box"))
        guikit.wait_for("focus in the port box", lambda: a11y.focused(field))
        program.type_text("COM9")
        program.keys("Return")
        guikit.wait_for("the connection",
                        lambda: a11y.enabled(a11y.find("push button", "Disconnect")))
        self.assertEqual(simulator.sent(), CONNECT_LINES)

        # Connected: Enter in the port box has nothing to do. The keys after it act in order,
        # so once the timeout is heard, that Enter has been and gone.
        program.keys("Return")
        timeout = a11y.find("text", "Race Timeout")
        program.keys("alt+t", "ctrl+a")
        guikit.wait_for("focus on the timeout field", lambda: a11y.focused(timeout), timeout=5)
        program.type_text("45")
        program.keys("Return")
        self.assertEqual(simulator.sent_ending(lambda line: line.startswith("T0")),
                         CONNECT_LINES + ["T045"])
        guikit.wait_for("the timer's answer shown", lambda: a11y.text(timeout) == "45")
        self.assertIsNone(program.process.poll(), "the window closed")

        program.keys("ctrl+a")
        program.type_text("300")
        guikit.wait_for("300 typed", lambda: a11y.text(timeout) == "300", timeout=5)
        program.keys("Return")
        box = a11y.wait_find("alert")
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        self.assertIn("Please enter an integer between 0 and 255.", labels)
        program.xdotool("windowfocus", "--sync", program.find_window("zelvora"))
        program.xdotool("key", "Return")
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)
        guikit.wait_for("focus back on the field", lambda: a11y.focused(timeout), timeout=5)

        # The refused 300 is still unsent: leaving asks, and No drops it.
        program.keys("Escape")
        box = a11y.wait_find("alert")
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        self.assertTrue(any(label.startswith("The race timeout shown has not been sent")
                            for label in labels), labels)
        program.click_at(*a11y.centre(a11y.find("push button", "No", box)))
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(simulator.sent_ending(lambda line: line == "X"),
                         CONNECT_LINES + ["T045", "X"])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
