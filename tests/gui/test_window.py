#!/usr/bin/python3
"""The real window: it opens captioned "Zelvora" with the port map's ports in sorted text order,
every control reachable through the accessibility tree, closes on Escape with status 0, and the
toolkit prints no warnings. Without a display the program says so in one line."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402


class WindowOpens(guikit.WindowTestCase):
    def test_ports_listed_in_text_order_and_escape_ends_with_status_0(self):
        # A name of the user's own is listed beside the COM names.
        for name in ("COM3", "COM10", "FINISHLINE", "COM2", "COM200"):
            self.config.add_port(name)
        program, a11y = self.start_program()

        self.assertEqual(program.xdotool("getwindowname", program.window), "Zelvora")
        combo = a11y.wait_find("combo box")
        items = guikit.wait_for("the port list", lambda: a11y.list_entries(combo))
        ours = [name for name in items
                if name in ("COM3", "COM10", "FINISHLINE", "COM2", "COM200")]
        self.assertEqual(ours, ["COM10", "COM2", "COM200", "COM3", "FINISHLINE"])
        # Real adapters may add ttyUSB/ttyACM ports; the whole list is still in text order.
        self.assertEqual(items, sorted(items, key=str.lower))
        self.assertFalse(any(name in items for name in ("COM1", "COM4", "COM32")))

        self.close_with_key(program)

    def test_every_control_reachable_with_role_name_and_state(self):
        program, a11y = self.start_program()
        expected = {
            # role, name: enabled with no port open
            ("push button", "Connect"): True,
            ("push button", "Disconnect"): False,
            ("push button", "Refresh"): False,
            ("push button", "Set"): False,
            ("push button", "Change Finish Line Mode"): False,
            ("push button", "Set Active Lanes"): False,
            ("push button", "Change Segment Mode"): False,
            ("push button", "Change Digit Mode"): False,
            ("push button", "Change Starting Gate Mode"): False,
            ("push button", "Close"): True,
            ("push button", "Up"): True,
            ("push button", "Down"): True,
            ("check box", "Lane1"): True,
            ("check box", "Lane6"): True,
            ("text", "Race Timeout"): True,
            ("label", "Active Lanes:"): True,
            ("label", "Version 1.23"): True,
        }
        for (role, name), enabled in expected.items():
            with self.subTest(role=role, name=name):
                node = a11y.find(role, name)
                self.assertIsNotNone(node, f"no {role} named {name!r}")
                self.assertEqual(a11y.enabled(node), enabled)
        timeout = a11y.find("text", "Race Timeout")
        self.assertEqual(a11y.text(timeout), "0")
        # The bound texts start blank: the template's placeholder never shows.
        self.assertEqual(a11y.find("label", "Static"), None)
        self.close_with_key(program)


class LauncherFindsTheWindow(guikit.WindowTestCase):
    def test_desktop_entry_names_the_window_class(self):
        # A desktop ties a window to its launcher (icon, name) by the window's class.
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist",
                             "org.zelvora.Zelvora.desktop")
        keys = dict(line.split("=", 1) for line in open(entry, encoding="utf-8")
                    if "=" in line)
        program, _ = self.start_program()
        env = dict(os.environ, DISPLAY=self.display.name)
        wm_class = subprocess.run(["xprop", "-id", program.window, "WM_CLASS"], env=env,
                                  capture_output=True, text=True, check=True).stdout
        self.assertEqual(wm_class.split("=")[1].split(", ")[1].strip().strip('"'),
                         keys["StartupWMClass"].strip())
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


class WindowIcon(guikit.WindowTestCase):
    # The 256 px picture is the launcher's only; a window's icon is never drawn that large.
    SIZES = (16, 32, 48, 128)

    def offered_icons(self, window):
        """The images of _NET_WM_ICON by size, each a list of ARGB pixels, transparent ones
        as 0."""
        env = dict(os.environ, DISPLAY=self.display.name)
        text = subprocess.run(["xprop", "-len", "4000000", "-id", window, "-notype",
                               "-f", "_NET_WM_ICON", "32c", " $0+", "_NET_WM_ICON"], env=env,
                              capture_output=True, text=True, check=True).stdout
        values = [int(value) for value in text.split(" ", 1)[1].split(",")]
        icons = {}
        while values:
            width, height = values[0], values[1]
            # A transparent pixel is transparent whatever colour it keeps underneath.
            icons[width] = [pixel if pixel >> 24 else 0
                            for pixel in values[2:2 + width * height]]
            self.assertEqual(width, height)
            values = values[2 + width * height:]
        return icons

    def launcher_icon(self, size):
        """The launcher's PNG of that size as ARGB pixels, transparent ones as 0."""
        png = os.path.join(os.path.dirname(guikit.program_path()), "dist", "icons",
                           f"{size}x{size}", "org.zelvora.Zelvora.png")
        rgba = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True,
                              check=True).stdout
        pixels = []
        for i in range(0, len(rgba), 4):
            r, g, b, a = rgba[i:i + 4]
            pixels.append(0 if a == 0 else (a << 24) | (r << 16) | (g << 8) | b)
        return pixels

    def test_offers_the_window_sizes_with_the_launchers_pixels(self):
        program, _ = self.start_program()
        icons = self.offered_icons(program.window)
        self.assertEqual(sorted(icons), list(self.SIZES))
        for size in self.SIZES:
            self.assertEqual(icons[size], self.launcher_icon(size), f"{size} px")
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


class WithoutDisplay(unittest.TestCase):
    def run_without(self, **env):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")}
        environment.update(env)
        return subprocess.run([guikit.program_path()], env=environment, capture_output=True,
                              text=True, timeout=20)

    def test_says_so_in_one_line_and_fails(self):
        cases = {
            "no DISPLAY": ({}, "no display (DISPLAY is not set)"),
            "a display nobody serves": ({"DISPLAY": ":7391"}, "cannot open display ':7391'"),
            "a compositor nobody serves": (
                {"WAYLAND_DISPLAY": "zelvora-nobody"},
                "cannot reach the Wayland compositor 'zelvora-nobody'"),
            # The toolkit's order: Wayland first, unless told X11 first.
            "neither served": ({"WAYLAND_DISPLAY": "zelvora-nobody", "DISPLAY": ":7391"},
                               "cannot reach the Wayland compositor 'zelvora-nobody'"),
            "neither served, X11 first": (
                {"WAYLAND_DISPLAY": "zelvora-nobody", "DISPLAY": ":7391",
                 "GDK_BACKEND": "x11,wayland"}, "cannot open display ':7391'"),
            "only X11 wanted": ({"WAYLAND_DISPLAY": "zelvora-nobody", "GDK_BACKEND": "x11"},
                                "no display (DISPLAY is not set)"),
        }
        for label, (env, why) in cases.items():
            with self.subTest(label):
                result = self.run_without(**env)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stderr, f"zelvora: cannot open a window: {why}\n")
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
