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
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import warnings

import sessiontools
from sessiontools import fail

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
        self.lock = threading.Lock()
        self.file = open(path, "w", encoding="utf-8")
        self.master, slave = os.openpty()
        self.tty = os.ttyname(slave)
        self.slave = slave
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.lock:
                for raw in complete:
                    line = raw.decode("utf-8", "replace").rstrip("\r")
                    self.file.write(line + "\n")
                    self.lines.append(line)
                self.file.flush()

    def mark(self):
        with self.lock:
            return len(self.lines)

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
            end = re.search(r"'\s*(?:\{[^{}]*\})?\s*$", phrase)
            if end:
                result.append(phrase[:end.start()])
                phrase = None
        return result

    def wait_for(self, what, pattern, since, seconds=SPEECH_SECONDS):
        deadline = time.monotonic() + seconds
        regex = re.compile(pattern)
        while time.monotonic() < deadline:
            for phrase in self.spoken(since):
                if regex.search(phrase):
                    return phrase
            time.sleep(0.05)
        heard = "\n  ".join(self.spoken(since)) or "(nothing)"
        fail(f"Orca did not say {what} (/{pattern}/); it said:\n  {heard}")


def x_display(runtime):
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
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


class Desktop:
    def __init__(self, env, log):
        self.env = env
        self.log = log
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        warnings.filterwarnings("ignore", category=DeprecationWarning)
        self.atspi = Atspi

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], env=self.env, check=True)

    def press(self, keys, what, pattern):
        """Presses keys and waits until Orca says what matches pattern."""
        since = self.log.mark()
        pressed = time.monotonic()
        self.key(*keys)
        phrase = self.log.wait_for(what, pattern, since)
        print(f"  {' '.join(keys):<14} {time.monotonic() - pressed:5.2f} s  «{phrase}»")
        return since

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


def racetally(desktop, log, binary, workdir):
    print("racetally")
    since = log.mark()
    app = start([binary], cwd=workdir, env=desktop.env)
    title = "РЕЗУЛЬТАТЫ  кросса"
    log.wait_for("the window's title as a frame", re.escape(title) + ".*рамка", since, START_SECONDS)
    log.wait_for("the first button", "Сброс", since)
    desktop.press(["Insert+KP_Enter"], "the title on the title key", re.escape(title))

    desktop.press(["Tab"], "the run button", "^Пуск")
    since = desktop.press(["space"], "the outcome of the run",
                          r"Результаты записаны: зачёт — \d+ из 10\.")
    phrase = next(p for p in log.spoken(since) if "Результаты записаны" in p)
    passed = re.search(r"(\d+) из 10", phrase).group(1)
    atspi_app = wait_until("racetally on the accessibility bus", lambda: desktop.application(app.pid))

    desktop.key("Tab")  # «Выход»
    for label in ["Зачет ", "Н/З", "Фамилии бегунов"]:
        first = desktop.box_text(atspi_app, label).split("\n")[0]
        if first:
            desktop.press(["Tab"], f"the first line of «{label}»", re.escape(first))
        else:  # all ten may pass, or none
            desktop.press(["Tab"], f"the empty box «{label}»", re.escape(label.strip()))

    since = desktop.press(["Tab"], "the count box's label", "Количество зачёт")
    log.wait_for("the count", rf"\b{passed}\b", since)
    time.sleep(1.5)
    if spoken_once(log, since, passed.strip()) != 1 or spoken_once(log, since, "Количество зачёт") != 1:
        fail(f"the count box is not read once: {log.spoken(since)}")
    if any("выделен" in p for p in log.spoken(since)):
        fail(f"the count box is read as selected: {log.spoken(since)}")

    desktop.press(["Tab"], "the reset button", "^Сброс")
    desktop.press(["space"], "the outcome of the reset", r"Все поля очищены\.")
    for _ in range(5):
        desktop.key("Tab")
    since = desktop.press(["Tab"], "the empty count box's label", "Количество зачёт")
    time.sleep(1.5)
    if spoken_once(log, since, "Количество зачёт") != 1:
        fail(f"the empty count box is not read once: {log.spoken(since)}")

    desktop.key("Tab", "Tab")
    desktop.press(["Tab"], "the exit button", "^Выход")
    desktop.key("space")
    wait_until("racetally to end", lambda: app.poll() is not None)
    if app.returncode != 0:
        fail(f"racetally ended with status {app.returncode}")


def vowelsort(desktop, log, binary, workdir, words):
    print("vowelsort")
    since = log.mark()
    app = start([binary], cwd=workdir, env=desktop.env)
    log.wait_for("the window's title as a frame", "Form1.*рамка", since, START_SECONDS)
    log.wait_for("the first box", "Исходный массив", since)
    desktop.press(["Insert+KP_Enter"], "the title on the title key", "Form1")
    atspi_app = wait_until("vowelsort on the accessibility bus", lambda: desktop.application(app.pid))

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
    desktop.key("ctrl+c")
    copied = wait_until("the problem box on the clipboard", lambda: subprocess.run(
        ["xclip", "-selection", "clipboard", "-o"], env=desktop.env, capture_output=True, text=True).stdout)
    if "Form1" not in copied or text.split("\n")[0] not in copied:
        fail(f"Ctrl+C copied {copied!r}")
    desktop.press(["Return"], "the start button again", "Пуск")

    shutil.copy(words, os.path.join(workdir, "slova.txt"))
    desktop.press(["space"], "the outcome of the reading", r"Прочитано 10 слов, гласные подсчитаны\.")
    desktop.key("shift+Tab")
    first = desktop.box_text(atspi_app, "Исходный массив").split("\n")[0]
    desktop.press(["shift+Tab"], "the first line of the words read", re.escape(first))

    for _ in range(3):
        desktop.key("Tab")
    desktop.press(["Tab"], "the sort button", "^Сортировка")
    desktop.press(["space"], "the outcome of the sort", r"Слова отсортированы и дописаны в sort\.txt\.")
    desktop.key("shift+Tab", "shift+Tab")
    first = desktop.box_text(atspi_app, "Сортировка").split("\n")[0]
    desktop.press(["shift+Tab"], "the first line of the sorted words", re.escape(first))

    desktop.key("Tab")
    desktop.press(["Tab"], "the exit button", "^Выход")
    desktop.key("space")
    wait_until("vowelsort to end", lambda: app.poll() is not None)
    if app.returncode != 0:
        fail(f"vowelsort ended with status {app.returncode}")


def main():
    racetally_binary, vowelsort_binary, words = (os.path.realpath(a) for a in sys.argv[1:4])
    for program in ["orca", "speech-dispatcher", "Xvfb", "openbox", "dbus-daemon", "xdotool", "xclip"]:
        if not shutil.which(program):
            skip(f"{program} is not installed")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("at-spi-bus-launcher is not installed")
    try:
        import gi  # noqa: F401
    except ImportError:
        skip("python3-gi is not installed")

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
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
        start(["openbox", "--sm-disable"], env=env, stderr=subprocess.DEVNULL)

        # Only one Orca runs per user: the one of a desktop in use is left alone.
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
            skip("Orca already runs for this user")
        log = SpeechLog(os.path.join(tmp, "orca.log"))
        start(["orca", f"--debug-file={log.tty}"], env=env,
              stdout=open(os.path.join(tmp, "orca.out"), "w"), stderr=subprocess.STDOUT)
        wait_until("Orca to speak", log.spoken)

        desktop = Desktop(env, log)
        workdir = os.path.join(tmp, "work")
        os.mkdir(workdir)
        racetally(desktop, log, racetally_binary, workdir)
        vowelsort(desktop, log, vowelsort_binary, workdir, words)
        print("heard:")
        for phrase in log.spoken():
            print(f"  «{phrase}»")
    finally:
        kill_everything()
        if keep:
            print(f"kept {tmp}")
        else:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
