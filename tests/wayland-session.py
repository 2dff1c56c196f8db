"""Starts a program as a Wayland client of a headless weston, finds its window
through the accessibility bus, presses buttons by their names, then presses
«Выход» and checks that the program ends with status 0.

Run inside a private D-Bus session (tests/wayland-session.sh does that):
  wayland-session.py BINARY TITLE [--dir DIR] [--press NAME]... [--lines N]
"""
import argparse
import os
import re
import subprocess
import warnings

import sessiontools
from sessiontools import fail

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# get_action_name has a newer spelling only in later libatspi releases.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def wait_for(what, probe, seconds=20.0):
    return sessiontools.wait_until(what, probe, seconds)


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("title")
    parser.add_argument("--dir")
    parser.add_argument("--press", action="append", default=[])
    parser.add_argument("--lines", type=int)
    args = parser.parse_args()

    runtime = os.environ["XDG_RUNTIME_DIR"]
    socket = "wayland-test"
    weston_log = open(os.path.join(runtime, "weston.log"), "w")
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--idle-time=0"],
        stdout=weston_log, stderr=subprocess.STDOUT)
    program = None
    try:
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, socket))
                 or weston.poll() is not None)
        if weston.poll() is not None:
            fail("weston ended: " + open(weston_log.name).read())

        env = dict(os.environ, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", WAYLAND_DEBUG="client")
        env.pop("DISPLAY", None)
        client_log_path = os.path.join(runtime, "client.log")
        client_log = open(client_log_path, "w")
        program = subprocess.Popen([os.path.abspath(args.binary)], cwd=args.dir, env=env,
                                   stdout=client_log, stderr=subprocess.STDOUT)

        def window():
            if program.poll() is not None:
                fail(f"the program ended with status {program.returncode} before showing its window")
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is None or app.get_process_id() != program.pid:
                    continue
                for j in range(app.get_child_count()):
                    frame = app.get_child_at_index(j)
                    if frame is not None and frame.get_name() == args.title \
                            and frame.get_state_set().contains(Atspi.StateType.SHOWING):
                        return frame
            return None

        frame = wait_for(f"a window titled '{args.title}' on the accessibility bus", window)
        print(f"window '{args.title}' of process {program.pid}")

        # What the compositor was told: this title, and a buffer committed
        # after the first configure was acknowledged.
        def on_screen():
            log = open(client_log_path, encoding="utf-8", errors="replace").read()
            titled = re.search(r'xdg_toplevel@\d+\.set_title\("' + re.escape(args.title) + r'"\)', log)
            acked = re.search(r"xdg_surface@\d+\.ack_configure", log)
            drawn = acked and re.search(r"wl_surface@\d+\.attach\(wl_buffer@\d+", log[acked.end():])
            return titled and drawn
        wait_for("the window's title and first frame on the Wayland connection", on_screen)
        print("shown on the compositor: title set, first buffer committed")

        def button(name):
            for node in descendants(frame):
                if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
                    return node
            fail(f"no button '{name}'")

        def press(name):
            node = button(name)
            names = [node.get_action_name(i) for i in range(node.get_n_actions())]
            if "Press" not in names:
                fail(f"button '{name}' has no press action: {names}")
            node.do_action(names.index("Press"))
            print(f"pressed '{name}'")
            return node

        def released(node):
            # The press action shows the button down and clicks it a moment
            # later. The program answers only between events, so once the
            # button is up again the click and all it does are over.
            node.clear_cache()
            return not node.get_state_set().contains(Atspi.StateType.PRESSED)

        for name in args.press:
            node = press(name)
            wait_for(f"'{name}' to come up again after its click", lambda: released(node))

        if args.lines is not None:
            def box_with_lines():
                for node in descendants(frame):
                    if node.get_role() == Atspi.Role.TEXT:
                        content = node.get_text(0, node.get_character_count())
                        if len([line for line in content.split("\n") if line]) == args.lines:
                            return content
                return None
            content = wait_for(f"a box of {args.lines} lines", box_with_lines, 10.0)
            print(f"a box shows {args.lines} lines, the first '{content.splitlines()[0]}'")

        press("Выход")
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the program is still running after «Выход»")
        if status != 0:
            fail(f"exit status {status}")
        print("PASS: ended with status 0")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        weston.terminate()
        try:
            weston.wait(timeout=5)
        except subprocess.TimeoutExpired:
            weston.kill()
            weston.wait()


if __name__ == "__main__":
    main()
