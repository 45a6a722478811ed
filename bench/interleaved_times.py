#!/usr/bin/env python3
"""Times commands in turn (A B C A B C ...), so that a loaded machine weighs on each
alike, and prints per command the median wall time and the median CPU time (user +
system, from wait4), which a busy machine disturbs far less than the wall time.

  bench/interleaved_times.py ROUNDS NAME=COMMAND [NAME=COMMAND ...]
"""
import os
import shlex
import statistics
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execvp(argv[0], argv)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    rounds = int(sys.argv[1])
    commands = [arg.split("=", 1) for arg in sys.argv[2:]]
    commands = [(name, shlex.split(command)) for name, command in commands]
    for _, argv in commands:  # warm-up
        run_once(argv)
    walls = {name: [] for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    for _ in range(rounds):
        for name, argv in commands:
            wall, cpu = run_once(argv)
            walls[name].append(wall * 1000)
            cpus[name].append(cpu * 1000)
    print(f"| command | median wall ms | median CPU ms (user+sys) | runs |")
    print(f"|---|---|---|---|")
    for name, _ in commands:
        print(f"| {name} | {statistics.median(walls[name]):.1f} | "
              f"{statistics.median(cpus[name]):.1f} | {rounds} |")


if __name__ == "__main__":
    main()
