#!/usr/bin/env python3
"""startup-time.py RUNS COMMAND [-- COMMAND ...]: time from start to the first mapped window.

Starts each COMMAND RUNS times under one private Xvfb display, each start with a
fresh private home and runtime folder, and measures from just before the start
until the X server reports the first top-level window mapped (MapNotify on the
root). With several commands the starts take turns, so a busy moment of the
machine falls on all of them alike. Prints the median, the quartiles and the
spread in milliseconds, and each command's median against the first's:
  tools/startup-time.py 40 build/release/bench/qt/minimal_window -- build/release/bin/keydeck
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


def time_one(display, number, command):
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=work, HOME=work)
        os.chmod(work, 0o700)
        start = time.monotonic()
        child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        mapped = wait_for_map(display, start + 20)
        child.terminate()
        child.wait()
        if mapped is None:
            sys.exit(f"{command[0]}: no window was mapped within 20 s")
        # Let the unmap and destroy events of this run pass.
        time.sleep(0.2)
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.create_string_buffer(192))
        return (mapped - start) * 1000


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
        times = [[] for _ in commands]
        for _ in range(runs):
            for index, command in enumerate(commands):
                times[index].append(time_one(display, number, command))
        first = statistics.median(times[0])
        for command, measured in zip(commands, times):
            quartiles = statistics.quantiles(measured, n=4) if len(measured) > 1 else measured * 3
            median = statistics.median(measured)
            print(f"{' '.join(command)}: median {median:.1f} ms to the mapped window "
                  f"(quartiles {quartiles[0]:.1f}-{quartiles[2]:.1f}, min {min(measured):.1f}, "
                  f"max {max(measured):.1f}, {runs} runs), {median / first:.2f}x the first")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
