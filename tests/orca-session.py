"""Works both programs by keyboard under the Orca screen reader and checks
what Orca says, read from its debug log.

  orca-session.py RACETALLY VOWELSORT WORDS_FILE

Everything runs in a private session made here: Xvfb, a window manager, a
D-Bus session bus, the accessibility bus, speech-dispatcher playing into a
null sound device, and Orca with its own home folder, in Russian. Ends with
status 77 (a skip) when Orca is not installed. Orca allows one instance per
user: this script waits for another one to end, and kills every process it
started by its PID when it ends.
"""
import ctypes
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import warnings

import sessiontools
from sessiontools import fail

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError):
    gi = None

SKIP = 77
# Generous: on a busy machine Orca and speech-dispatcher start slowly.
START_SECONDS = 60
SPEECH_SECONDS = 20
# The whole run, well inside the test's time-out, so that the clean-up runs.
RUN_SECONDS = 300

started = []


def skip(message):
    print(f"SKIP: {message}")
    sys.exit(SKIP)


def die_with_parent():
    ctypes.CDLL(None).prctl(1, signal.SIGKILL, 0, 0, 0)  # PR_SET_PDEATHSIG


def start(command, **kwargs):
    # Should this script be killed itself, what it started goes with it.
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent, **kwargs)
    started.append(process.pid)
    return process


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def kill_everything():
    # This process is the subreaper of all it started, daemons included
    # (speech-dispatcher and the accessibility bus detach themselves), so
    # they are all found among its descendants.
    while True:
        pids = set(started)
        todo = [os.getpid()]
        while todo:
            for child in children_of(todo.pop()):
                pids.add(child)
                todo.append(child)
        pids.discard(os.getpid())
        alive = [p for p in pids if os.path.exists(f"/proc/{p}")]
        if not alive:
            return
        for pid in alive:
            try:
                os.kill(pid, signal.SIGKILL)  # Orca ignores SIGTERM
            except ProcessLookupError:
                pass
        for pid in alive:
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass
        started.clear()


class SpeechLog:
    """Orca's debug output, read through a terminal so that it comes line by line."""

    def __init__(self, path):
        self.lines = []
        self.lock = threading.RLock()
        self.grown = threading.Condition(self.lock)  # notified on every new line
        # Orca's event queue as its log tells it: events queued, taken off
        # to be handled or pruned, and whether one is being handled now.
        self.queued = 0
        self.done = 0
        self.handling = False
        # Whether a chunk is being read, or a line is read only in part.
        self.reading = False
        self.partial = False
        # The key events Orca has finished with, pressed and released.
        self.keys = {"PRESSED": 0, "RELEASED": 0}
        self.file = open(path, "w", encoding="utf-8")
        self.master, slave = os.openpty()
        self.tty = os.ttyname(slave)
        self.slave = slave
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            select.select([self.master], [], [])
            with self.lock:
                self.reading = True
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.lock:
                self.reading = False
                self.partial = bool(pending)
                for raw in complete:
                    line = raw.decode("utf-8", "replace").rstrip("\r")
                    self.file.write(line + "\n")
                    self.lines.append(line)
                    self._count(line)
                self.file.flush()
                self.grown.notify_all()

    def _count(self, line):
        if "EVENT MANAGER: Queueing " in line:
            self.queued += 1
        elif "EVENT MANAGER: Dequeued " in line:
            self.done += 1
        elif "vvvvv PROCESS OBJECT EVENT" in line:
            self.handling = True
        elif "^^^^^ PROCESS OBJECT EVENT" in line:
            self.handling = False
        else:
            found = re.search(r"EVENT MANAGER: (\d+) events pruned", line)
            if found:
                self.done += int(found.group(1))
            found = re.search(r"\^\^\^\^\^ PROCESS ATSPI_KEY_(PRESSED|RELEASED)_EVENT", line)
            if found:
                self.keys[found.group(1)] += 1

    def mark(self):
        with self.lock:
            return len(self.lines)

    def idle(self):
        """Whether Orca has handled every event it has queued, as far as it has written."""
        with self.lock:
            return self.queued == self.done and not self.handling and self.caught_up()

    def caught_up(self):
        """Whether all that Orca has written so far is read into lines."""
        with self.lock:
            # The reader marks a read under the lock before it reads, so
            # while the lock is held unread output is still in the terminal.
            if self.reading or self.partial:
                return False
            unread = fcntl.ioctl(self.master, termios.FIONREAD, b"\0\0\0\0")
            return struct.unpack("i", unread)[0] == 0

    def queue_state(self):
        with self.lock:
            return f"{self.queued} queued, {self.done} handled or pruned"

    def keys_handled(self, kind):
        with self.lock:
            return self.keys[kind]

    def logged(self, text, since=0):
        with self.lock:
            return any(text in line for line in self.lines[since:])

    def spoken(self, since=0):
        with self.lock:
            lines = self.lines[since:]
        # A phrase that holds line breaks goes on over several log lines.
        result = []
        phrase = None
        for line in lines:
            if phrase is None:
                found = re.search(r"(?:SPEECH OUTPUT|SAY ALL[^:]*): '(.*)$", line)
                if not found:
                    continue
                phrase = found.group(1)
            else:
                phrase += "\n" + line.lstrip()
            end = re.search(r"'\s*(?:\[?\{[^{}]*\}\]?|None)?\s*$", phrase)
            if end:
                result.append(phrase[:end.start()])
                phrase = None
        return result

    def until(self, probe, seconds):
        """Waits until probe, asked each time the log grows, gives something true."""
        with self.grown:
            return self.grown.wait_for(probe, seconds)

    def wait_for(self, what, pattern, since, seconds=SPEECH_SECONDS):
        regex = re.compile(pattern)
        phrase = self.until(lambda: next((p for p in self.spoken(since) if regex.search(p)), None), seconds)
        if phrase is None:
            heard = "\n  ".join(self.spoken(since)) or "(nothing)"
            fail(f"Orca did not say {what} (/{pattern}/) within {seconds} s; it said:\n  {heard}")
        return phrase


def x_display(runtime):
    read_end, write_end = os.pipe()
    # No auto-repeat: a key stays down while Orca takes its time with it.
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-r"],
          pass_fds=(write_end,), stderr=open(os.path.join(runtime, "xvfb.log"), "w"))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        fail("Xvfb did not start")
    return ":" + number.decode().strip()


def session_bus(env):
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, env=env, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        fail("the session bus did not start")
    return address


def russian_locale(tmp):
    """A ru_RU.UTF-8 locale of our own when the system has none."""
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if any(name.lower().replace("-", "") == "ru_ru.utf8" for name in listed):
        return {}
    if not shutil.which("localedef"):
        skip("no ru_RU.UTF-8 locale and no localedef to make one (package locales)")
    folder = os.path.join(tmp, "locale")
    os.mkdir(folder)
    made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(folder, "ru_RU.UTF-8")],
                          capture_output=True, text=True)
    if made.returncode not in (0, 1):  # 1: made, with warnings
        fail(f"localedef failed: {made.stderr}")
    return {"LOCPATH": folder}


def wait_until(what, probe, seconds=START_SECONDS):
    return sessiontools.wait_until(what, probe, seconds)


def bus_call(bus, name, path, interface, method, reply="()", args=None, seconds=SPEECH_SECONDS):
    # Never start a service: what answers must be what this script started.
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NO_AUTO_START, int(seconds * 1000), None).unpack()


def connect(address):
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def accessibility_bus_address(session):
    """The accessibility bus's address once the launcher answers for it, else None."""
    try:
        return bus_call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", "(s)")[0]
    except GLib.Error:
        return None


def accessibility_bus(env):
    return connect(accessibility_bus_address(connect(env["DBUS_SESSION_BUS_ADDRESS"])))


def connections_of(bus, pid):
    """The unique names a process holds on a bus."""
    names = bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "ListNames", "(as)")[0]
    found = []
    for name in names:
        if not name.startswith(":"):
            continue
        try:
            owner = bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", "(u)", GLib.Variant("(s)", (name,)))[0]
        except GLib.Error:  # gone meanwhile
            continue
        if owner == pid:
            found.append(name)
    return found


def window_manager_running(env):
    """Whether a window manager has announced itself on the root window."""
    shown = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                           capture_output=True, text=True).stdout
    return "window id" in shown


class Desktop:
    def __init__(self, env, log, orca_pid):
        self.env = env
        self.log = log
        warnings.filterwarnings("ignore", category=DeprecationWarning)
        self.atspi = Atspi
        self.bus = accessibility_bus(env)
        self.orca_names = wait_until("Orca on the accessibility bus",
                                     lambda: connections_of(self.bus, orca_pid))
        self.app = None  # the program on the accessibility bus, once found

    def settle(self):
        """Waits until Orca has handled every event sent to it so far.

        The program answers a call only after the events it raised before
        have gone out; Orca answers a ping only after it has taken in every
        message that came before; then its queue has all of them, and its
        log shows when it has worked through them.
        """
        if self.app is not None:
            self.app.clear_cache()
            self.app.get_child_count()
        for name in self.orca_names:
            bus_call(self.bus, name, "/", "org.freedesktop.DBus.Peer", "Ping")
        if not self.log.until(self.log.idle, SPEECH_SECONDS):
            fail(f"Orca did not work through its event queue within {SPEECH_SECONDS} s"
                 f" ({self.log.queue_state()})")

    def _send(self, action, key):
        kind = "PRESSED" if action == "keydown" else "RELEASED"
        self.settle()
        before = self.log.keys_handled(kind)
        subprocess.run(["xdotool", action, key], env=self.env, check=True)
        if not self.log.until(lambda: self.log.keys_handled(kind) > before, SPEECH_SECONDS):
            fail(f"Orca's log shows no {kind.lower()} key event within {SPEECH_SECONDS} s"
                 f" after xdotool {action} {key}")

    def key(self, *keys, heard=True):
        """Types each chord (such as Insert+KP_Enter), a key at a time.

        Qt hands each key to the screen reader first and waits only 100 ms
        for its answer; past that it gives the key to the widget, and it
        gives every key still waiting with it. A key Orca takes for itself
        (its title key) then reaches the window too: the Enter of
        Insert+KP_Enter closes a message box. So each press and each release
        goes out alone, when Orca has nothing else to do, and the next one
        only after Orca's log shows that it has dealt with it. A key that Qt takes as a
        shortcut never reaches Orca: with heard=False the chord is typed at
        once, and what it does is for the caller to wait for.
        """
        for chord in keys:
            self.settle()
            if not heard:
                subprocess.run(["xdotool", "key", chord], env=self.env, check=True)
                continue
            parts = chord.split("+")
            for part in parts:
                self._send("keydown", part)
            for part in reversed(parts):
                self._send("keyup", part)

    def press(self, keys, what, pattern):
        """Presses keys and waits until Orca says what matches pattern."""
        self.settle()
        since = self.log.mark()
        pressed = time.monotonic()
        self.key(*keys)
        phrase = self.log.wait_for(what, pattern, since)
        print(f"  {' '.join(keys):<14} {time.monotonic() - pressed:5.2f} s  «{phrase}»")
        return since

    def use(self, process):
        """Finds the program on the accessibility bus; settle() asks it too from now on."""
        self.app = wait_until(f"process {process.pid} on the accessibility bus",
                              lambda: self.application(process.pid))
        return self.app

    def application(self, pid):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    def find(self, node, role, name=None):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            if child.get_role_name() == role and (name is None or child.get_name() == name):
                return child
            found = self.find(child, role, name)
            if found:
                return found
        return None

    def box_text(self, app, label):
        box = self.find(app, "text", label)
        if box is None:
            fail(f"no text box named «{label}»")
        return box.get_text(0, box.get_character_count())


def spoken_once(log, since, text):
    return sum(phrase.count(text) for phrase in log.spoken(since))


def flat_review(desktop, log, lines):
    """Reads the window line by line in flat review, from its top, and leaves
    flat review; gives what Orca said."""
    desktop.settle()
    since = log.mark()
    desktop.key("KP_Up", "Insert+KP_Home", *["KP_Page_Up"] * lines)
    desktop.settle()
    heard = log.spoken(since)
    desktop.key("KP_Subtract")
    desktop.settle()
    return heard


def no_stale_sentence(heard, sentence):
    if any(sentence in phrase for phrase in heard):
        fail(f"flat review still meets the announcement «{sentence}»: {heard}")


def box_lines_one_at_a_time(heard, lines):
    """A box's lines come in flat review's lines one after another, each
    first met in a later line than the one before. (A line can be in two
    boxes at once, so what matters is where each is first met.)"""
    found = []
    for line in lines:
        where = next((i for i, phrase in enumerate(heard) if line in phrase), None)
        if where is None:
            fail(f"flat review did not read the box's line «{line}»: {heard}")
        if found and where <= found[-1]:
            fail(f"flat review reads «{line}» with the box's line before it: {heard}")
        found.append(where)


def no_qt_warnings(name, stderr_path):
    with open(stderr_path, encoding="utf-8", errors="replace") as stderr:
        text = stderr.read()
    if "out of range" in text or "QTextCursor::setPosition" in text:
        fail(f"{name} warned on its standard error: {text}")


def racetally(desktop, log, binary, workdir):
    print("racetally")
    since = log.mark()
    stderr_path = os.path.join(workdir, "racetally.err")
    app = start([binary], cwd=workdir, env=desktop.env, stderr=open(stderr_path, "w"))
    title = "РЕЗУЛЬТАТЫ  кросса"
    log.wait_for("the window's title as a frame", re.escape(title) + ".*рамка", since, START_SECONDS)
    log.wait_for("the first button", "Сброс", since)
    atspi_app = desktop.use(app)
    desktop.press(["Insert+KP_Enter"], "the title on the title key", re.escape(title))

    desktop.press(["Tab"], "the run button", "^Пуск")
    since = desktop.press(["space"], "the outcome of the run",
                          r"Результаты записаны: зачёт — \d+ из 10\.")
    phrase = next(p for p in log.spoken(since) if "Результаты записаны" in p)
    passed = re.search(r"(\d+) из 10", phrase).group(1)
    # The sentence is said and gone: flat review reads the window without it,
    # and each result box a line at a time.
    heard = flat_review(desktop, log, 14)
    no_stale_sentence(heard, "Результаты записаны")
    box_lines_one_at_a_time(heard, desktop.box_text(atspi_app, "Фамилии бегунов").split("\n")[:4])

    desktop.key("Tab")  # «Выход»
    for label in ["Зачет ", "Н/З", "Фамилии бегунов"]:
        first = desktop.box_text(atspi_app, label).split("\n")[0]
        if first:
            desktop.press(["Tab"], f"the first line of «{label}»", re.escape(first))
        else:  # all ten may pass, or none
            desktop.press(["Tab"], f"the empty box «{label}»", re.escape(label.strip()))
    # Say-all from the start of the results to their last line.
    last = desktop.box_text(atspi_app, "Фамилии бегунов").rstrip("\n").split("\n")[-1]
    since = log.mark()
    desktop.key("KP_Add")
    # Say-all goes on line by line as the speech goes: its log names each line.
    if not log.until(lambda: any("SAY ALL:" in line and last in line for line in log.lines[since:]),
                     SPEECH_SECONDS):
        fail(f"say-all did not reach the last result «{last}» within {SPEECH_SECONDS} s")
    desktop.settle()

    since = desktop.press(["Tab"], "the count box's label", "Количество зачёт")
    log.wait_for("the count", rf"\b{passed}\b", since)
    desktop.settle()  # all Orca makes of the focus change is said by now
    if spoken_once(log, since, passed.strip()) != 1 or spoken_once(log, since, "Количество зачёт") != 1:
        fail(f"the count box is not read once: {log.spoken(since)}")
    if any("выделен" in p for p in log.spoken(since)):
        fail(f"the count box is read as selected: {log.spoken(since)}")

    desktop.press(["Tab"], "the reset button", "^Сброс")
    desktop.press(["space"], "the outcome of the reset", r"Все поля очищены\.")
    for _ in range(5):
        desktop.key("Tab")
    since = desktop.press(["Tab"], "the empty count box's label", "Количество зачёт")
    desktop.settle()
    if spoken_once(log, since, "Количество зачёт") != 1:
        fail(f"the empty count box is not read once: {log.spoken(since)}")

    desktop.key("Tab", "Tab")
    desktop.press(["Tab"], "the exit button", "^Выход")
    desktop.key("space")
    desktop.app = None
    wait_until("racetally to end", lambda: app.poll() is not None)
    if app.returncode != 0:
        fail(f"racetally ended with status {app.returncode}")
    no_qt_warnings("racetally", stderr_path)


def vowelsort(desktop, log, binary, workdir, words):
    print("vowelsort")
    since = log.mark()
    stderr_path = os.path.join(workdir, "vowelsort.err")
    app = start([binary], cwd=workdir, env=desktop.env, stderr=open(stderr_path, "w"))
    log.wait_for("the window's title as a frame", "Form1.*рамка", since, START_SECONDS)
    log.wait_for("the first box", "Исходный массив", since)
    atspi_app = desktop.use(app)
    desktop.press(["Insert+KP_Enter"], "the title on the title key", "Form1")

    desktop.key("Tab")
    desktop.press(["Tab"], "the start button", "^Пуск")
    # No slova.txt yet: the problem box, read by its title and its text.
    since = desktop.press(["space"], "the problem box", "slova.txt")
    alert = wait_until("the problem box", lambda: desktop.find(atspi_app, "alert"))
    label = desktop.find(alert, "label")
    text = label.get_name() if label else ""
    if not text:
        fail("the problem box has no readable text")
    log.wait_for("the problem box's text", re.escape(text.split("\n")[0]), since)
    desktop.press(["Insert+KP_Enter"], "the problem box's title on the title key", "Form1")
    # The message box takes Ctrl+C as its copy shortcut before Orca hears of it.
    desktop.key("ctrl+c", heard=False)
    copied = ""

    def clipboard_holds_the_box():
        nonlocal copied
        copied = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=desktop.env,
                                capture_output=True, text=True).stdout
        return "Form1" in copied and text.split("\n")[0] in copied
    if not sessiontools.poll(clipboard_holds_the_box, SPEECH_SECONDS):
        fail(f"after Ctrl+C the clipboard does not hold the problem box's title and text"
             f" within {SPEECH_SECONDS} s: {copied!r}")
    desktop.press(["Return"], "the start button again", "Пуск")

    shutil.copy(words, os.path.join(workdir, "slova.txt"))
    desktop.press(["space"], "the outcome of the reading",
                  r"Прочитано 10 слов; больше всего гласных в слове «черепаха»: 4\.")
    desktop.key("shift+Tab")
    first = desktop.box_text(atspi_app, "Исходный массив").split("\n")[0]
    desktop.press(["shift+Tab"], "the first line of the words read", re.escape(first))

    for _ in range(3):
        desktop.key("Tab")
    desktop.press(["Tab"], "the sort button", "^Сортировка")
    desktop.press(["space"], "the outcome of the sort",
                  r"Отсортировано: первое слово — «брр», последнее — «черепаха»; слова дописаны в sort\.txt\.")
    heard = flat_review(desktop, log, 14)
    no_stale_sentence(heard, "Отсортировано")
    box_lines_one_at_a_time(heard, desktop.box_text(atspi_app, "Сортировка").split("\n")[:4])
    desktop.key("shift+Tab", "shift+Tab")
    first = desktop.box_text(atspi_app, "Сортировка").split("\n")[0]
    desktop.press(["shift+Tab"], "the first line of the sorted words", re.escape(first))

    desktop.key("Tab")
    desktop.press(["Tab"], "the exit button", "^Выход")
    desktop.key("space")
    desktop.app = None
    wait_until("vowelsort to end", lambda: app.poll() is not None)
    if app.returncode != 0:
        fail(f"vowelsort ended with status {app.returncode}")
    no_qt_warnings("vowelsort", stderr_path)


def run_session(body):
    """Makes the private session, calls body(desktop, log, workdir) in it,
    and ends everything it started."""
    for program in ["orca", "speech-dispatcher", "Xvfb", "openbox", "dbus-daemon", "xdotool", "xclip", "xprop"]:
        if not shutil.which(program):
            skip(f"{program} is not installed")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("at-spi-bus-launcher is not installed")
    if gi is None:
        skip("python3-gi with the Atspi bindings is not installed")

    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER

    def stop(signum, frame):
        fail(f"stopped by signal {signum} (a run is limited to {RUN_SECONDS} s)")

    for signum in (signal.SIGALRM, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)
    signal.alarm(RUN_SECONDS)

    tmp = tempfile.mkdtemp(prefix="orca-session-")
    keep = os.environ.get("ORCA_SESSION_KEEP")
    try:
        home = os.path.join(tmp, "home")
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        with open(os.path.join(home, ".asoundrc"), "w") as asoundrc:
            asoundrc.write('pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }\n')
        # speech-dispatcher plays through PulseAudio unless told otherwise;
        # ALSA then writes into the null device of .asoundrc.
        speechd = os.path.join(home, ".config", "speech-dispatcher")
        os.makedirs(speechd)
        with open("/etc/speech-dispatcher/speechd.conf") as system, \
                open(os.path.join(speechd, "speechd.conf"), "w") as own:
            own.write(system.read() + '\nAudioOutputMethod "alsa"\n')
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "ru_RU.UTF-8",
            "LANGUAGE": "ru",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        }
        for name in ["ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"]:
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(russian_locale(tmp))
        env["DISPLAY"] = x_display(runtime)
        env["DBUS_SESSION_BUS_ADDRESS"] = session_bus(env)
        os.environ.update(env)
        launcher = start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
        session = connect(env["DBUS_SESSION_BUS_ADDRESS"])

        def launched():
            if launcher.poll() is not None:
                fail(f"at-spi-bus-launcher ended with status {launcher.returncode}")
            return accessibility_bus_address(session)
        wait_until("the accessibility bus launcher to answer for its bus", launched)
        openbox = start(["openbox", "--sm-disable"], env=env, stderr=subprocess.DEVNULL)

        def managing():
            if openbox.poll() is not None:
                fail(f"openbox ended with status {openbox.returncode}")
            return window_manager_running(env)
        # A window mapped before the window manager runs is never focused,
        # and Orca hears nothing of it.
        wait_until("openbox to manage the screen", managing)

        # Only one Orca runs per user: the one of a desktop in use is left alone.
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
            skip("Orca already runs for this user")
        log = SpeechLog(os.path.join(tmp, "orca.log"))
        orca_out = os.path.join(tmp, "orca.out")
        orca = start(["orca", f"--debug-file={log.tty}"], env=env,
                     stdout=open(orca_out, "w"), stderr=subprocess.STDOUT)

        # Orca greets before it is ready: it then looks for the window that
        # has the focus, and takes one found there as already presented, so
        # a program shown meanwhile is never announced. It is ready once it
        # starts handling events.
        def ready():
            if orca.poll() is not None:
                fail(f"Orca ended with status {orca.returncode}: {open(orca_out).read()}")
            return log.logged("ORCA: Starting registry")
        wait_until("Orca's log to say it starts handling events (ORCA: Starting registry)", ready)

        desktop = Desktop(env, log, orca.pid)
        workdir = os.path.join(tmp, "work")
        os.mkdir(workdir)
        body(desktop, log, workdir)
    finally:
        kill_everything()
        if keep:
            print(f"kept {tmp}")
        else:
            shutil.rmtree(tmp, ignore_errors=True)


def main():
    racetally_binary, vowelsort_binary, words = (os.path.realpath(a) for a in sys.argv[1:4])

    def both(desktop, log, workdir):
        racetally(desktop, log, racetally_binary, workdir)
        vowelsort(desktop, log, vowelsort_binary, workdir, words)
        print("heard:")
        for phrase in log.spoken():
            print(f"  «{phrase}»")
    run_session(both)


if __name__ == "__main__":
    main()
