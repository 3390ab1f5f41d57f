#!/usr/bin/env python3
"""What a user, a file system or the environment hands the three programs comes back escaped in
every message: a control byte, a newline, a C1 control or a byte that is no UTF-8 in an argument,
a file name, a port name or an environment value is shown as \\xHH, never raw, and never starts
a line of its own. Valid UTF-8 stays itself."""
import os
import signal
import subprocess
import tempfile
import unittest

PROGRAMS = {name: os.environ[var] for name, var in
            (("zelvora", "ZELVORA_BIN"), ("zelvora-cli", "ZELVORA_CLI_BIN"),
             ("zelvora-sim", "ZELVORA_SIM_BIN")) if var in os.environ}

# Each hostile text and how every program shows it.
HOSTILE = [
    ("title", b"4\x1b]0;owned\x075", b"4\\x1b]0;owned\\x075"),
    ("newline", b"b\nzelvora-cli: b9", b"b\\x0azelvora-cli: b9"),
    ("c1", b"x\xc2\x9b2J", b"x\\xc2\\x9b2J"),
    ("not-utf8", b"\xff\xc4rger", b"\\xff\\xc4rger"),
    ("utf8", "\u00c4rger".encode(), "\u00c4rger".encode()),
]

# (program, arguments, environment, what the message says around the text), with T for the
# hostile text; stderr unless the text is in the ready line on stdout.
CASES = [
    ("zelvora-cli", [b"--T"], {}, b"unknown option '--S'"),
    ("zelvora-cli", [b"T"], {}, b"unknown command 'S'"),
    ("zelvora-cli", [b"set", b"T", b"1"], {}, b"unknown setting 'S'"),
    ("zelvora-cli", [b"--port", b"COM9", b"set", b"timeout", b"T"], {},
     b"the timeout must be a whole number from 0 to 255, not 'S'"),
    ("zelvora-cli", [b"--trace", b"/nonexistent/T", b"--port", b"COM9", b"show"], {},
     b"cannot append to the trace file '/nonexistent/S'"),
    ("zelvora-cli", [b"--port", b"COM9", b"show"], {b"ZELVORA_TRACE": b"/nonexistent/T"},
     b"cannot append to the trace file '/nonexistent/S'"),
    ("zelvora-cli", [b"apply", b"/nonexistent/T"], {}, b"cannot read /nonexistent/S:"),
    ("zelvora-cli", [b"--port", b"T", b"show"], {}, b"Timer not responding on S"),
    ("zelvora-sim", [b"--T"], {}, b"unknown option '--S'"),
    ("zelvora-sim", [b"T"], {}, b"unexpected argument 'S'"),
    ("zelvora-sim", [b"--stop-after", b"T"], {}, b"not a count: S"),
    ("zelvora-sim", [b"--state", b"/nonexistent/T"], {},
     b"cannot keep the settings in '/nonexistent/S'"),
    ("zelvora", [b"--T"], {}, b"unknown option '--S'"),
    ("zelvora", [b"T"], {}, b"unexpected argument 'S'"),
    ("zelvora", [b"--trace", b"/nonexistent/T"], {},
     b"cannot append to the trace file '/nonexistent/S'"),
    ("zelvora", [], {b"DISPLAY": b":T"}, b"cannot open display ':S'"),
]


def raw_control_bytes(output):
    """The bytes in output a terminal would act on, or that are no UTF-8 (newlines aside)."""
    found = []
    try:
        text = output.decode("utf-8")
    except UnicodeDecodeError as error:
        return [f"no UTF-8 at byte {error.start}"]
    for character in text:
        code = ord(character)
        if character != "\n" and (code < 0x20 or 0x7f <= code <= 0x9f):
            found.append(hex(code))
    return found


class Environment:
    """A private config home, with a port map folder whose COM1 to COM32 lead nowhere."""

    def __init__(self):
        self.home = tempfile.TemporaryDirectory(prefix="zelvora-shown-")
        ports = os.path.join(self.home.name, "zelvora", "ports")
        os.makedirs(ports)
        for n in range(1, 33):
            os.symlink("/nonexistent", os.path.join(ports, f"COM{n}"))
        self.ports = ports

    def variables(self, extra=None):
        env = {k.encode(): v.encode() for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZELVORA_TRACE")}
        env[b"XDG_CONFIG_HOME"] = self.home.name.encode()
        env.update(extra or {})
        return env


def replace(words, text):
    return [word.replace(b"T", text) if word != b"COM9" else word for word in words]


class EveryMessageShowsTextEscaped(unittest.TestCase):
    def setUp(self):
        self.environment = Environment()
        self.addCleanup(self.environment.home.cleanup)

    def check_output(self, result, program, shown):
        for stream in (result.stdout, result.stderr):
            self.assertEqual(raw_control_bytes(stream), [], stream)
        self.assertIn(shown, result.stderr)
        # Every line is the program's own: none was started by the text.
        for line in result.stderr.decode().splitlines():
            self.assertTrue(line.startswith(program + ": ") or line.startswith("Try '"), line)

    def test_arguments_file_names_and_environment_values(self):
        for program, words, env, message in CASES:
            if program not in PROGRAMS:
                continue
            for label, text, shown in HOSTILE:
                with self.subTest(program=program, words=words, text=label):
                    extra = {key: value.replace(b"T", text) for key, value in env.items()}
                    result = subprocess.run(
                        [PROGRAMS[program].encode(), *replace(words, text)],
                        env=self.environment.variables(extra), capture_output=True, timeout=30,
                        stdin=subprocess.DEVNULL)
                    self.assertNotEqual(result.returncode, 0)
                    self.check_output(result, program, message.replace(b"S", shown))

    @unittest.skipUnless("zelvora-sim" in PROGRAMS, "zelvora-sim is not built")
    def test_the_simulators_ready_line_and_the_trace_header_name_the_port_escaped(self):
        for label, text, shown in HOSTILE:
            with self.subTest(text=label):
                sim = subprocess.Popen([PROGRAMS["zelvora-sim"].encode(), b"--fast", b"--port",
                                        text], env=self.environment.variables(),
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    ready = sim.stdout.readline()
                    self.assertEqual(raw_control_bytes(ready), [], ready)
                    self.assertTrue(ready.startswith(shown + b" /dev/"), ready)
                    if "zelvora-cli" not in PROGRAMS:
                        continue
                    trace = os.path.join(self.environment.home.name, "trace.log")
                    result = subprocess.run(
                        [PROGRAMS["zelvora-cli"].encode(), b"--trace", trace.encode(), b"--port",
                         text, b"show"], env=self.environment.variables(), capture_output=True,
                        timeout=30, stdin=subprocess.DEVNULL)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(raw_control_bytes(result.stdout), [], result.stdout)
                    self.assertIn(b"Port:           " + shown + b" (/dev/", result.stdout)
                    with open(trace, "rb") as log:
                        header = log.readline()
                    os.unlink(trace)
                    self.assertEqual(raw_control_bytes(header), [], header)
                    self.assertIn(b" on " + shown + b" (/dev/", header)
                finally:
                    sim.send_signal(signal.SIGTERM)
                    sim.communicate(timeout=10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
