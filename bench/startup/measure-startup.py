#!/usr/bin/python3
"""Starts a program several times and measures, for each start, the time from
the process start until a window of the given objectName is shown (as noted in
the window log, QUORVEL_WINDOW_LOG) and the peak resident memory until then.
Prints the median time (less a fixed wait of the program, such as the start
window's timer) and the largest peak.

usage: measure-startup.py NAME WINDOW SUBTRACT_MS RUNS -- COMMAND..."""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_start(window, command):
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "windows.log")
        env = dict(os.environ, QUORVEL_WINDOW_LOG=log)
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while True:
                if process.poll() is not None:
                    raise SystemExit(f"{command[0]} ended before {window} was shown")
                if os.path.exists(log):
                    with open(log) as lines:
                        if window in (line.strip() for line in lines):
                            break
                time.sleep(0.001)
            seconds = time.perf_counter() - start
            return seconds, peak_kib(process.pid)
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    name, window, subtract_ms, runs = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    command = sys.argv[sys.argv.index("--") + 1:]
    times, peaks = [], []
    for _ in range(runs):
        seconds, peak = one_start(window, command)
        times.append(seconds * 1000 - subtract_ms)
        peaks.append(peak)
    print(f"{name} {statistics.median(times):.0f} {max(peaks) / 1024:.1f}")


if __name__ == "__main__":
    main()
