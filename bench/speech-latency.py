"""How long Orca takes to speak racetally's sentence after «Пуск» is pressed.

  /usr/bin/python3 bench/speech-latency.py RACETALLY [PRESSES]

Runs racetally under Orca in the private session of tests/orca-session.py,
moves the focus to «Пуск» and presses Space PRESSES times (20 unless told),
each press alone: the next one only once Orca has spoken the sentence and
has nothing left to do. The times are read from Orca's own log, whose lines
carry the time Orca wrote them: from Orca's handling of the Space key
(pressed, and released: the button acts on the release) to the SPEECH OUTPUT
line of the sentence. Prints each press and the medians; asserts nothing.
Needs what the Orca session needs (Orca, speech-dispatcher, Xvfb, openbox,
xdotool, python3-pyatspi).
"""
import datetime
import importlib.util
import os
import re
import statistics
import sys

tests = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests")
sys.path.insert(0, tests)
spec = importlib.util.spec_from_file_location("orca_session", os.path.join(tests, "orca-session.py"))
session = importlib.util.module_from_spec(spec)
spec.loader.exec_module(session)

SENTENCE = r"Результаты записаны: зачёт — \d+ из 10\."
STAMP = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - ")


def seconds(line):
    found = STAMP.match(line)
    if not found:
        return None
    hours, minutes, rest = found.groups()
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


def first_stamp(lines, start):
    """The time of the first stamped line from index start on."""
    for line in lines[start:]:
        stamp = seconds(line)
        if stamp is not None:
            return stamp
    return None


def press_times(lines):
    """(key pressed, key released, sentence spoken) as Orca logged them."""
    pressed = released = spoken = None
    for i, line in enumerate(lines):
        if pressed is None and "vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: 'space'" in line:
            pressed = first_stamp(lines, i + 1)
        elif released is None and "vvvvv PROCESS ATSPI_KEY_RELEASED_EVENT: 'space'" in line:
            released = first_stamp(lines, i + 1)
        elif spoken is None and "SPEECH OUTPUT" in line and re.search(SENTENCE, line):
            spoken = seconds(line)
    if None in (pressed, released, spoken):
        session.fail(f"a press without its key or its sentence in Orca's log: {pressed, released, spoken}")
    # Past midnight the clock starts again.
    return [t + 86400 if t < pressed else t for t in (pressed, released, spoken)]


def main():
    binary = os.path.realpath(sys.argv[1])
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 20

    def measure(desktop, log, workdir):
        app = session.start([binary], cwd=workdir, env=desktop.env)
        since = log.mark()
        log.wait_for("the first button", "Сброс", since, session.START_SECONDS)
        desktop.use(app)
        desktop.press(["Tab"], "the run button", "^Пуск")
        from_press, from_release = [], []
        for n in range(presses):
            desktop.settle()
            since = desktop.press(["space"], "the outcome of the run", SENTENCE)
            desktop.settle()
            with log.lock:
                lines = log.lines[since:]
            pressed, released, spoken = press_times(lines)
            from_press.append(spoken - pressed)
            from_release.append(spoken - released)
            print(f"press {n + 1:2}: {from_press[-1] * 1000:6.1f} ms from the key's press,"
                  f" {from_release[-1] * 1000:6.1f} ms from its release")
        print(f"median over {presses} presses: {statistics.median(from_press) * 1000:.1f} ms from the press,"
              f" {statistics.median(from_release) * 1000:.1f} ms from the release"
              f" (min {min(from_release) * 1000:.1f}, max {max(from_release) * 1000:.1f})")
        app.kill()
        app.wait()

    session.run_session(measure)


if __name__ == "__main__":
    main()
