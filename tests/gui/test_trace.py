#!/usr/bin/python3
"""The window started with --trace: its connect, the silent wait for "V" included, and its
release on closing are recorded by the serial link, line by line."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

EVENT = re.compile(r"^ *\d+\.\d{3} ms  (.*)$")


def events(lines):
    """The trace's lines after the header, with the times dropped and checked to rise."""
    times, texts = [], []
    for line in lines:
        match = EVENT.match(line)
        assert match, f"not an event line: {line!r}"
        times.append(float(line.split()[0]))
        texts.append(match.group(1))
    assert times == sorted(times), times
    return texts


class WindowTrace(guikit.WindowTestCase):
    def test_connect_and_close_are_traced(self):
        simulator = guikit.Simulator(self.config, "--silent-to-version")
        self.addCleanup(simulator.close)
        trace = os.path.join(self.config.path, "line.trace")
        program, a11y = self.start_program(args=("--trace", trace))
        guikit.connect(program, a11y)
        guikit.wait_for("the settings", lambda: a11y.label_starting("Detect"))
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)

        version = subprocess.run([guikit.program_path(), "--version"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        device = os.path.realpath(os.path.join(self.config.path, "zelvora", "ports", "COM9"))
        with open(trace) as file:
            lines = file.read().splitlines()
        self.assertEqual(lines[0], f"{version} on COM9 ({device})")
        self.assertEqual(events(lines[1:]), [
            'sent  "V"',
            "read  (no reply within 2 s)",
            'sent  "X"',
            r'read  "RACE MODE\x0d\x0a"',
            "read  (no reply within 2 s)",
            'sent  "yub"',
            r'read  "SETUP\x0d\x0a"',
            'sent  "T?"', r'read  "T030\x0d\x0a"',
            'sent  "F?"', r'read  "F1\x0d\x0a"',
            'sent  "G?"', r'read  "G1\x0d\x0a"',
            'sent  "S?"', r'read  "S1\x0d\x0a"',
            'sent  "D?"', r'read  "D0\x0d\x0a"',
            'sent  "L?"', r'read  "L00111111\x0d\x0a"',
            'sent  "X"',
        ])


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
