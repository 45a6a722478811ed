#!/usr/bin/env python3
"""Structures written by ASE as XYZ, extended XYZ and POSCAR, read by torixcraft-convert.

A few structures (a molecule without a cell, rock salt in its primitive cell, a
hexagonal cell, an orthorhombic slab repeating in a and b only) are written with
ase.io.write in each of these layouts:

  extxyz                 extended XYZ (Lattice, Properties, pbc)
  xyz                    plain XYZ
  vasp5-direct           POSCAR with the species line, fractional positions
  vasp5-cartesian        POSCAR with the species line, Cartesian positions
  vasp4-direct           POSCAR without the species line (ASE names them on line 1)
  vasp4-cartesian

(the POSCAR layouts only for structures with a cell). Each file is then read back by
ase.io.read, the reference, and converted by torixcraft-convert, with no option but
the decimal point, into the PDB layout with element columns. Both must give the same
atom count, the same symbols in the same order, the same positions within 1e-3 Å (the
PDB layout writes three decimals) and, where the file holds a cell, the lengths of a and
b in CRYST1.

Exits 77 when ASE cannot be imported, so that ctest reports the test as skipped.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
TOLERANCE = 1e-3

try:
    import ase.io
    from ase import Atoms
    from ase.build import bulk
except ImportError:
    print("ASE (python3-ase) is not installed; skipped")
    sys.exit(SKIPPED)


class Mismatch(Exception):
    pass


def structures():
    water = Atoms("OH2", positions=[[0, 0, 0.1173], [0, 0.7572, -0.4692], [0, -0.7572, -0.4692]])
    rock_salt = bulk("NaCl", "rocksalt", a=5.64)
    hexagonal = Atoms(
        "GaGaNN",
        scaled_positions=[[1 / 3, 2 / 3, 0], [2 / 3, 1 / 3, 0.5], [1 / 3, 2 / 3, 0.377],
                          [2 / 3, 1 / 3, 0.877]],
        cell=[[3.189, 0, 0], [-1.5945, 2.761755, 0], [0, 0, 5.185]],
        pbc=True,
    )
    slab = Atoms("SiOOSi", positions=[[0.5, 0.5, 1], [1.9, 0.5, 1.2], [0.5, 2.1, 0.8],
                                      [2.5, 2.5, 3.0]],
                 cell=[4.0, 5.0, 12.0], pbc=[True, True, False])
    return {"water": water, "rock-salt": rock_salt, "hexagonal": hexagonal, "slab": slab}


LAYOUTS = {
    "extxyz": dict(format="extxyz"),
    "xyz": dict(format="xyz"),
    "vasp5-direct": dict(format="vasp", vasp5=True, direct=True),
    "vasp5-cartesian": dict(format="vasp", vasp5=True, direct=False),
    "vasp4-direct": dict(format="vasp", vasp5=False, direct=True),
    "vasp4-cartesian": dict(format="vasp", vasp5=False, direct=False),
}


def read_pdb(path):
    """Atoms and the CRYST1 a and b of our PDB layout: ([(symbol, x, y, z)], (a, b))."""
    atoms, cell = [], None
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").split("\r\n"):
            if line.startswith("HETATM"):
                atoms.append((line[76:78].strip(), float(line[30:38]), float(line[38:46]),
                              float(line[46:54])))
            elif line.startswith("CRYST1"):
                cell = (float(line[6:15]), float(line[15:24]))
    return atoms, cell


def check(convert, name, atoms, layout, scratch):
    path = os.path.join(scratch, f"{name}.{layout}")
    options = dict(LAYOUTS[layout])
    ase.io.write(path, atoms, **options)
    reference = ase.io.read(path, format=options["format"])
    pdb = path + ".pdb"
    result = subprocess.run([convert, "-d", ".", "--pdb-elements", "-t", "pdb", path, pdb],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise Mismatch(f"torixcraft-convert exited {result.returncode}: {result.stderr.strip()}")
    found, cell = read_pdb(pdb)
    symbols = reference.get_chemical_symbols()
    if len(found) != len(symbols):
        raise Mismatch(f"{len(found)} atoms read, ASE reads {len(symbols)}")
    for serial, (symbol, position, got) in enumerate(
            zip(symbols, reference.get_positions(), found), 1):
        if got[0].capitalize() != symbol:
            raise Mismatch(f"atom {serial} is {got[0]}, ASE reads {symbol}")
        for axis, want, value in zip("xyz", position, got[1:]):
            if abs(want - value) > TOLERANCE:
                raise Mismatch(f"atom {serial} {axis} is {value}, ASE reads {want:.6f}")
    has_cell = reference.cell.rank == 3 and layout != "xyz"
    want_cell = ((reference.cell.lengths()[0], reference.cell.lengths()[1]) if has_cell
                 else (0.0, 0.0))
    if cell is None or any(abs(w - g) > TOLERANCE for w, g in zip(want_cell, cell)):
        raise Mismatch(f"CRYST1 a and b are {cell}, ASE's cell gives {want_cell}")
    return len(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", required=True, help="path of torixcraft-convert")
    args = parser.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="torixcraft-ase-") as scratch:
        for name, atoms in structures().items():
            for layout in LAYOUTS:
                if layout.startswith("vasp") and not atoms.cell.rank == 3:
                    continue  # POSCAR needs a cell
                try:
                    count = check(args.convert, name, atoms, layout, scratch)
                    print(f"ok   {name} as {layout} written by ASE: {count} atoms")
                except (Mismatch, subprocess.TimeoutExpired, ValueError, IndexError) as e:
                    failures += 1
                    print(f"FAIL {name} as {layout} written by ASE: {e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
