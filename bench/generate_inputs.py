#!/usr/bin/env python3
"""Writes large, valid benchmark inputs of the five input kinds.

Every file holds random atoms of several types, with lines ending in CR LF, laid out
as the readers expect them:

  pdb      PDB file: COMPND, CRYST1, ATOM/HETATM records, TER, END
  alchemy  Alchemy file: count line, atom lines, bond lines (at most 99,999 atoms)
  crystal  TORIX crystal file: title, digits line, counts, types, atoms, cell
           (at most 9,999 atoms)
  input    TORIX input file: count, atom lines, cell line
  output   TORIX output listing: key line, the three blocks, the atom table
           (at most 9,999 atoms)
  extxyz   extended XYZ file as ASE writes it (LF line ends, eight decimals): count,
           Lattice/Properties/pbc line, one line per atom; the same atoms as the PDB
           file of the same size and seed

Usage: generate_inputs.py [--seed N] FOLDER KIND:ATOMS [KIND:ATOMS ...]
       generate_inputs.py FOLDER default      (the sizes run_benchmarks.sh uses)

Files are named KIND-ATOMS.txt in FOLDER. Output is deterministic for a seed.
"""

import argparse
import os
import random
import sys

CRLF = "\r\n"
CHUNK = 20000  # lines gathered before each write

# (PDB atom-name prefix, symbol, atomic number, relative weight)
ELEMENTS = [
    ("SI", "Si", 14, 3),
    (" O", "O", 8, 6),
    ("AL", "Al", 13, 1),
    ("NA", "Na", 11, 1),
    ("CA", "Ca", 20, 1),
    (" H", "H", 1, 2),
]
LIMITS = {"pdb": 10**8, "alchemy": 99_999, "crystal": 9_999, "input": 10**8, "output": 9_999,
          "extxyz": 10**8}
DEFAULT_SIZES = {
    "pdb": [10**4, 10**5, 10**6, 10**7],
    "input": [10**4, 10**5, 10**6, 10**7],
    "alchemy": [10**4, 99_999],
    "crystal": [9_999],
    "output": [9_999],
}


class Atoms:
    """Random atoms: element index and coordinates in thousandths (or ten-thousandths)."""

    def __init__(self, rng, scale, span):
        self.rng = rng
        self.scale = scale
        self.span = span  # coordinates lie in (-span, span)
        self.weights = []
        for i, element in enumerate(ELEMENTS):
            self.weights += [i] * element[3]

    def next(self):
        r = self.rng
        limit = int(self.span * self.scale) - 1
        return (
            self.weights[r.randrange(len(self.weights))],
            r.randint(-limit, limit) / self.scale,
            r.randint(-limit, limit) / self.scale,
            r.randint(-limit, limit) / self.scale,
        )


def write_lines(out, lines, end=CRLF):
    out.write(end.join(lines))
    out.write(end)


def stream(out, count, make_line, end=CRLF):
    """Writes `count` lines made by make_line(i), i from 1, in chunks."""
    i = 1
    while i <= count:
        last = min(count, i + CHUNK - 1)
        write_lines(out, [make_line(k) for k in range(i, last + 1)], end)
        i = last + 1


def pdb(out, n, rng):
    atoms = Atoms(rng, 1000, 999)
    write_lines(out, [
        "COMPND    BENCHMARK MODEL OF %d ATOMS" % n,
        "REMARK   1 RANDOM ATOMS FOR TIMING THE CONVERTER",
        "CRYST1   45.120   38.560   12.000  90.00  90.00  90.00 P 1           1",
    ])

    def line(i):
        e, x, y, z = atoms.next()
        name, symbol = ELEMENTS[e][0], ELEMENTS[e][1]
        record = "HETATM" if e % 2 else "ATOM  "
        # The serial has five columns; real files of this size wrap it.
        return "%s%5d %-4s MOL A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s" % (
            record, i % 100000, name + str(i % 10), x, y, z, symbol.upper())

    stream(out, n, line)
    write_lines(out, ["TER", "END"])


def alchemy(out, n, rng):
    atoms = Atoms(rng, 10000, 99)
    bonds = min(n, 1000)
    write_lines(out, ["%5d ATOMS, %5d BONDS, %5d CHARGES, BENCHMARK MODEL" % (n, bonds, 0)])

    def line(i):
        e, x, y, z = atoms.next()
        return "%5d %-5s %8.4f %8.4f %8.4f   %8.4f" % (i, ELEMENTS[e][1].upper(), x, y, z, 0.0)

    stream(out, n, line)
    stream(out, bonds, lambda i: "%5d %5d %5d  SINGLE" % (i, i, i % n + 1))


def crystal(out, n, rng):
    atoms = Atoms(rng, 1000, 999)
    types = len(ELEMENTS)
    head = ["BENCHMARK CRYSTAL", "", "0 0 0 0 0 0 0 1", " %4d%4d" % (n, types)]
    head += ["   %2d  %s" % (e[2], e[1]) for e in ELEMENTS]
    head += ["", "   x        y        z"]
    write_lines(out, head)

    def line(i):
        e, x, y, z = atoms.next()
        return " %8.3f%8.3f%8.3f%39s%2d" % (x, y, z, "", e + 1)

    stream(out, n, line)
    write_lines(out, [" %8.3f%8.3f" % (45.12, 38.56)])


def torix_input(out, n, rng):
    atoms = Atoms(rng, 1000, 999)
    write_lines(out, ["%d" % n])

    def line(i):
        e, x, y, z = atoms.next()
        return "%8.3f  %8.3f   %8.3f  %-3s" % (x, y, z, ELEMENTS[e][1])

    stream(out, n, line)
    write_lines(out, [" %8.3f%8.3f" % (45.12, 38.56)])


def output_listing(out, n, rng):
    atoms = Atoms(rng, 1000, 999)
    types = len(ELEMENTS)
    lines = ["TORIX run listing", "Angle Element 1   0.000", ""]
    lines += ["  Blocking output:", "", "", "", ""]
    lines += ["%-17s%4d%4d" % ("  atoms, types", n, types)]  # columns 18-21, 22-25
    lines += [""] * 7
    lines += ["  title       : BENCHMARK LISTING."]
    lines += ["", "Atom-type  atomic number  atomic mass"]
    lines += ["   %2d              %2d       %8.3f" % (i + 1, e[2], 2.0 * e[2]) for i, e in
              enumerate(ELEMENTS)]
    lines += ["  ---", "%-21s%9.4f" % ("  cell length x", 45.12), "%-21s%9.4f" % ("  cell length y", 38.56)]
    lines += ["", "Shadowing output:", "", "   no type      x        y            z", "", "", ""]
    write_lines(out, lines)

    def line(i):
        e, x, y, z = atoms.next()
        # Column 4 must hold a digit: the number is zero-padded.
        row = "  %04d%4d%8.3f %8.3f   %8.3f" % (i % 10000, e + 1, x, y, z)
        # A separator line now and then, as a long listing has.
        return row if i % 500 else row + CRLF + "  ------"

    stream(out, n, line)
    write_lines(out, ["", "End of listing"])


def extended_xyz(out, n, rng):
    # The atoms of pdb() for the same n and seed: the same generator, drawn alike.
    atoms = Atoms(rng, 1000, 999)
    write_lines(out, [
        "%d" % n,
        'Lattice="45.12 0.0 0.0 0.0 38.56 0.0 0.0 0.0 12.0" Properties=species:S:1:pos:R:3 '
        'pbc="T T T"',
    ], "\n")

    def line(i):
        e, x, y, z = atoms.next()
        return "%-2s %16.8f %16.8f %16.8f" % (ELEMENTS[e][1], x, y, z)

    stream(out, n, line, "\n")


WRITERS = {"pdb": pdb, "extxyz": extended_xyz, "alchemy": alchemy, "crystal": crystal, "input": torix_input,
           "output": output_listing}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("folder")
    parser.add_argument("files", nargs="+", help="KIND:ATOMS, or 'default'")
    args = parser.parse_args()

    jobs = []
    for item in args.files:
        if item == "default":
            jobs += [(kind, n) for kind, sizes in DEFAULT_SIZES.items() for n in sizes]
            continue
        kind, _, count = item.partition(":")
        if kind not in WRITERS or not count.isdigit():
            parser.error("bad KIND:ATOMS '%s' (kinds: %s)" % (item, ", ".join(WRITERS)))
        n = int(count)
        if n > LIMITS[kind]:
            parser.error("a %s file holds at most %d atoms" % (kind, LIMITS[kind]))
        jobs.append((kind, n))

    os.makedirs(args.folder, exist_ok=True)
    for kind, n in jobs:
        path = os.path.join(args.folder, "%s-%d.txt" % (kind, n))
        rng = random.Random(args.seed * 1000003 + n)
        # newline="" keeps the CR LF exactly as written.
        with open(path, "w", encoding="ascii", newline="") as out:
            WRITERS[kind](out, n, rng)
        print(path, file=sys.stderr)


if __name__ == "__main__":
    main()
