#!/usr/bin/python3
"""Start-to-exit times of quorvel-cli beside an empty program linked with the
same libraries (bench_cli_floor): the floor every quorvel-cli run pays.
The commands take turns, so that the machine's load falls on each alike;
prints the median and the quartiles of RUNS runs each, in ms.

usage: bench/floor/cli-floor.py [BUILD_DIR] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
cli = os.path.join(build, "bin", "quorvel-cli")
request = os.path.join(source, "tests", "report", "fixtures", "request_ms.json")

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home)
    out = os.path.join(home, "form.pdf")
    commands = [
        ("empty main, same libraries (bench_cli_floor)", [os.path.join(build, "bench", "bench_cli_floor")]),
        ("quorvel-cli help", [cli, "help"]),
        ("quorvel-cli form (MS fixture request)", [cli, "form", "--data", request, "--out", out]),
    ]
    times = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, command in commands:
            start = time.perf_counter()
            subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            times[name].append((time.perf_counter() - start) * 1000)

print(f"| process, start to exit (ms, {runs} runs) | median | lower quartile | upper quartile |")
print("|---|---:|---:|---:|")
for name, _ in commands:
    q = statistics.quantiles(times[name], n=4)
    print(f"| {name} | {statistics.median(times[name]):.1f} | {q[0]:.1f} | {q[2]:.1f} |")
