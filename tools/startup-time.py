#!/usr/bin/env python3
"""startup-time.py RUNS COMMAND [-- COMMAND ...]: time and memory to the first mapped window.

Starts each COMMAND RUNS times under one private Xvfb display, each start with a
fresh private home and runtime folder, and measures from just before the start
until the X server reports the first top-level window mapped (MapNotify on the
root). Memory is the process's resident set (RSS) when the window is mapped and
its peak (VmHWM) a moment later. With several commands the starts take turns,
so a busy moment of the machine falls on all of them alike. Prints the median,
the quartiles and the spread in milliseconds, the median memory in MiB, and
each command's medians against the first's:
  tools/startup-time.py 40 build/release/bin/minimal_window -- build/release/bin/keydeck
"""
import ctypes
import ctypes.util
import os
import random
import select
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]


def wait_for_map(display, deadline):
    event = ctypes.create_string_buffer(192)
    fd = x11.XConnectionNumber(display)
    while time.monotonic() < deadline:
        while x11.XPending(display):
            x11.XNextEvent(display, event)
            if ctypes.c_int.from_buffer(event).value == MAP_NOTIFY:
                return time.monotonic()
        select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
    return None


def memory_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def time_one(display, number, command):
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=work, HOME=work)
        os.chmod(work, 0o700)
        start = time.monotonic()
        child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        mapped = wait_for_map(display, start + 20)
        rss = memory_kib(child.pid, "VmRSS")
        # What the first paint and the events after the map add.
        time.sleep(0.3)
        peak = memory_kib(child.pid, "VmHWM")
        child.terminate()
        child.wait()
        if mapped is None:
            sys.exit(f"{command[0]}: no window was mapped within 20 s")
        if rss is None or peak is None:
            sys.exit(f"{command[0]}: ended before its memory could be read")
        # Let the unmap and destroy events of this run pass.
        time.sleep(0.2)
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.create_string_buffer(192))
        return (mapped - start) * 1000, rss / 1024, peak / 1024


def split_commands(words):
    commands = [[]]
    for word in words:
        if word == "--":
            commands.append([])
        else:
            commands[-1].append(word)
    if any(not command for command in commands):
        sys.exit(__doc__)
    return commands


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    commands = split_commands(sys.argv[2:])
    number = 100 + random.randrange(800)
    xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        display = x11.XOpenDisplay(f":{number}".encode())
        if not display:
            sys.exit("cannot open the Xvfb display")
        x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
        x11.XFlush(display)
        results = [[] for _ in commands]
        for _ in range(runs):
            for index, command in enumerate(commands):
                results[index].append(time_one(display, number, command))
        first = [statistics.median(column) for column in zip(*results[0])]
        for command, measured in zip(commands, results):
            times, rss, peak = (list(column) for column in zip(*measured))
            quartiles = statistics.quantiles(times, n=4) if len(times) > 1 else times * 3
            median = [statistics.median(column) for column in (times, rss, peak)]
            print(f"{' '.join(command)}: median {median[0]:.1f} ms to the mapped window "
                  f"(quartiles {quartiles[0]:.1f}-{quartiles[2]:.1f}, min {min(times):.1f}, "
                  f"max {max(times):.1f}, {runs} runs), {median[0] / first[0]:.2f}x the first; "
                  f"RSS at the map {median[1]:.1f} MiB ({median[1] / first[1]:.2f}x), "
                  f"peak {median[2]:.1f} MiB ({median[2] / first[2]:.2f}x)")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
