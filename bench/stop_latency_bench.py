#!/usr/bin/python3
"""How long a stop signal takes to end each program while it waits for a timer that trickles
its reply, a byte every 1.5 s: the signal comes between two bytes of the version, a random
moment into the gap, and the time is from the signal to the program's exit ("X" sent and the
port closed on the way). zelvora-cli runs `show`; the window is connecting, on a private X
display, with the accessibility bridge off. Each signal in turn; the figures are the median and
the worst of all rounds, next to the 1 s they must stay within."""
import os
import random
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "gui"))
import guikit  # noqa: E402

TRICKLE_MS = 1500
ROUNDS_PER_SIGNAL = 3
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
LIMIT_S = 1.0


def first_byte_out(simulator):
    guikit.wait_for("the version's first byte", lambda: len(simulator.conversation()) >= 2,
                    timeout=10, interval=0.005)
    # Somewhere in the wait for the second byte.
    time.sleep(random.uniform(0.0, TRICKLE_MS / 1000 * 0.8))


def stopped_after(process, signum):
    start = time.monotonic()
    process.send_signal(signum)
    process.wait(timeout=20)
    return time.monotonic() - start


def cli_round(config, signum):
    simulator = guikit.Simulator(config, "--trickle", str(TRICKLE_MS))
    try:
        env = dict(os.environ, XDG_CONFIG_HOME=config.path)
        cli = subprocess.Popen([os.environ["ZELVORA_CLI_BIN"], "--port", "COM9", "show"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first_byte_out(simulator)
        took = stopped_after(cli, signum)
        simulator.sent_ending(lambda line: line == "X")
        return took
    finally:
        simulator.close()


def window_round(display, config, signum):
    simulator = guikit.Simulator(config, "--trickle", str(TRICKLE_MS))
    program = guikit.Program(display, config, env={"GTK_A11Y": "none", "NO_AT_BRIDGE": "1"})
    try:
        program.wait_mapped()
        program.type_text("COM9")
        program.keys("Tab", "space")  # from the port field to Connect, and press it
        first_byte_out(simulator)
        took = stopped_after(program.process, signum)
        simulator.sent_ending(lambda line: line == "X")
        return took
    finally:
        program.close()
        simulator.close()


def report(name, times):
    print(f"{name:12s}: median {statistics.median(times) * 1000:6.1f} ms, worst"
          f" {max(times) * 1000:6.1f} ms over {len(times)} stops   (limit {LIMIT_S * 1000:.0f} ms)")


def main():
    cli, window = [], []
    with guikit.session() as (display, config):
        for signum in SIGNALS:
            for _ in range(ROUNDS_PER_SIGNAL):
                cli.append(cli_round(config, signum))
                window.append(window_round(display, config, signum))
    print(f"a stop while the timer trickles a byte every {TRICKLE_MS} ms,"
          " from the signal to the exit:")
    report("zelvora-cli", cli)
    report("zelvora", window)


if __name__ == "__main__":
    guikit.run_on_private_bus()
    main()
