#!/usr/bin/python3
"""The window on the track's 7-inch 800x480 touch panel, under X11 and under a Wayland shell
with a panel (weston's desktop shell): the window lies inside the screen's work area, every
control the focus reaches is scrolled into sight there, and whatever a finger aims at (buttons,
check boxes, the timeout's arrows) is at least 32 px each way without overlapping another; a
check box ticks from the corners of its target. On desktop screens the sizes stay as they were. Pictures of each go into the screenshot folder
(guikit.screenshot_dir) for a person to look at."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

TARGET = 32
TARGET_ROLES = ("push button", "check box")


def inside(inner, outer):
    x, y, width, height = inner
    ox, oy, owidth, oheight = outer
    return ox <= x and oy <= y and x + width <= ox + owidth and y + height <= oy + oheight


def overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
            and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


class OnX11:
    """The window straight on an X display with no panel: the work area is the screen, and
    the accessibility tree gives screen positions."""
    name = "x11"

    def __init__(self, case, width, height, dpi_scale, config):
        self.display = guikit.VirtualDisplay(width, height)
        case.addCleanup(self.display.close)
        self.program = guikit.Program(self.display, config, dpi_scale=dpi_scale)
        case.addCleanup(self.program.close)
        self.program.wait_mapped()
        self.size = (width, height)

    def work_area(self):
        return (0, 0, *self.size)

    def window(self):
        shell = self.program.xdotool("getwindowgeometry", "--shell", self.program.window)
        values = dict(line.split("=", 1) for line in shell.splitlines())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def on_screen(self, extents):
        return extents

    def ready_for_keys(self, a11y):
        """Keys typed reach the window: xdotool gives it the X focus with each."""

    def screenshot(self, path):
        self.program.screenshot(path, window="root")


class OnWayland:
    """The window on weston with its desktop shell, whose panel takes the top of the output.
    A Wayland client knows nothing of where it is: the compositor's scene graph tells where
    the window and the panel are, and the accessibility tree's positions are the window's."""
    name = "wayland"

    def __init__(self, case, width, height, dpi_scale, config):
        self.display = guikit.VirtualDisplay(width, height)
        case.addCleanup(self.display.close)
        self.compositor = guikit.Weston(self.display, width, height, debug=True)
        case.addCleanup(self.compositor.close)
        self.compositor.take_keyboard()
        self.program = guikit.Program(self.display, config, dpi_scale=dpi_scale,
                                      env={"WAYLAND_DISPLAY": self.compositor.socket})
        case.addCleanup(self.program.close)
        # Keys go to the compositor's window, which hands them to the focused client.
        self.program.window = self.compositor.x_window()
        self.size = (width, height)

    def view(self, marker):
        found = [rect for description, rect in self.compositor.views() if marker in description]
        return found[0] if found else None

    def work_area(self):
        # Listed from the start, sized once the shell has drawn it.
        panel = guikit.wait_for("the shell's panel", lambda: (
            lambda view: view if view and view[3] > 0 else None)(self.view("panel for output")))
        # The shell's panel lies along the top of the output.
        assert panel[:2] == (0, 0) and panel[2] == self.size[0], f"panel at {panel}"
        return (0, panel[3], self.size[0], self.size[1] - panel[3])

    def window(self):
        return guikit.wait_for("the window's view", lambda: self.view("window 'Zelvora'"))

    def ready_for_keys(self, a11y):
        """Keys typed reach the window once the compositor has made it the active one."""
        frame = a11y.wait_find("frame", "Zelvora")
        guikit.wait_for("the window to be active",
                        lambda: frame.getState().contains(a11y.pyatspi.STATE_ACTIVE))

    def on_screen(self, extents):
        x, y = self.window()[:2]
        return (extents[0] + x, extents[1] + y, extents[2], extents[3])

    def screenshot(self, path):
        self.compositor.screenshot(path)


class TouchScreen(unittest.TestCase):
    def start(self, screen_kind, width, height, dpi_scale=None):
        config = guikit.ConfigHome()
        self.addCleanup(config.close)
        simulator = guikit.Simulator(config)
        self.addCleanup(simulator.close)
        screen = screen_kind(self, width, height, dpi_scale, config)
        a11y = guikit.Accessibility(screen.program)
        a11y.wait_find("push button", "Connect", timeout=20)
        return screen, a11y, simulator

    @staticmethod
    def pane(a11y):
        """The scrolled canvas that holds every control of the window."""
        return a11y.wait_find("scroll pane")

    def targets(self, a11y):
        found = {}
        for node in a11y.find_all(lambda n: n is not None and n.getRoleName() in TARGET_ROLES,
                                  self.pane(a11y)):
            found[(node.getRoleName(), node.name)] = a11y.extents(node)
        return found

    def shot(self, screen, name):
        path = os.path.join(guikit.screenshot_dir(), name)
        screen.screenshot(path)
        print(f"screenshot: {path}", file=sys.stderr)

    def test_on_the_800x480_panel_all_is_reachable_and_sized_for_a_finger(self):
        cases = [(OnX11, None), (OnWayland, None), (OnX11, 1.5), (OnWayland, 1.5)]
        for kind, dpi_scale in cases:
            label = f"800x480-{kind.name}" + (f"-text-{int(dpi_scale * 100)}" if dpi_scale
                                              else "")
            with self.subTest(label):
                if kind is OnWayland and shutil.which("weston") is None:
                    self.skipTest("weston is missing (Debian package weston)")
                self.check_panel(kind, dpi_scale, label)

    def check_panel(self, kind, dpi_scale, label):
        screen, a11y, simulator = self.start(kind, 800, 480, dpi_scale)
        area = screen.work_area()
        # The compositor settles a maximized window in a few frames.
        try:
            guikit.wait_for("the window inside the work area",
                            lambda: inside(screen.window(), area))
        except AssertionError:
            self.fail(f"the window {screen.window()} is not inside the work area {area}")

        field = a11y.find("text", None, a11y.find("combo box"))
        field.queryEditableText().setTextContents("COM9")
        guikit.press(a11y.find("push button", "Connect"))
        guikit.wait_for("the connection",
                        lambda: a11y.enabled(a11y.find("push button", "Disconnect")))

        targets = self.targets(a11y)
        for name in (("push button", "Up"), ("push button", "Down"), ("check box", "Lane6"),
                     ("push button", "About")):
            self.assertIn(name, targets)
        for name, (_, _, width, height) in targets.items():
            self.assertGreaterEqual(min(width, height), TARGET, f"{name} is {width}x{height}")
        names = sorted(targets)
        for i, one in enumerate(names):
            for other in names[i + 1:]:
                self.assertFalse(overlap(targets[one], targets[other]),
                                 f"{one} {targets[one]} overlaps {other} {targets[other]}")

        screen.ready_for_keys(a11y)
        reached = self.tab_round(screen, a11y, area, label)
        # Round the tab order and back at the top: the timer's settings long shown by now.
        self.shot(screen, f"touch-{label}-top.png")
        focusable = {(n.getRoleName(), n.name) for n in a11y.find_all(
            lambda n: n is not None and n.getState().contains(a11y.pyatspi.STATE_FOCUSABLE)
            and a11y.enabled(n), self.pane(a11y))}
        self.assertEqual(set(reached), focusable)

        screen.program.keys("Escape")
        self.assertEqual(screen.program.wait_exit(), 0)
        self.assertEqual(guikit.toolkit_warnings(screen.program.stderr()), [])
        self.assertEqual(simulator.sent_ending(lambda line: line == "X")[-1], "X")

    def check_whole_area_clicks(self, screen, a11y, box):
        """A check box in sight ticks from anywhere in its target, beside and below its box
        too: a click in one corner ticks it, a click in the opposite corner unticks it."""
        was = a11y.checked(box)
        x, y, width, height = screen.on_screen(a11y.extents(box))
        for corner, checked in (((x + width - 2, y + height - 2), not was), ((x + 1, y + 1), was)):
            screen.program.click_at(*corner)
            guikit.wait_for(f"{box.name} {'ticked' if checked else 'unticked'} by a click at"
                            f" {corner}",
                            lambda: a11y.checked(box) == checked, timeout=5)

    def tab_round(self, screen, a11y, area, label):
        """Tabs once round the window; each control the focus reaches (and, beside the timeout
        field, its arrows) comes into sight inside the work area. Returns what was reached."""
        pane = self.pane(a11y)
        up, down = a11y.find("push button", "Up"), a11y.find("push button", "Down")

        def in_sight(*nodes):
            view = screen.on_screen(a11y.extents(pane))
            return all(inside(screen.on_screen(a11y.extents(node)), view)
                       and inside(screen.on_screen(a11y.extents(node)), area) for node in nodes)

        first = a11y.focused_node()
        reached = [(first.getRoleName(), first.name)]
        while True:
            before = a11y.focused_node()
            screen.program.keys("Tab")
            node = guikit.wait_for(f"the focus to move on after {reached}",
                                   lambda: (lambda n: n if n is not None and n != before
                                            else None)(a11y.focused_node()), timeout=5)
            name = (node.getRoleName(), node.name)
            self.assertLess(len(reached), 60, f"the focus never came back: {reached}")
            nodes = (node, up, down) if name == ("text", "Race Timeout") else (node,)
            try:
                guikit.wait_for(f"{name} in sight", lambda: in_sight(*nodes), timeout=5)
            except AssertionError as error:
                where = [screen.on_screen(a11y.extents(n)) for n in (pane, *nodes)]
                raise AssertionError(f"{error}: the view and it at {where}, the work area"
                                     f" {area}") from None
            if node == first:
                return reached
            reached.append(name)
            if name == ("check box", "Lane1"):
                self.check_whole_area_clicks(screen, a11y, node)
            if name == ("push button", "About"):
                self.shot(screen, f"touch-{label}-bottom.png")

    def test_desktop_screens_keep_the_desktop_sizes(self):
        sizes = {}
        for width, height in ((1280, 1024), (1024, 768)):
            screen, a11y, _ = self.start(OnX11, width, height)
            sizes[width] = {name: extents[2:] for name, extents in self.targets(a11y).items()}
            screen.program.keys("Escape")
            self.assertEqual(screen.program.wait_exit(), 0)
        self.assertEqual(sizes[1024], sizes[1280])
        # The mouse-sized look: a check box is a line of text tall.
        self.assertLess(sizes[1024][("check box", "Lane1")][1], TARGET)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
