#!/usr/bin/python3
"""The window on a Wayland compositor (weston, nested in a private X display): it connects and
sets the timeout there, and SIGTERM still releases the timer. The check for a display asks the
compositor alone: the X display named beside it is never connected to."""
import os
import shutil
import signal
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

CONNECT_LINES = ["V", "yub", "T?", "F?", "G?", "S?", "D?", "L?"]


class XDisplayWatch:
    """An X display number on which nothing but a count answers: every connection made to it
    is counted and closed at once."""

    def __init__(self):
        self.connections = 0
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for number in range(6000, 6100):
            try:
                # Where X clients look first on Linux: the abstract socket of display :N.
                self.listener.bind(f"\0/tmp/.X11-unix/X{number}")
                break
            except OSError:
                continue
        else:
            raise RuntimeError("no free X display number")
        self.name = f":{number}"
        self.listener.listen(8)
        self.thread = threading.Thread(target=self._count, daemon=True)
        self.thread.start()

    def _count(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            connection.close()

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        self.thread.join(timeout=5)


@unittest.skipIf(shutil.which("weston") is None, "weston is missing (Debian package weston)")
class OnWayland(unittest.TestCase):
    def test_connect_set_and_sigterm_on_a_wayland_compositor(self):
        display = guikit.VirtualDisplay()
        self.addCleanup(display.close)
        compositor = guikit.Weston(display)
        self.addCleanup(compositor.close)
        config = guikit.ConfigHome()
        self.addCleanup(config.close)
        watch = XDisplayWatch()
        self.addCleanup(watch.close)
        simulator = guikit.Simulator(config)
        self.addCleanup(simulator.close)

        program = guikit.Program(display, config,
                                 env={"WAYLAND_DISPLAY": compositor.socket, "DISPLAY": watch.name})
        self.addCleanup(program.close)
        a11y = guikit.Accessibility(program)
        connect = a11y.wait_find("push button", "Connect", timeout=20)

        field = a11y.find("text", None, a11y.find("combo box"))
        field.queryEditableText().setTextContents("COM9")
        guikit.press(connect)
        guikit.wait_for("the connection",
                        lambda: a11y.enabled(a11y.find("push button", "Disconnect")))
        timeout = a11y.find("text", "Race Timeout")
        timeout.queryEditableText().setTextContents("45")
        guikit.press(a11y.find("push button", "Set"))
        self.assertEqual(simulator.sent_ending(lambda line: line.startswith("T0")),
                         CONNECT_LINES + ["T045"])
        shot = os.path.join(guikit.screenshot_dir(), "wayland-connected.png")
        program.screenshot(shot, window="root")
        print(f"screenshot: {shot}", file=sys.stderr)

        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(simulator.sent_ending(lambda line: line == "X"),
                         CONNECT_LINES + ["T045", "X"])
        self.assertEqual(watch.connections, 0, "an X connection was made")
        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
