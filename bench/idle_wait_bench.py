#!/usr/bin/python3
"""How much CPU the window's thread burns while it waits on a timer that has gone silent: the
window connects to a simulated timer that answers the connect and then nothing, and Refresh
then waits out the read limit on each of its six queries (about 13 s). Measured from the
kernel's account of the main thread's run time, from the key press to the last query given up.
Run on a private X display, with the accessibility bridge off, as most desktops run it."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

TARGET_MS = 20.0
CONNECT_COMMANDS = 8  # "V", "yub" and the six queries of the first read
SILENT_READ = "read  (no reply within"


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
            # The press itself (the key, the button's animation, the busy pointer) is paid
            # once; from the first query given up on, the thread does nothing but wait.
            guikit.wait_for("the first query given up", lambda: silent_reads(trace) >= 1,
                            timeout=10, interval=0.01)
            waiting_thread, waiting_wall = thread_cpu_ns(pid, pid), time.monotonic()
            guikit.wait_for("the refresh to give up", lambda: silent_reads(trace) >= 6,
                            timeout=40, interval=0.05)
            waiting_ms = (thread_cpu_ns(pid, pid) - waiting_thread) / 1e6
            waiting_s = time.monotonic() - waiting_wall
            thread_ms = (thread_cpu_ns(pid, pid) - start_thread) / 1e6
            all_ms = (process_cpu_ns(pid) - start_all) / 1e6
            sleeps = thread_wakeups(pid, pid) - start_sleeps
            wall_s = time.monotonic() - start_wall
        finally:
            program.close()
            simulator.close()
    print(f"silent-timer refresh: {wall_s:.1f} s of waiting")
    print(f"window thread CPU   : {thread_ms:7.1f} ms   (target <= {TARGET_MS:.0f} ms)")
    print(f"  of it, waiting    : {waiting_ms:7.1f} ms   over the last {waiting_s:.1f} s,"
          " after the first query given up")
    print(f"whole process CPU   : {all_ms:7.1f} ms")
    print(f"window thread sleeps: {sleeps:7d}      (each one a wake-up after it)")


if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
