#!/usr/bin/python3
"""How much CPU the window's thread burns while it waits on a timer that has gone silent: the
window connects to a simulated timer that answers the connect and then nothing, and Refresh
then waits out the read limit on each of its six queries (about 13 s). Measured from the
kernel's account of the main thread's run time, from the key press until the window is at rest
again after the refresh (the settings shown, the pointer back), in three parts: the press, the
waiting, the end. Run on a private X display, with the accessibility bridge off, as most
desktops run it."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

TARGET_MS = 20.0
CONNECT_COMMANDS = 8  # "V", "yub" and the six queries of the first read
SILENT_READ = "read  (no reply within"
LOOK_INTERVAL_S = 0.005
SETTLED_S = 0.5


def thread_cpu_ns(pid, tid):
    """Run time of one thread in nanoseconds (schedstat), or from clock ticks without it."""
    try:
        with open(f"/proc/{pid}/task/{tid}/schedstat") as file:
            return int(file.read().split()[0])
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/task/{tid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def thread_wakeups(pid, tid):
    """Times the thread gave up the processor to wait (voluntary context switches)."""
    with open(f"/proc/{pid}/task/{tid}/status") as file:
        for line in file:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def process_cpu_ns(pid):
    return sum(thread_cpu_ns(pid, int(tid)) for tid in os.listdir(f"/proc/{pid}/task"))


def silent_reads(trace):
    with open(trace) as file:
        return sum(1 for line in file if SILENT_READ in line)


def cpu_before_give_up(pid, trace, count, timeout):
    """The thread's run time (and the clock) at the last look before the trace shows count
    queries given up."""
    deadline = time.monotonic() + timeout
    while True:
        seen = thread_cpu_ns(pid, pid), time.monotonic()
        if silent_reads(trace) >= count:
            return last
        if seen[1] > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {count} queries"
                                 " given up")
        last = seen
        time.sleep(LOOK_INTERVAL_S)


def cpu_once_settled(pid):
    """The thread's run time once it has done nothing for SETTLED_S: the refresh has ended and
    whatever it left to draw is drawn."""
    deadline = time.monotonic() + 10
    last, still_since = thread_cpu_ns(pid, pid), time.monotonic()
    while time.monotonic() - still_since < SETTLED_S:
        time.sleep(LOOK_INTERVAL_S)
        now = thread_cpu_ns(pid, pid)
        if now != last:
            last, still_since = now, time.monotonic()
        if time.monotonic() > deadline:
            raise AssertionError("the window did not come to rest after the refresh")
    return last


def main():
    with guikit.session() as (display, config):
        simulator = guikit.Simulator(config, "--stop-after", str(CONNECT_COMMANDS))
        trace = os.path.join(config.path, "line.trace")
        program = guikit.Program(display, config, args=("--trace", trace),
                                 env={"GTK_A11Y": "none", "NO_AT_BRIDGE": "1"})
        try:
            program.wait_mapped()
            program.type_text("COM9")
            # From the port field to Connect, and press it.
            program.keys("Tab", "space")
            guikit.wait_for("the connection", lambda: "L?" in simulator.sent(), timeout=20)
            guikit.wait_for("the settings read", lambda: "L0" in open(trace).read(), timeout=10)
            time.sleep(0.5)  # the window settles after showing the settings
            pid = program.process.pid
            program.keys("alt+r")
            start_wall = time.monotonic()
            start_thread, start_all = thread_cpu_ns(pid, pid), process_cpu_ns(pid)
            start_sleeps = thread_wakeups(pid, pid)
            # Each phase ends at the last look before the thread wakes to give a query up: it
            # sleeps there, so the look holds all the phase's work and none of the next one's.
            press_end, press_end_wall = cpu_before_give_up(pid, trace, 1, timeout=10)
            waiting_end, waiting_end_wall = cpu_before_give_up(pid, trace, 6, timeout=40)
            waiting_s = waiting_end_wall - press_end_wall
            settled = cpu_once_settled(pid)
            thread_ms = (settled - start_thread) / 1e6
            all_ms = (process_cpu_ns(pid) - start_all) / 1e6
            sleeps = thread_wakeups(pid, pid) - start_sleeps
            wall_s = time.monotonic() - start_wall - SETTLED_S
        finally:
            program.close()
            simulator.close()
    print(f"silent-timer refresh: {wall_s:.1f} s, from the key to the window at rest")
    print(f"window thread CPU   : {thread_ms:7.1f} ms   (target <= {TARGET_MS:.0f} ms)")
    print(f"  the press         : {(press_end - start_thread) / 1e6:7.1f} ms   the key, the busy"
          " pointer, the first query, and its wait")
    print(f"  the waiting       : {(waiting_end - press_end) / 1e6:7.1f} ms   the other five"
          f" queries, {waiting_s:.1f} s")
    print(f"  the end           : {(settled - waiting_end) / 1e6:7.1f} ms   the last query given"
          " up, the settings shown, the pointer back")
    print(f"whole process CPU   : {all_ms:7.1f} ms")
    print(f"window thread sleeps: {sleeps:7d}      (each one a wake-up after it)")

if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
