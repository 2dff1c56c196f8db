"""What the desktop session tests share: how they fail and how they wait."""

import sys
import time


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def poll(probe, seconds, interval=0.02):
    """Asks probe until it gives something true, and returns that; None at the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def wait_until(what, probe, seconds):
    """Polls probe until it gives something true, and returns that; fails naming what at the deadline."""
    found = poll(probe, seconds)
    if not found:
        fail(f"timed out after {seconds} s waiting for {what}")
    return found
