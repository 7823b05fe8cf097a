#!/usr/bin/env python3
"""Start-up of the desktop window to its first painted frame, and idle memory.

usage: xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/window_startup.py \
           build/veldra_window_test_host [runs]

Each run starts the window with a fresh data directory; the window reports the monotonic time
of the first frame painted after the page's load event, then, after ten idle seconds, the
resident memory of its own process and of WebKit's processes. Prints each run and the median.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

host = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
paints, windows, webs = [], [], []
for i in range(runs):
    with tempfile.TemporaryDirectory() as xdg:
        env = dict(os.environ, XDG_DATA_HOME=xdg, GSETTINGS_BACKEND="memory")
        start = time.monotonic()
        proc = subprocess.Popen([host, "--measure"], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        for line in proc.stdout:
            if line.startswith("first-paint-monotonic "):
                paints.append((float(line.split()[1]) - start) * 1000)
            elif line.startswith("idle-rss-kib "):
                fields = dict(f.split("=") for f in line.split()[1:])
                windows.append(int(fields["window"]) / 1024)
                webs.append(int(fields["web-processes"]) / 1024)
        proc.wait()
        print(f"run {i + 1}: first paint {paints[-1]:.0f} ms, idle RSS window "
              f"{windows[-1]:.1f} MiB + web processes {webs[-1]:.1f} MiB", flush=True)
print(f"median: first paint {statistics.median(paints):.0f} ms, idle RSS window "
      f"{statistics.median(windows):.1f} MiB + web processes {statistics.median(webs):.1f} MiB")
