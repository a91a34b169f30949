#!/usr/bin/env python3
"""Interleaved comparison of vostel builds on the benchmark workloads.

  bench/compare.py [--runs N] [--cpu C] [--generator BENCH_GENERATE] WORKDIR BIN...
                   [-- WORKLOAD...]

Generates each workload (or those named) into WORKDIR with bench_generate,
then runs every build in turn, N times (default 20): each round runs each
build once, so that the machine's moods fall on all of them alike. Prints,
per workload and build, the median wall time and the median processor time
(user + system of all threads) in milliseconds, first on every processor
the run may use, then on one (processor C, or the second of those the run
may use, as bench/run.sh takes).
Before timing, checks that every build writes the same control file,
standard output, standard error and exit code.
"""
import os
import statistics
import subprocess
import sys
import time

DEFAULT_WORKLOADS = ["typical", "large", "stacked", "stars", "exceptions", "sysops"]


def run_once(binary, cwd, cpus):
    def pin():
        if cpus is not None:
            os.sched_setaffinity(0, cpus)

    start = time.perf_counter()
    proc = subprocess.Popen([binary, "fastecho.cfg", "out.ctl"], cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=pin)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{binary} failed in {cwd}")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def outputs(binary, cwd):
    out = subprocess.run([binary, "fastecho.cfg", "out.ctl"], cwd=cwd, capture_output=True)
    with open(os.path.join(cwd, "out.ctl"), "rb") as f:
        return out.returncode, out.stdout, out.stderr, f.read()


def main():
    args = sys.argv[1:]
    runs, generator, cpu = 20, None, None
    while args and args[0].startswith("--") and args[0] != "--":
        option = args.pop(0)
        if option == "--runs":
            runs = int(args.pop(0))
        elif option == "--cpu":
            cpu = int(args.pop(0))
        elif option == "--generator":
            generator = args.pop(0)
        else:
            sys.exit(f"unknown option {option}")
    workloads = DEFAULT_WORKLOADS
    if "--" in args:
        at = args.index("--")
        workloads = args[at + 1:]
        args = args[:at]
    if len(args) < 2:
        sys.exit(__doc__)
    workdir, binaries = args[0], [os.path.abspath(b) for b in args[1:]]
    generator = generator or os.path.join(os.path.dirname(binaries[-1]), "bench_generate")
    one = sorted(os.sched_getaffinity(0))
    one = {cpu if cpu is not None else one[min(1, len(one) - 1)]}
    tables = {"every processor": [], "one processor": []}
    for w in workloads:
        d = os.path.join(workdir, w)
        os.makedirs(d, exist_ok=True)
        subprocess.run([generator, w, d], check=True, stdout=subprocess.DEVNULL)
        first = outputs(binaries[0], d)
        for b in binaries[1:]:
            if outputs(b, d) != first:
                sys.exit(f"{b} writes other bytes than {binaries[0]} on {w}")
        for name, cpus in (("every processor", None), ("one processor", one)):
            times = {b: ([], []) for b in binaries}
            for _ in range(runs):
                for b in binaries:
                    wall, cpu = run_once(b, d, cpus)
                    times[b][0].append(wall)
                    times[b][1].append(cpu)
            walls = " / ".join(f"{statistics.median(times[b][0]):.1f}" for b in binaries)
            cpus_ = " / ".join(f"{statistics.median(times[b][1]):.1f}" for b in binaries)
            tables[name].append(f"| {w} | {walls} | {cpus_} |")
    print("builds: " + " / ".join(binaries))
    for name, rows in tables.items():
        print(f"\nOn {name} ({runs} interleaved runs, medians in ms):\n")
        print("| workload | wall | processor time |\n|---|---|---|")
        print("\n".join(rows))


if __name__ == "__main__":
    main()
