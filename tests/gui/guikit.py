"""Running the real window on a private X display and looking at it as a person (or a screen
reader) would: the accessibility tree for what is shown, xdotool for keys and clicks.

Every session has its own display, its own D-Bus session bus (for the accessibility tree) and
its own XDG_CONFIG_HOME with a port map in which COM1-COM32 are masked, so no test ever opens
the machine's /dev/ttyS* ports. Waits poll with a bound; nothing sleeps and hopes.
"""
import contextlib
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import tty
import unittest
import warnings

BUS_MARKER = "ZELVORA_GUI_PRIVATE_BUS"


def run_on_private_bus():
    """Re-runs this script inside its own D-Bus session (once), so the program and the test
    share an accessibility bus that nothing else sees. The bus daemons' chatter is dropped; the
    test's own output keeps the original stdout and stderr."""
    skip_unless_tools()
    if os.environ.get(BUS_MARKER):
        out_fd, err_fd = (int(fd) for fd in os.environ[BUS_MARKER].split(","))
        os.dup2(out_fd, 1)
        os.dup2(err_fd, 2)
        return
    if shutil.which("dbus-run-session") is None:
        sys.exit("dbus-run-session is missing (Debian package dbus)")
    out_fd, err_fd = os.dup(1), os.dup(2)
    # The accessibility bus puts its socket in the runtime directory: a private one keeps
    # sessions running side by side apart.
    runtime = tempfile.mkdtemp(prefix="zelvora-gui-run-")
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, **{BUS_MARKER: f"{out_fd},{err_fd}"})
    verbose = bool(os.environ.get("ZELVORA_GUI_VERBOSE"))
    try:
        with open(os.devnull, "w") as quiet:
            code = subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv,
                                   env=env, pass_fds=(out_fd, err_fd),
                                   stdout=None if verbose else quiet,
                                   stderr=None if verbose else quiet)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(code)


def skip_unless_tools():
    """Exits with 77 (skipped, for CTest) when the machine lacks what these tests drive."""
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "dbus-run-session")
               if shutil.which(tool) is None]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("pyatspi (python3-pyatspi, with /usr/bin/python3)")
    if missing:
        print("skipped: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)


def wait_for(what, probe, timeout=10.0, interval=0.03):
    """Calls probe() until it returns something true, and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def end_politely(process):
    """SIGTERM, so that the process can clean up after itself; a kill only if it does not
    end within 10 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class VirtualDisplay:
    """An Xvfb server on a display number it picks itself. It stays as it is when its last
    client leaves, unless it is to reset then, as a server started bare does; such a server
    also notes each client's coming and going (client_changes)."""

    def __init__(self, width=1280, height=1024, reset_when_idle=False):
        read_end, write_end = os.pipe()
        self.audit = tempfile.TemporaryFile() if reset_when_idle else None
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", *(["-audit", "4"] if reset_when_idle else ["-noreset"])],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=self.audit or subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode()

    def client_changes(self):
        """How many clients the server had after each client came or went, in order."""
        self.audit.seek(0)
        counts, count = [], 0
        for line in self.audit.read().decode(errors="replace").splitlines():
            if " connected from " in line:
                count += 1
            elif line.endswith(" disconnected"):
                count -= 1
            else:
                continue
            counts.append(count)
        return counts

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        if self.audit:
            self.audit.close()


class Weston:
    """A Wayland compositor (weston) showing its output in a window on an X display: nested so,
    it has a seat (keyboard and pointer), which GTK needs and a headless weston lacks. Its
    socket lies in the session's runtime directory."""

    def __init__(self, display, width=1024, height=768, debug=False):
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if not runtime:
            raise RuntimeError("weston needs XDG_RUNTIME_DIR (run_on_private_bus sets one)")
        self.socket = f"zelvora-weston-{os.getpid()}-{display.name.lstrip(':')}"
        self.display_name = display.name
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--socket={self.socket}",
             f"--width={width}", f"--height={height}", "--idle-time=0",
             *(["--debug"] if debug else [])],
            env=dict(os.environ, DISPLAY=display.name), stdout=self.log, stderr=self.log)
        path = os.path.join(runtime, self.socket)

        def ready():
            if self.process.poll() is not None:
                raise AssertionError(f"weston ended with status {self.process.returncode}:"
                                     f" {self.output()}")
            return os.path.exists(path)
        wait_for("the compositor's socket", ready, timeout=20)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def x_window(self):
        """The X window that shows the compositor's output: keys typed into it reach the
        client that has the compositor's keyboard focus."""
        for line in self.output().splitlines():
            if " output " in line and "window id " in line:
                return line.rsplit("window id ", 1)[1].strip()
        raise AssertionError("weston named no window of its output")

    def take_keyboard(self):
        """Gives the compositor the X display's keyboard for good, as a desktop has it from
        the start: focus that comes to its X window later makes it take the keyboard from its
        active window, which may stay without."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.x_window()], check=True,
                       env=dict(os.environ, DISPLAY=self.display_name), capture_output=True)

    def screenshot(self, path):
        """A picture of the compositor's output, taken by the compositor itself (needs
        debug=True). A capture of the X window that shows it would take the keyboard from the
        compositor for a moment, and a Wayland client may not get it back."""
        folder = tempfile.mkdtemp(prefix="zelvora-weston-shot-")
        try:
            subprocess.run(["weston-screenshooter"], cwd=folder, timeout=20, check=True,
                           env=dict(os.environ, WAYLAND_DISPLAY=self.socket),
                           capture_output=True)
            taken = [name for name in os.listdir(folder) if name.endswith(".png")]
            if len(taken) != 1:
                raise AssertionError(f"weston-screenshooter left {taken}")
            shutil.move(os.path.join(folder, taken[0]), path)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def views(self):
        """What the compositor shows, as (description, (x, y, width, height)) pairs, from its
        scene graph; needs a compositor started with debug=True."""
        result = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True,
                                env=dict(os.environ, WAYLAND_DISPLAY=self.socket), timeout=10,
                                check=True)
        views, description = [], None
        for line in result.stdout.splitlines():
            line = line.strip()
            if line.startswith("View "):
                description = line
            elif line.startswith("position:") and description:
                x0, y0, x1, y1 = (int(n) for n in
                                  line.replace("(", " ").replace(")", " ").replace(",", " ")
                                  .replace("->", " ").split()[1:5])
                views.append((description, (x0, y0, x1 - x0, y1 - y0)))
                description = None
        return views

    def close(self):
        end_politely(self.process)
        self.log.close()


class PortHolder:
    """A pseudo-terminal whose far end this process holds open, so the device stays there."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.master)
        self.path = os.ttyname(self.slave)

    def close(self):
        os.close(self.slave)
        os.close(self.master)


class ConfigHome:
    """A private XDG_CONFIG_HOME whose port map masks COM1-COM32 (the machine's ttyS ports)."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="zelvora-gui-")
        self.ports = os.path.join(self.path, "zelvora", "ports")
        os.makedirs(self.ports)
        for n in range(1, 33):
            os.symlink(os.path.join(self.path, "masked"), os.path.join(self.ports, f"COM{n}"))
        self.holders = []

    def unmask(self, name):
        """Lets a simulator publish under a masked name: it never replaces what it did not make."""
        link = os.path.join(self.ports, name)
        if os.path.islink(link) and os.readlink(link) == os.path.join(self.path, "masked"):
            os.unlink(link)

    def add_port(self, name):
        """Publishes a fresh pty under a COM name (replacing a mask)."""
        holder = PortHolder()
        self.holders.append(holder)
        link = os.path.join(self.ports, name)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(holder.path, link)
        return holder

    def profile(self):
        store = os.path.join(self.path, "Tavrick", "zelvora.ini")
        if not os.path.exists(store):
            return ""
        with open(store) as file:
            return file.read()

    def close(self):
        for holder in self.holders:
            holder.close()
        shutil.rmtree(self.path, ignore_errors=True)


def program_path():
    for candidate in (os.environ.get("ZELVORA_BIN"),
                      os.path.join(os.path.dirname(__file__), "..", "..", "build", "zelvora")):
        if candidate and os.access(candidate, os.X_OK):
            return os.path.abspath(candidate)
    raise SystemExit("set ZELVORA_BIN to the zelvora program")


class Program:
    """zelvora running on a display, with its stderr kept for inspection."""

    def __init__(self, display, config, dpi_scale=None, env=None, args=()):
        environment = dict(os.environ)
        environment.update(DISPLAY=display.name, XDG_CONFIG_HOME=config.path,
                           GTK_A11Y="atspi", NO_AT_BRIDGE="0", LC_ALL="C.UTF-8")
        environment.pop("WAYLAND_DISPLAY", None)
        environment.pop("GDK_SCALE", None)
        if dpi_scale:
            environment["GDK_DPI_SCALE"] = str(dpi_scale)
        environment.update(env or {})
        self.stderr_file = tempfile.TemporaryFile()
        self.display = display
        self.process = subprocess.Popen([program_path(), *args], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        self.window = None

    def wait_mapped(self, caption="Zelvora", timeout=15.0):
        """The X window id of the visible top-level window with this exact caption."""
        def probe():
            if self.process.poll() is not None:
                raise AssertionError(f"zelvora ended early with status {self.process.returncode}:"
                                     f" {self.stderr()}")
            return self.find_window(caption)
        self.window = wait_for(f"a window captioned {caption!r}", probe, timeout)
        return self.window

    def find_window(self, caption):
        """A visible top-level window captioned exactly so (xdotool's search ignores case)."""
        for window in self.xdotool("search", "--onlyvisible", "--name", f"^{caption}$",
                                   check=False).split():
            if self.xdotool("getwindowname", window, check=False) == caption:
                return window
        return None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display.name),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)} failed: {result.stderr}")
        return result.stdout.strip()

    def keys(self, *keys):
        """Keys typed into the focused window (GTK ignores keys sent to an unfocused one)."""
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("type", "--delay", "20", text)

    def click_at(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def screenshot(self, path, window=None, painted_share=0.3):
        """A picture of a window once it has painted (a window not yet drawn shows black):
        once its mean brightness reaches painted_share, which a picture of the whole screen,
        black around the windows, reaches only in part."""
        env = dict(os.environ, DISPLAY=self.display.name)

        def painted():
            subprocess.run(["import", "-window", window or self.window, path], env=env,
                           check=True)
            mean = subprocess.run(["convert", path, "-format", "%[fx:mean]", "info:"],
                                  capture_output=True, text=True, check=True).stdout
            return float(mean) > painted_share
        wait_for(f"{path} to show a painted window", painted, timeout=10, interval=0.1)

    def wait_exit(self, timeout=10.0):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"zelvora did not end; its stderr: {self.stderr()!r}") from None

    def stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode(errors="replace")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr_file.close()


def screenshot_dir():
    """Where tests leave their pictures for a person to look at: ZELVORA_GUI_SHOTS, else a
    folder beside the program."""
    folder = os.environ.get("ZELVORA_GUI_SHOTS") or os.path.join(
        os.path.dirname(program_path()), "tests", "gui", "screenshots")
    os.makedirs(folder, exist_ok=True)
    return folder


def simulator_path():
    path = os.environ.get("ZELVORA_SIM_BIN") or os.path.join(
        os.path.dirname(program_path()), "zelvora-sim")
    if not os.access(path, os.X_OK):
        raise SystemExit("set ZELVORA_SIM_BIN to the zelvora-sim program")
    return path


def read_conversation(transcript):
    """The lines of a zelvora-sim transcript as (direction, text) pairs in order: "in" for a
    line sent to the timer, "out" for its reply. The transcript has one byte a row,
    "<microseconds> <in|out> <hex byte> [<character>]" (sim/transcript.h); CR is dropped and LF
    ends a line, as does a change of direction."""
    lines, current, direction = [], "", None
    with open(transcript) as file:
        rows = file.readlines()
    for row in rows:
        parts = row.split()
        if len(parts) < 3:
            continue
        byte = int(parts[2], 16)
        if parts[1] != direction:
            if current:
                lines.append((direction, current))
            current, direction = "", parts[1]
        if byte == 0x0A:
            lines.append((direction, current))
            current = ""
        elif byte != 0x0D:
            current += chr(byte)
    if current:
        lines.append((direction, current))
    return lines


class Simulator:
    """zelvora-sim published under a COM name in a config home's port map, logging every byte
    to a transcript (by default in that home). It runs --fast unless told otherwise: tests look
    at what is said, and the 9600-baud pace would only make them slow.

    config None publishes in the user's own port map, as a person running the simulator does;
    a transcript must then be named. stderr goes to Popen as it is (a file keeps the reason a
    simulator refused to start)."""

    def __init__(self, config, *options, port="COM9", timeout=10.0, fast=True, transcript=None,
                 stderr=None):
        self.transcript = transcript or os.path.join(config.path, f"{port}-transcript.txt")
        self.port = port
        env = dict(os.environ)
        if config is not None:
            config.unmask(port)
            env["XDG_CONFIG_HOME"] = config.path
        pace = ["--fast"] if fast else []
        self.process = subprocess.Popen(
            [simulator_path(), "--port", port, *pace, "--transcript", self.transcript, *options],
            env=env, stdout=subprocess.PIPE, stderr=stderr)
        try:
            ready = self._ready_line(timeout)
        except BaseException:
            self.close()
            raise
        # Only once this line is out is the port map entry there for the program to find.
        self.ready = ready
        if not ready.startswith(port + " "):
            status = self.process.poll()
            self.close()
            ended = "" if status is None else f" (it ended with status {status})"
            raise AssertionError(f"zelvora-sim did not report {port} ready: {ready!r}{ended}")

    def _ready_line(self, timeout):
        """Its first line of output; a simulator that hangs or dies fails the wait instead of
        blocking it."""
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                raise AssertionError(f"zelvora-sim printed no ready line in {timeout:.0f} s")
            chunk = os.read(self.process.stdout.fileno(), 256)
            if not chunk:
                # It closed its output, so it is ending: wait for the status that says how.
                self.process.wait(timeout=10)
                break
            line += chunk
        return line.decode(errors="replace").strip()

    def conversation(self):
        """The lines sent to the timer ("in") and its replies ("out") so far, in order."""
        return read_conversation(self.transcript)

    def sent(self):
        """The lines the timer has received so far, in order."""
        return [text for direction, text in self.conversation() if direction == "in"]

    def sent_ending(self, last_line_matches, timeout=5.0):
        """The lines received, once the last one matches: the simulator writes down what it
        read on its own time, maybe after the program that wrote it has ended."""
        wait_for("the closing line in the transcript",
                 lambda: self.sent()[-1:] and last_line_matches(self.sent()[-1]), timeout)
        return self.sent()

    def close(self):
        # SIGTERM, not a kill: the simulator then removes its own port map entry.
        end_politely(self.process)
        self.process.stdout.close()


class Accessibility:
    """The program's accessibility tree, as a screen reader sees it."""

    def __init__(self, program):
        import pyatspi  # Debian's python3-pyatspi; run with /usr/bin/python3
        # pyatspi still calls older Atspi names; those notices are not about our code.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        # The window answers between its handlers only: a connect on a loaded or emulated
        # machine keeps it busy well past the library's default of 0.8 s, after which a query
        # fails instead of being answered late.
        pyatspi.setTimeout(5000, 60000)
        self.pyatspi = pyatspi
        self.program = program

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.program.process.pid:
                    return app
            except Exception:  # an application going away mid-walk
                continue
        return None

    def find_all(self, predicate, root=None):
        """Every descendant of root (the application by default) that predicate accepts, in
        document order. The window changes while it is walked (a connect fills in labels, a
        box opens): a child that has gone by the time it is reached or asked is passed by,
        where the toolkit's own walk would stop on it."""
        root = root or self.application()
        if root is None:
            return []
        found = []

        def walk(node):
            try:
                children = [node.getChildAtIndex(index) for index in range(node.childCount)]
            except Exception:  # the node itself went away mid-walk
                return
            for child in children:
                if child is None:
                    continue
                try:
                    accepted = predicate(child)
                except Exception:  # gone between being listed and being asked
                    continue
                if accepted:
                    found.append(child)
                walk(child)

        walk(root)
        return found

    def find(self, role, name=None, root=None):
        def match(node):
            return node is not None and node.getRoleName() == role and (
                name is None or node.name == name)
        found = self.find_all(match, root)
        return found[0] if found else None

    def wait_find(self, role, name=None, root=None, timeout=10.0):
        return wait_for(f"{role} {name!r}", lambda: self.find(role, name, root), timeout)

    def enabled(self, node):
        return node.getState().contains(self.pyatspi.STATE_ENABLED)

    def focused(self, node):
        return node.getState().contains(self.pyatspi.STATE_FOCUSED)

    def checked(self, node):
        return node.getState().contains(self.pyatspi.STATE_CHECKED)

    def text(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def extents(self, node):
        """(x, y, width, height) of a node on the screen."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def centre(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def label_starting(self, prefix):
        """The text of the first label that starts so: texts the timer fills in vary after a
        fixed opening."""
        found = self.find_all(lambda n: n is not None and n.getRoleName() == "label"
                              and n.name.startswith(prefix))
        return found[0].name if found else None

    def list_entries(self, combo):
        """The port names a combo box's list holds, without the device the open list shows
        beside each."""
        return [node.name.partition(ENTRY_SEPARATOR)[0] for node in self.find_all(
            lambda n: n is not None and n.getRoleName() == "menu item", combo)]

    def focused_node(self):
        found = self.find_all(lambda node: node is not None and self.focused(node)
                              and node.getRoleName() not in ("dialog", "frame", "alert"))
        return found[-1] if found else None


# Between a port's name and its device in the open list.
ENTRY_SEPARATOR = "  \u2014  "


def press(node):
    """Presses a button through the accessibility interface, as a screen reader does: it needs
    no screen position, which a Wayland client does not know."""
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == "click":
            actions.doAction(index)
            return
    raise AssertionError(f"{node.name!r} offers no click")


def connect(program, a11y, port="COM9"):
    """Types the port into the window and clicks Connect; returns once Disconnect is live,
    which the window allows only when the timer has answered. Whatever the box held (the only
    port present is filled in at the start) is typed over."""
    program.keys("ctrl+a")
    program.type_text(port)
    program.click_at(*a11y.centre(a11y.find("push button", "Connect")))
    disconnect = a11y.find("push button", "Disconnect")
    wait_for("the connection", lambda: a11y.enabled(disconnect))


@contextlib.contextmanager
def session():
    """A private display and config home; yields (display, config)."""
    display = VirtualDisplay()
    config = ConfigHome()
    try:
        yield display, config
    finally:
        config.close()
        display.close()


class WindowTestCase(unittest.TestCase):
    """A test with a display and config home of its own, gone after it."""

    def setUp(self):
        self.display = VirtualDisplay()
        self.config = ConfigHome()
        self.addCleanup(self.display.close)
        self.addCleanup(self.config.close)

    def start_program(self, args=(), env=None):
        """The window, once it shows its controls; killed after the test if still running."""
        program = Program(self.display, self.config, args=args, env=env)
        self.addCleanup(program.close)
        program.wait_mapped()
        a11y = Accessibility(program)
        a11y.wait_find("push button", "Connect")
        return program, a11y

    def close_with_key(self, program, key="Escape"):
        """Closes the window by a key: it ends with status 0 and reports no trouble."""
        program.keys(key)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(toolkit_warnings(program.stderr()), [])


# Toolkit warnings, and sanitizer reports when the program is built with them.
TROUBLE = ("Gtk-", "Gdk-", "GLib-", "GLib-GObject-", "CRITICAL", "WARNING", "Pango-", "atk-",
           "dbind-", "runtime error:", "Sanitizer")


def toolkit_warnings(stderr):
    return [line for line in stderr.splitlines() if any(mark in line for mark in TROUBLE)]
