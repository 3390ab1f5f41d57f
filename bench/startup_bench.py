#!/usr/bin/python3
"""Start-up next to a plain dialog of the same toolkit with the same controls (made from the
window's template by bench/bare_dialog.cpp): the time from launch to the window being mapped,
and the peak resident memory, of each.

Both run in turns on one private X display, in the order A B B A so that neither always goes
first, with the same environment: the accessibility bridge off, and a config home as a
returning user has it (the last port in the store, no port map). The first round only warms
the caches; the figures are medians of the rounds after it. "Mapped" is the server's MapNotify
for the top-level window, seen by a listener on the root window."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

ROUNDS = 15
TARGET_RATIO = 1.05
SETTLE_S = 0.4  # after mapping, so that both have painted before their peak memory is read


class MapWatcher:
    """Notes the moment a top-level window is mapped on the display."""

    def __init__(self, display):
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
            env=dict(os.environ, DISPLAY=display.name), stdout=subprocess.PIPE, text=True)
        # xev says nothing once it listens; it is listening well before this.
        time.sleep(0.5)

    def next_map(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if line.startswith("MapNotify"):
                return time.monotonic()
            if not line:
                break
        raise AssertionError("no window was mapped")

    def close(self):
        self.process.terminate()
        self.process.wait()


def returning_user_home():
    home = tempfile.mkdtemp(prefix="zelvora-bench-")
    os.makedirs(os.path.join(home, "Tavrick"))
    with open(os.path.join(home, "Tavrick", "zelvora.ini"), "w") as store:
        store.write("[Settings]\nComPort=COM33\n")
    return home


def run_once(command, env, watcher):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.next_map()
        time.sleep(SETTLE_S)
    finally:
        process.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(process.pid, 0)
    return (mapped - start) * 1000.0, usage.ru_maxrss / 1024.0


def main():
    programs = {"zelvora": [guikit.program_path()],
                "bare dialog": [os.environ["ZELVORA_BARE_DIALOG_BIN"]]}
    results = {name: [] for name in programs}
    display = guikit.VirtualDisplay()
    home = returning_user_home()
    env = dict(os.environ, DISPLAY=display.name, XDG_CONFIG_HOME=home, GTK_A11Y="none",
               NO_AT_BRIDGE="1", LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    watcher = MapWatcher(display)
    try:
        for round_number in range(ROUNDS + 1):
            order = list(programs.items())
            if round_number % 2:
                order.reverse()
            for name, command in order:
                figures = run_once(command, env, watcher)
                if round_number > 0:
                    results[name].append(figures)
    finally:
        watcher.close()
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    median = {name: (statistics.median(t for t, _ in runs), statistics.median(m for _, m in runs))
              for name, runs in results.items()}
    z, bare = median["zelvora"], median["bare dialog"]
    print(f"median of {ROUNDS} rounds  zelvora    bare dialog   ratio   target")
    print(f"launch to mapped  {z[0]:7.1f} ms  {bare[0]:7.1f} ms    {z[0] / bare[0]:5.2f}   "
          f"<= {TARGET_RATIO}")
    print(f"peak resident     {z[1]:7.1f} MB  {bare[1]:7.1f} MB    {z[1] / bare[1]:5.2f}   "
          f"<= {TARGET_RATIO}")


if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
