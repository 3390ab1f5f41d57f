#!/usr/bin/env python3
"""zelvora and zelvora-sim on the command line, GNU style: --help and --version on stdout with
exit 0 before any window or line is opened, and a short two-line refusal with exit 2."""
import os
import subprocess
import tempfile
import unittest

VERSION = os.environ["ZELVORA_VERSION"]
PROGRAMS = {name: os.environ[var] for name, var in
            (("zelvora", "ZELVORA_BIN"), ("zelvora-sim", "ZELVORA_SIM_BIN")) if var in os.environ}


def run(program, *args, display=None, trace=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZELVORA_TRACE")}
    if display:
        env["DISPLAY"] = display
    if trace:
        env["ZELVORA_TRACE"] = trace
    # A private config home: nothing a run might publish or store reaches the user's.
    env["XDG_CONFIG_HOME"] = os.path.join(os.environ.get("TMPDIR", "/tmp"), "zelvora-cli-test")
    return subprocess.run([PROGRAMS[program], *args], env=env, capture_output=True, text=True,
                          timeout=30)


def refusal(program, problem):
    return f"{program}: {problem}\nTry '{program} --help'.\n"


class CommandLineTest(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        # A display that does not exist: any attempt to reach it would fail the run.
        for program in PROGRAMS:
            for display in (None, ":31999"):
                for args, first_line in ((["--help"], f"Usage: {program} [OPTION]..."),
                                         (["-h"], f"Usage: {program} [OPTION]..."),
                                         (["--version"], f"{program} {VERSION}")):
                    with self.subTest(program=program, args=args, display=display):
                        result = run(program, *args, display=display)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertEqual(result.stdout.splitlines()[0], first_line)
                        self.assertEqual(result.stderr, "")

    def test_refused_command_lines_exit_2_with_two_lines(self):
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["--bogus=1"], "unknown option '--bogus=1'"),
            (["-x"], "unknown option '-x'"),
            (["--version=2"], "option '--version' takes no argument"),
            (["stray"], "unexpected argument 'stray'"),
        ]
        sim_only = [
            (["--port"], "option '--port' needs an argument"),
            (["--stop-after", "x"], "not a count: x"),
        ]
        for program in PROGRAMS:
            for args, problem in cases + (sim_only if program == "zelvora-sim" else []):
                with self.subTest(program=program, args=args):
                    result = run(program, *args)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(result.stderr, refusal(program, problem))

    def test_help_or_version_before_a_fault_is_obeyed(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                result = run(program, "--version", "--bogus")
                self.assertEqual((result.returncode, result.stdout), (0, f"{program} {VERSION}\n"))

    @unittest.skipUnless("zelvora" in PROGRAMS, "zelvora is not built")
    def test_window_without_display_says_so_in_one_line(self):
        # None named, and one named where no server listens.
        for display, why in ((None, "no display (DISPLAY is not set)"),
                             (":31999", "cannot open display ':31999'")):
            with self.subTest(display=display):
                result = run("zelvora", display=display)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr, f"zelvora: cannot open a window: {why}\n")

    @unittest.skipUnless("zelvora" in PROGRAMS, "zelvora is not built")
    def test_window_refuses_a_trace_file_it_cannot_append_to(self):
        # Refused before the display is looked for (none is given here), and without waiting:
        # a FIFO that nobody reads would hold an open for writing for ever.
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "trace.fifo")
            os.mkfifo(fifo)
            for path, why in (("/nonexistent/trace.log", "No such file or directory"),
                              (fifo, "it is neither a regular file nor a terminal"),
                              (folder, "Is a directory")):
                for given in ("--trace", "ZELVORA_TRACE"):
                    with self.subTest(path=path, given=given):
                        if given == "--trace":
                            result = run("zelvora", "--trace", path)
                        else:
                            result = run("zelvora", trace=path)
                        self.assertEqual(result.returncode, 2)
                        self.assertEqual(result.stdout, "")
                        self.assertEqual(result.stderr, "zelvora: cannot append to the trace"
                                                        f" file '{path}': {why}\n")

if __name__ == "__main__":
    unittest.main(verbosity=2)
