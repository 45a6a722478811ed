#!/usr/bin/python3
"""The Python module against the command line and ASE, side by side in one run.

For the 10^6-atom PDB benchmark file (bench/generate_inputs.py), interleaved runs of
  tc.read(file)                                  in this process
  torixcraft-convert -t crystal file out.crs     a process per run, as a script calls it
  ase.io.read(file)                              ASE's own PDB reader
and, for the same atoms as a TORIX crystal file (the command line's output above),
  tc.read(crs) against ase.io.read(crs) through torixcraft.ase (what ASE adds);
then the memory of the returned structure: bytes per atom that it holds (nbytes) and
the growth of the process's resident memory while it is held.

Usage (from the repository, after building build/):
  PYTHONPATH=build/python /usr/bin/python3 bench/python_benchmark.py \\
      [--atoms 1000000] [--runs 5] [--ase-runs 2] [--data /tmp/torixcraft-bench]
"""
import argparse
import gc
import os
import statistics
import subprocess
import sys
import time

import ase.io

import torixcraft as tc
import torixcraft.ase  # noqa: F401  (the torix-* formats)

HERE = os.path.dirname(os.path.abspath(__file__))


def resident_bytes():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def timed(call):
    gc.collect()
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--atoms", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--ase-runs", type=int, default=2)
    parser.add_argument("--data", default="/tmp/torixcraft-bench")
    parser.add_argument("--convert", default=os.path.join(HERE, "..", "build", "cli",
                                                          "torixcraft-convert"))
    args = parser.parse_args()

    pdb = os.path.join(args.data, "pdb-%d.txt" % args.atoms)
    if not os.path.exists(pdb):
        subprocess.run([sys.executable, os.path.join(HERE, "generate_inputs.py"), args.data,
                        "pdb:%d" % args.atoms], check=True)
    crs = os.path.join(args.data, "python-bench-%d.crs" % args.atoms)
    convert = [args.convert, "-q", "-d", ".", "-t", "crystal", pdb, crs]

    times = {"tc.read": [], "command line to crystal": [], "ase.io.read (PDB)": [],
             "tc.read (crystal)": [], "ase.io.read (crystal, torixcraft.ase)": []}
    for run in range(args.runs):
        times["tc.read"].append(timed(lambda: tc.read(pdb))[0])
        times["command line to crystal"].append(
            timed(lambda: subprocess.run(convert, check=True, stderr=subprocess.DEVNULL))[0])
        times["tc.read (crystal)"].append(timed(lambda: tc.read(crs))[0])
        times["ase.io.read (crystal, torixcraft.ase)"].append(
            timed(lambda: ase.io.read(crs, format="torix-crystal"))[0])
        if run < args.ase_runs:
            times["ase.io.read (PDB)"].append(
                timed(lambda: ase.io.read(pdb, format="proteindatabank"))[0])

    print("%d atoms, %s (%.1f MB); medians of %d runs (ASE's PDB reader: %d)"
          % (args.atoms, os.path.basename(pdb), os.path.getsize(pdb) / 1e6, args.runs,
             args.ase_runs))
    median = {name: statistics.median(values) for name, values in times.items()}
    for name, value in median.items():
        print("  %-40s %8.3f s   (runs: %s)" % (name, value,
                                                 " ".join("%.3f" % v for v in times[name])))
    print("  tc.read / command line            %.2f" % (median["tc.read"]
                                                        / median["command line to crystal"]))
    print("  ase.io.read (PDB) / tc.read       %.1f" % (median["ase.io.read (PDB)"]
                                                        / median["tc.read"]))
    print("  ase.io.read (crystal) / tc.read   %.2f" % (
        median["ase.io.read (crystal, torixcraft.ase)"] / median["tc.read (crystal)"]))

    gc.collect()
    before = resident_bytes()
    structure = tc.read(pdb)
    grown = resident_bytes() - before
    print("  memory: nbytes %.2f bytes an atom; resident memory grew by %.2f bytes an atom"
          % (structure.nbytes / len(structure), grown / len(structure)))


if __name__ == "__main__":
    main()
