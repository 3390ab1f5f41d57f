#!/usr/bin/python3
"""Start-up next to a plain dialog of the same toolkit with the same controls (made from the
window's template by bench/bare_dialog.cpp): the time from launch to the window being mapped,
and the peak resident memory, of each.

In a translated language the bare dialog takes the locale (the toolkit then loads its own
catalogs, as it does for the window), and a copy of the window that finds no catalog of its
own runs beside them, to show what loading the window's catalog adds by itself.

They run in turns on one private X display, in the order A B B A so that none always goes
first, with the same environment: the accessibility bridge off, and a config home as a
returning user has it (the last port in the store, no port map). The first round only warms
the caches; the figures are medians of the rounds after it, each ratio the median of the
rounds' own ratios. "Mapped" is the server's MapNotify for the top-level window, seen by a
listener on the root window; the peak memory is read once the program has gone idle after it
(painted). The processor time each used until mapped is shown too: it leaves out the waits
on the X server and on other programs."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

ROUNDS = 21
TARGET_RATIO = 1.05
IDLE_S = 0.15  # no processor time used for this long after mapping: painting is done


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


def cpu_ns(pid):
    """Processor time of all the process's threads so far."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as file:
                total += int(file.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that has just ended
    return total


def wait_idle(pid, timeout=5.0):
    deadline = time.monotonic() + timeout
    used = cpu_ns(pid)
    while time.monotonic() < deadline:
        time.sleep(IDLE_S)
        now = cpu_ns(pid)
        if now == used:
            return
        used = now


def run_once(command, env, watcher):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.next_map()
        cpu_ms = cpu_ns(process.pid) / 1e6
        wait_idle(process.pid)
    finally:
        # Killed outright: a window closing as asked would add its own ending to the peak.
        process.kill()
        _, _, usage = os.wait4(process.pid, 0)
    return (mapped - start) * 1000.0, usage.ru_maxrss / 1024.0, cpu_ms


def catalog_withheld_copy(folder):
    """The window's program alone in `folder`: started from there, it finds no catalog of its
    own (none beside it, none in ../share/locale), while the toolkit's catalogs stay."""
    copy = os.path.join(folder, "zelvora")
    shutil.copy2(guikit.program_path(), copy)
    return copy


def print_figures(language, results, ours, theirs):
    median = {name: [statistics.median(figure) for figure in zip(*runs)]
              for name, runs in results.items()}
    # Each ratio is the median of the rounds' own ratios: the runs of a round share the
    # machine's load of the moment, which drifts from round to round on a shared machine.
    ratio = [statistics.median(z / b for z, b in zip(mine, other))
             for mine, other in zip(zip(*results[ours]), zip(*results[theirs]))]
    z, bare = median[ours], median[theirs]
    print(f"in {language}: {ours} against {theirs}")
    print(f"median of {ROUNDS} rounds   {ours[:18]:>18}  {theirs[:18]:>18}   ratio   target")
    print(f"launch to mapped  {z[0]:15.1f} ms  {bare[0]:15.1f} ms   {ratio[0]:5.2f}   "
          f"<= {TARGET_RATIO}")
    print(f"peak resident     {z[1]:15.1f} MB  {bare[1]:15.1f} MB   {ratio[1]:5.2f}   "
          f"<= {TARGET_RATIO}")
    print(f"CPU until mapped  {z[2]:15.1f} ms  {bare[2]:15.1f} ms   {ratio[2]:5.2f}")


def measure(language, translated):
    """The figures with the window and the bare dialog started in `language`.

    In English neither loads a catalog. In a translated language the window loads its own and
    has the toolkit speak the language too; the bare dialog then takes the locale as a
    translated program of the toolkit does, and a copy of the window that finds no catalog of
    its own shows what loading the catalog itself costs."""
    bare = [os.environ["ZELVORA_BARE_DIALOG_BIN"]] + (["--follow-language"] if translated else [])
    programs = {"zelvora": [guikit.program_path()], "bare dialog": bare}
    display = guikit.VirtualDisplay()
    home = returning_user_home()
    withheld = tempfile.mkdtemp(prefix="zelvora-bench-")
    if translated:
        programs["zelvora, no catalog"] = [catalog_withheld_copy(withheld)]
    results = {name: [] for name in programs}
    env = dict(os.environ, DISPLAY=display.name, XDG_CONFIG_HOME=home, GTK_A11Y="none",
               NO_AT_BRIDGE="1", LC_ALL=language, LANGUAGE="",
               LOCPATH=os.environ.get("ZELVORA_TEST_LOCALES", ""))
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
        shutil.rmtree(withheld, ignore_errors=True)
    print_figures(language, results, "zelvora", "bare dialog")
    if translated:
        print_figures(language, results, "zelvora", "zelvora, no catalog")


def main():
    measure("C.UTF-8", translated=False)
    # With a catalog loaded, when the build has made the German locale for its tests, and the
    # catalogs are not installed system-wide, where a copy of the window would find them.
    locales = os.environ.get("ZELVORA_TEST_LOCALES", "")
    if os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
        if os.path.exists("/usr/share/locale/de/LC_MESSAGES/zelvora.mo"):
            print("in de_DE.UTF-8: not measured, the catalogs are installed system-wide")
        else:
            measure("de_DE.UTF-8", translated=True)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
