#!/usr/bin/python3
"""Race setups in the real window, through the desktop's own file dialog: Save Setup writes the
timer's settings to the file typed into it, Open Setup on a timer set otherwise shows what would
change and sends the setters only once Yes is pressed; a file that cannot be used sends
nothing."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

READ_LINES = ["T?", "F?", "G?", "S?", "D?", "L?"]
CONNECT_LINES = ["V", "yub"] + READ_LINES
# A timer set unlike a fresh simulator in the timeout, the finish line and the lanes.
RACE_DAY = "timeout=20\nfinish=0\ngate=1\nsegment=1\ndigit=0\nlanes=001011\n"
SAVE_TITLE = "Save the timer's settings as a race setup"
OPEN_TITLE = "Open a race setup to send to the timer"


class Setups(guikit.WindowTestCase):
    def simulator(self, name, *options):
        simulator = guikit.Simulator(self.config, *options,
                                     transcript=os.path.join(self.config.path, f"{name}.txt"))
        self.addCleanup(simulator.close)
        return simulator

    def choose_file(self, program, a11y, title, path):
        """Types a path into the desktop's file dialog and confirms it with the dialog's own
        button: Ctrl+L opens the location field in an open dialog; a save dialog's name field
        takes a path as it is. (Return may go to the field's completion list instead.)"""
        dialog = guikit.wait_for(f"the file dialog {title!r}", lambda: program.find_window(title))
        program.xdotool("windowfocus", "--sync", dialog)
        if title == OPEN_TITLE:
            program.xdotool("key", "--clearmodifiers", "ctrl+l")
        program.xdotool("key", "--clearmodifiers", "ctrl+a")
        program.xdotool("type", "--delay", "20", path)
        # The main window's buttons are "Open Setup..." and "Save Setup...".
        button = a11y.wait_find("push button", "Open" if title == OPEN_TITLE else "Save")
        program.click_at(*a11y.centre(button))
        guikit.wait_for("the file dialog to close", lambda: program.find_window(title) is None)

    @staticmethod
    def whole_line(path):
        """The file's text once it ends its line, which the window writes last."""
        if not os.path.exists(path):
            return None
        with open(path) as file:
            text = file.read()
        return text if text.endswith("\n") else None

    def click(self, program, a11y, label):
        program.click_at(*a11y.centre(a11y.find("push button", label)))

    def box_lines(self, a11y):
        box = a11y.wait_find("alert")
        labels = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]
        return box, "\n".join(labels).split("\n")

    def press(self, program, a11y, box, button):
        program.click_at(*a11y.centre(a11y.find("push button", button, box)))
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)

    def test_a_setup_saved_from_one_timer_is_sent_to_another_after_yes(self):
        state = os.path.join(self.config.path, "race-day.state")
        with open(state, "w") as file:
            file.write(RACE_DAY)
        first = self.simulator("first", "--state", state)
        program, a11y = self.start_program(env={"HOME": self.config.path})
        guikit.connect(program, a11y)

        folder = os.path.join(self.config.path, "setups")
        os.makedirs(folder)
        setup = os.path.join(folder, "race-day.json")
        self.click(program, a11y, "Save Setup...")
        self.choose_file(program, a11y, SAVE_TITLE, setup)
        guikit.wait_for("the settings read", lambda: first.sent() == CONNECT_LINES + READ_LINES)
        saved = guikit.wait_for("the setup file", lambda: self.whole_line(setup))
        self.assertIn('"timeout": 20, "finish": "low"', saved)
        self.assertIn('"lanes": [1, 2, 4]', saved)

        # The spare timer: a fresh simulator under the same name.
        self.click(program, a11y, "Disconnect")
        guikit.wait_for("the disconnect",
                        lambda: a11y.enabled(a11y.find("push button", "Connect")))
        first.close()
        spare = self.simulator("spare")
        guikit.connect(program, a11y)

        self.click(program, a11y, "Open Setup...")
        self.choose_file(program, a11y, OPEN_TITLE, setup)
        box, lines = self.box_lines(a11y)
        self.assertEqual(lines[1:4], ["timeout 30 -> 20", "finish high -> low",
                                      "lanes 1,2,3,4,5,6 -> 1,2,4"])
        shot = os.path.join(guikit.screenshot_dir(), "setup-preview.png")
        program.screenshot(shot, window=program.find_window("zelvora"))
        print(f"screenshot: {shot}", file=sys.stderr)
        self.assertEqual(spare.sent(), CONNECT_LINES + READ_LINES)  # nothing sent yet

        self.press(program, a11y, box, "Yes")
        guikit.wait_for("the read-back", lambda: spare.sent()[-1:] == ["L?"]
                        and len(spare.sent()) > len(CONNECT_LINES) + len(READ_LINES) + 3)
        self.assertEqual(spare.sent(), CONNECT_LINES + READ_LINES
                         + ["T020", "F0", "L00001011"] + READ_LINES)
        self.assertEqual(a11y.text(a11y.find("text", "Race Timeout")), "20")
        self.close_with_key(program)

    def test_a_setup_that_cannot_be_used_sends_nothing(self):
        simulator = self.simulator("timer")
        # The dialog starts in the home folder while no setup has been opened or saved.
        program, a11y = self.start_program(env={"HOME": self.config.path})
        guikit.connect(program, a11y)
        setup = os.path.join(self.config.path, "bad.json")
        with open(setup, "w") as file:
            file.write('{"timeout": 300}\n')

        self.click(program, a11y, "Open Setup...")
        self.choose_file(program, a11y, OPEN_TITLE, setup)
        box, lines = self.box_lines(a11y)
        self.assertEqual(lines[0], "This setup cannot be used; nothing was sent to the timer.")
        self.assertIn('"timeout"', lines[1])
        self.press(program, a11y, box, "OK")
        self.assertEqual(simulator.sent(), CONNECT_LINES)
        self.close_with_key(program)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
