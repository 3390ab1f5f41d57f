#!/usr/bin/python3
"""The port box says what the name in it leads to, to a screen reader as the accessible
description of the box and of its field (the same text is its tooltip), and says it anew as
the name is typed."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


PORT_TIP = ("The serial port the timer is plugged into: choose it from the list or type its "
            "name.")


def leads_to(description):
    """What the port box's description says the name in it leads to, under what the box is
    for."""
    first, _, rest = description.partition("\n")
    return rest if first == PORT_TIP else None


class PortDescription(guikit.WindowTestCase):
    def test_the_description_follows_the_typed_name(self):
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        device = os.path.realpath(os.path.join(self.config.ports, "COM9"))
        self.assertTrue(device.startswith("/dev/pts/"), device)

        self.program, self.a11y = self.start_program()
        combo = self.a11y.find("combo box")
        field = self.a11y.find("text", None, combo)
        guikit.wait_for("focus in the port box", lambda: self.a11y.focused(field))
        # The only port present is filled in, and described; an empty box describes nothing.
        guikit.wait_for("COM9 filled in and described",
                        lambda: self.a11y.text(field) == "COM9" and leads_to(combo.description) == device)
        self.program.keys("ctrl+a", "BackSpace")
        guikit.wait_for("nothing described", lambda: leads_to(combo.description) == "")

        self.program.type_text("COM9")
        guikit.wait_for("the simulator's device as the description",
                        lambda: leads_to(combo.description) == device and leads_to(field.description) == device)
        self.program.keys("BackSpace")
        guikit.wait_for("'no device' for COM", lambda: leads_to(combo.description) == "no device")
        self.program.type_text("9")
        guikit.wait_for("the device again", lambda: leads_to(combo.description) == device)

        # Opening the list makes it anew and leaves the description as it was.
        self.program.keys("alt+Down")
        guikit.wait_for("COM9 in the list",
                        lambda: self.a11y.find("menu item", f"COM9{guikit.ENTRY_SEPARATOR}{device}", combo) is not None)
        self.program.xdotool("key", "Escape")
        self.assertEqual(leads_to(combo.description), device)
        # Picking an entry puts its name into the field, and the description follows.
        self.program.keys("BackSpace")
        guikit.wait_for("'no device' for COM", lambda: leads_to(combo.description) == "no device")
        self.program.keys("alt+Down")
        guikit.wait_for("COM9 in the list",
                        lambda: self.a11y.find("menu item", f"COM9{guikit.ENTRY_SEPARATOR}{device}", combo) is not None)
        # Straight to the open list, which holds the keyboard.
        self.program.xdotool("key", "Down", "Return")
        guikit.wait_for("COM9 picked", lambda: self.a11y.text(field) == "COM9")
        guikit.wait_for("the device for the picked name", lambda: leads_to(combo.description) == device)

        self.close_with_key(self.program)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
