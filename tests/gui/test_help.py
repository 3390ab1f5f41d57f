#!/usr/bin/python3
"""Help where the user is, in the real window: the port box has a visible label that names it
to a screen reader and that Alt+P leads to; its list shows each port's device beside the name
while a pick puts the bare name into the field; every control that does something has a
tooltip, naming the zelvora-cli setting where it changes one; F1 and Help open the window's
help and Escape or Close shut it; About tells the version and the licence. Pictures of the
open list and of the help go into the screenshot folder."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

SETTING_OF = {
    "Set": "timeout",
    "Change Starting Gate Mode": "gate",
    "Change Finish Line Mode": "finish",
    "Set Active Lanes": "lanes",
    "Change Segment Mode": "segment",
    "Change Digit Mode": "digit",
    "Lane1": "lanes",
    "Lane6": "lanes",
}


def version():
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")) as top:
        return re.search(r"project\(\s*\w+\s+VERSION\s+([\d.]+)", top.read()).group(1)


class Help(guikit.WindowTestCase):
    def setUp(self):
        super().setUp()
        self.simulator = guikit.Simulator(self.config)
        self.addCleanup(self.simulator.close)
        self.program, self.a11y = self.start_program()

    def test_the_port_box_is_labelled_and_its_list_describes_each_port(self):
        program, a11y = self.program, self.a11y
        self.assertIsNotNone(a11y.find("label", "Port:"))
        combo = a11y.find("combo box", "Port")
        self.assertIsNotNone(combo, "the port box has no accessible name")
        field = a11y.find("text", "Port", combo)
        self.assertIsNotNone(field, "the port box's field has no accessible name")

        program.keys("Tab")
        guikit.wait_for("the focus off the port box", lambda: not a11y.focused(field))
        program.keys("alt+p")
        guikit.wait_for("Alt+P in the port box", lambda: a11y.focused(field))

        program.keys("ctrl+a", "BackSpace")
        device = os.path.realpath(os.path.join(self.config.ports, "COM9"))
        program.keys("alt+Down")
        entry = f"COM9{guikit.ENTRY_SEPARATOR}{device}"
        item = a11y.wait_find("menu item", entry, combo)
        program.screenshot(os.path.join(guikit.screenshot_dir(), "port-list-described.png"),
                           window="root", painted_share=0.1)
        program.click_at(*a11y.centre(item))
        guikit.wait_for("the bare name in the field", lambda: a11y.text(field) == "COM9")
        self.assertIn(device, combo.description)

        guikit.connect(program, a11y)
        self.assertEqual(self.simulator.sent()[:1], ["V"])
        self.close_with_key(program)

    def test_every_control_says_what_it_does(self):
        a11y = self.a11y
        # Tooltips are made once the window shows.
        about = a11y.find("push button", "About")
        guikit.wait_for("the tooltips", lambda: about.description != "")
        described = a11y.find_all(lambda n: n is not None and n.getRoleName() in (
            "push button", "check box", "text", "combo box"))
        names = set()
        for node in described:
            if node.getRoleName() == "push button" and node.name in ("Up", "Down"):
                continue  # the timeout's arrows: described on the up-down as a whole
            with self.subTest(role=node.getRoleName(), name=node.name):
                self.assertNotEqual(node.description, "")
                names.add(node.name)
                if node.name in SETTING_OF:
                    self.assertIn(f"(zelvora-cli setting: {SETTING_OF[node.name]})",
                                  node.description)
        self.assertTrue(set(SETTING_OF) <= names, set(SETTING_OF) - names)
        self.close_with_key(self.program)

    def test_f1_and_help_open_the_help_and_about_tells_version_and_licence(self):
        program, a11y = self.program, self.a11y
        for opening, closing in (("F1", "Escape"), ("button", "button")):
            with self.subTest(opening=opening, closing=closing):
                if opening == "F1":
                    program.keys("F1")
                else:
                    program.click_at(*a11y.centre(a11y.find("push button", "Help")))
                helper = a11y.wait_find("dialog", "Zelvora Help")
                text = a11y.text(guikit.wait_for("the help's text",
                                                 lambda: a11y.find("text", None, helper)))
                for word in ("Race Timeout", "Active Lanes", "Save Setup", "zelvora-cli", "F1"):
                    self.assertIn(word, text)
                if opening == "F1":
                    program.screenshot(os.path.join(guikit.screenshot_dir(), "help.png"),
                                       window="root", painted_share=0.1)
                    program.keys(closing)
                else:
                    program.click_at(*a11y.centre(a11y.find("push button", "Close", helper)))
                guikit.wait_for("the help to close",
                                lambda: a11y.find("dialog", "Zelvora Help") is None)

        program.click_at(*a11y.centre(a11y.find("push button", "About")))
        box = a11y.wait_find("alert")
        shown = " ".join(n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box))
        self.assertIn(f"Zelvora, version {version()}", shown)
        self.assertIn("MIT licence", shown)
        program.keys("Return")
        guikit.wait_for("the About box to close", lambda: a11y.find("alert") is None)

        # Still the same window, and nothing went to the timer.
        self.assertTrue(a11y.enabled(a11y.find("push button", "Connect")))
        self.assertEqual(self.simulator.sent(), [])
        self.close_with_key(program)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
