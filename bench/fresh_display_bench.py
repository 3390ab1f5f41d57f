#!/usr/bin/python3
"""The window started 200 times in a row, each time on a fresh X display that resets when its
last client leaves (as a server started bare does) and that no other program uses: how many
starts showed the window, how many failed (and how), and the time from launch to the window's
controls, seen over the accessibility bus so that the bench itself is no client of the
display."""
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

STARTS = 200


def one_start(config):
    """Seconds to the controls, or the failure as the program told it."""
    display = guikit.VirtualDisplay(reset_when_idle=True)
    try:
        start = time.monotonic()
        program = guikit.Program(display, config)
        try:
            a11y = guikit.Accessibility(program)
            deadline = start + 20
            while time.monotonic() < deadline:
                if program.process.poll() is not None:
                    return (f"status {program.process.returncode}:"
                            f" {program.stderr().strip()[:100]}")
                if a11y.find("push button", "Connect"):
                    took = time.monotonic() - start
                    program.process.send_signal(signal.SIGTERM)
                    status = program.wait_exit()
                    return took if status == 0 else f"status {status} at the end"
                time.sleep(0.01)
            return "no window within 20 s"
        finally:
            program.close()
    finally:
        display.close()


def main():
    config = guikit.ConfigHome()
    times, failures = [], {}
    try:
        for _ in range(STARTS):
            outcome = one_start(config)
            if isinstance(outcome, float):
                times.append(outcome)
            else:
                failures[outcome] = failures.get(outcome, 0) + 1
    finally:
        config.close()
    print(f"starts on a fresh display: {len(times)} of {STARTS} showed the window")
    for failure, count in sorted(failures.items()):
        print(f"  failed {count} times: {failure}")
    if times:
        print(f"launch to controls: median {statistics.median(times) * 1000:.0f} ms,"
              f" worst {max(times) * 1000:.0f} ms")


if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
