#!/usr/bin/env python3
"""XYZ and POSCAR files as other programs write them, read by ASE and by torixcraft-convert.

Each fixture below is a small file of our own with one feature that other programs'
files have:

  xyz-energy-comment     plain XYZ whose comment line is two numbers and a tag (the
                         energy, as xtb and CREST write it)
  extxyz-atomic-numbers  extended XYZ naming Z and no species (QUIP's structures)
  extxyz-z-origin        the same, its first atom H at the origin: the atom line reads
                         like a TORIX crystal file's digits line
  extxyz-commas          Lattice with commas, pbc=[T, T, F]
  extxyz-single-quotes   Lattice and Properties in single quotes
  vasp4-formula          VASP 4 whose line 1 is a formula with the counts' numbers
  vasp4-formula-group    VASP 4 whose line 1 is a reduced formula and a space group

ase.io.read gives the reference. torixcraft-convert, with no option but the decimal
point, writes the extended XYZ layout (every number at full precision, the whole cell
on its Lattice line), which ase.io.read reads back. Both must give the same symbols in
the same order, the same positions and cell within TOLERANCE, the same pbc.

Exits 77 when ASE cannot be imported, so that ctest reports the test as skipped.
"""
import argparse
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
TOLERANCE = 1e-6

try:
    import ase.io
except ImportError:
    print("ASE (python3-ase) is not installed; skipped")
    sys.exit(SKIPPED)

FIXTURES = {
    "xyz-energy-comment": ("extxyz", """3
  -13.6657973764000       6.578450121436101E-002 !mtd6
O         -0.0000000000        0.0000000000        0.1173000000
H          0.0000000000        0.7572000000       -0.4692000000
H          0.0000000000       -0.7572000000       -0.4692000000
"""),
    "extxyz-atomic-numbers": ("extxyz", """3
Lattice="5.0 0.0 0.0 0.0 5.0 0.0 0.0 0.0 6.0" Properties=Z:I:1:pos:R:3:force:R:3 energy=-3.2
14  0.50000000  0.50000000  0.50000000  0.1 0.0 0.0
8   1.70000000  0.50000000  0.50000000  0.0 0.1 0.0
8   0.50000000  1.70000000  0.50000000  0.0 0.0 0.1
"""),
    "extxyz-z-origin": ("extxyz", """2
Lattice="4.0 0.0 0.0 0.0 4.0 0.0 0.0 0.0 4.0" Properties=Z:I:1:pos:R:3 pbc="T T T"
1 0.0 0.0 0.0 0.0
1 0.74 0.0 0.0
"""),
    "extxyz-commas": ("extxyz", """2
Lattice="3.0,0.0,0.0,-1.5,2.598076211353316,0.0,0.0,0.0,12.0" pbc=[T, T, F] Properties=species:S:1:pos:R:3
B 0.0 0.0 6.0
N 1.5 0.8660254037844386 6.0
"""),
    "extxyz-single-quotes": ("extxyz", """1
Lattice='2.0 0.0 0.0 0.0 3.0 0.0 0.0 0.0 4.0' Properties='species:S:1:pos:R:3' pbc='T F T'
Cu 0.25 0.5 0.75
"""),
    "vasp4-formula": ("vasp", """Fe2P2O8
1.0
4.0 0.0 0.0
0.0 5.0 0.0
0.0 0.0 6.0
2 2 8
Direct
0.0 0.0 0.0
0.5 0.5 0.5
0.25 0.0 0.0
0.75 0.5 0.5
0.1 0.1 0.1
0.2 0.2 0.2
0.3 0.3 0.3
0.4 0.4 0.4
0.6 0.6 0.6
0.7 0.7 0.7
0.8 0.8 0.8
0.9 0.9 0.9
"""),
    "vasp4-formula-group": ("vasp", """Li2MnO3 (C2/m)
1.0
5.0 0.0 0.0
0.0 8.6 0.0
-1.6 0.0 5.0
4 2 6
Cartesian
0.0 0.0 0.0
2.5 4.3 0.0
0.0 2.9 2.5
2.5 1.4 2.5
1.0 1.0 1.0
3.0 5.0 1.0
0.4 0.4 4.0
1.4 0.4 4.0
2.4 0.4 4.0
3.4 0.4 4.0
0.4 1.4 4.0
1.4 1.4 4.0
"""),
}


class Mismatch(Exception):
    pass


def check(convert, name, scratch):
    ase_format, text = FIXTURES[name]
    path = os.path.join(scratch, name)
    with open(path, "w") as f:
        f.write(text)
    reference = ase.io.read(path, format=ase_format)
    ours_path = path + ".out.xyz"
    result = subprocess.run([convert, "-d", ".", "-t", "xyz", path, ours_path],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise Mismatch(f"torixcraft-convert exited {result.returncode}: {result.stderr.strip()}")
    ours = ase.io.read(ours_path, format="extxyz")
    if ours.get_chemical_symbols() != reference.get_chemical_symbols():
        raise Mismatch(f"symbols {ours.get_chemical_symbols()}, "
                       f"ASE reads {reference.get_chemical_symbols()}")
    worst = abs(ours.get_positions() - reference.get_positions()).max()
    if worst > TOLERANCE:
        raise Mismatch(f"positions differ from ASE's by up to {worst:.3g} Å")
    if abs(ours.cell.array - reference.cell.array).max() > TOLERANCE:
        raise Mismatch(f"cell {ours.cell.array.tolist()}, ASE reads {reference.cell.array.tolist()}")
    if list(ours.pbc) != list(reference.pbc):
        raise Mismatch(f"pbc {list(ours.pbc)}, ASE reads {list(reference.pbc)}")
    return len(ours)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", required=True, help="path of torixcraft-convert")
    args = parser.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="torixcraft-others-") as scratch:
        for name in FIXTURES:
            try:
                count = check(args.convert, name, scratch)
                print(f"ok   {name}: {count} atoms as ASE reads them")
            except (Mismatch, subprocess.TimeoutExpired, ValueError, IndexError) as e:
                failures += 1
                print(f"FAIL {name}: {e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
