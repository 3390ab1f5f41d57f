#!/usr/bin/python3
"""A lane change in the real window is never dropped without a word: Enter in a lane box sets
the lanes (after the usual question); Close, Escape and the close box with a change not yet
sent ask whether to send it, drop it or stay, and do what the user chose."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

CONNECT_LINES = ["V", "yub", "T?", "F?", "G?", "S?", "D?", "L?"]
LANES_QUESTION = "Are you sure you want to change the active lanes?"
UNSENT_QUESTION = ("The active lanes shown have not been sent to the timer.\n"
                   "Send before closing the window?")


class UnsentLanes(guikit.WindowTestCase):
    def start_connected(self):
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        program, a11y = self.start_program()
        guikit.connect(program, a11y)
        return simulator, program, a11y

    def toggle_lane(self, program, a11y, lane):
        box = a11y.find("check box", f"Lane{lane}")
        was = a11y.checked(box)
        program.click_at(*a11y.centre(box))
        guikit.wait_for(f"Lane{lane} toggled", lambda: a11y.checked(box) != was, timeout=5)

    def answer(self, program, a11y, question, button):
        """Waits for the box that asks `question` and presses one of its buttons."""
        box = a11y.wait_find("alert")
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        self.assertTrue(any(label.startswith(question) for label in labels), labels)
        program.click_at(*a11y.centre(a11y.find("push button", button, box)))
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)

    def leave_by_escape(self, simulator, program, a11y, button, heard_after_connect):
        """Escape in the window, `button` in the question it asks; the window ends, and the
        timer has heard these lines since the connect."""
        program.xdotool("windowfocus", "--sync", program.find_window("Zelvora"))
        program.keys("Escape")
        self.answer(program, a11y, UNSENT_QUESTION, button)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(simulator.sent_ending(lambda line: line == "X"),
                         CONNECT_LINES + heard_after_connect)

    def test_enter_in_a_lane_box_sets_the_lanes_and_leaving_asks(self):
        simulator, program, a11y = self.start_connected()

        # Enter in the lane box just unticked runs Set Active Lanes.
        self.toggle_lane(program, a11y, 3)
        program.keys("Return")
        self.answer(program, a11y, LANES_QUESTION, "Yes")
        self.assertEqual(simulator.sent_ending(lambda line: line.startswith("L0")),
                         CONNECT_LINES + ["L00111011"])
        self.assertIsNone(program.process.poll(), "the window closed")

        # Ticked again and left by Close: asked; Cancel stays with the tick, nothing sent.
        self.toggle_lane(program, a11y, 3)
        program.click_at(*a11y.centre(a11y.find("push button", "Close")))
        self.answer(program, a11y, UNSENT_QUESTION, "Cancel")
        self.assertIsNone(program.process.poll(), "the window closed")
        self.assertTrue(a11y.checked(a11y.find("check box", "Lane3")))

        # Escape: asked again; No closes without sending.
        self.leave_by_escape(simulator, program, a11y, "No", ["L00111011", "X"])

    def test_closing_with_a_lane_unsent_can_send_it(self):
        simulator, program, a11y = self.start_connected()
        self.toggle_lane(program, a11y, 5)
        self.leave_by_escape(simulator, program, a11y, "Yes", ["L00101111", "X"])
        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
