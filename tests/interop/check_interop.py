#!/usr/bin/env python3
"""Reads our PDB and Alchemy outputs of the examples back with an independent reader.

Every example is converted into all three layouts with torixcraft-convert, and into
the PDB layout once more with --pdb-elements. The TORIX crystal output (count, then
x, y, z and symbol per atom) is the reference; the named tool then reads the PDB and
Alchemy outputs and must find the same atoms:

  rasmol  count, elements and coordinates of every output (RasMol shows Alchemy
          structures mirrored in z, so z is compared as -z there)
  gemmi   count, elements and coordinates of the PDB outputs
  obabel  count and coordinates of every output, and the elements of the PDB output
          with element columns (without them it guesses elements from atom names,
          and reads Si as S, Na as N, Cl as C)

Then a model of 100,001 atoms, written as PDB, must read back whole: serials from
10,000 on take columns 7-11 (hybrid-36 from 100,000), so atoms 9,999, 10,000, 99,999
and 100,000 and all the others keep their coordinates in columns 31-54.

With --molecule XYZ the direction turns: the tool (obabel) writes that molecule as
PDB and as Alchemy, in its own layouts with LF line ends, and torixcraft-convert, with
no option, must read both to the molecule's atoms: count, coordinates and elements
(of an Alchemy atom type such as "C3", its letters).

Exits 77 when the tool is not installed, so that ctest reports the test as skipped.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
TOLERANCE = 0.002  # PDB and RasMol print 3 decimals, the reference has 3 as well
EXAMPLES = ["silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"]
LAYOUTS = {"alchemy": ".alc", "pdb": ".pdb", "crystal": ".crs"}
TOOL_PROGRAMS = {"rasmol": "rasmol-classic", "gemmi": "gemmi", "obabel": "obabel"}


class Mismatch(Exception):
    pass


def run(args, stdin=None):
    result = subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Mismatch(f"{' '.join(args)} exited {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def element(symbol):
    return symbol.strip().capitalize()


def read_crystal_layout(path):
    """Atoms of our TORIX crystal output: [(element, x, y, z)]."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    count = int(lines[0])
    atoms = []
    for line in lines[1 : count + 1]:
        x, y, z, symbol = line.split()
        atoms.append((element(symbol), float(x), float(y), float(z)))
    return atoms


def parse_xyz(text):
    """Atoms of an XYZ text: [(element, x, y, z)]."""
    lines = text.splitlines()
    count = int(lines[0].split()[0])
    atoms = []
    # RasMol puts an empty line after the comment line; skip empty lines.
    for line in [line for line in lines[2:] if line.strip()][:count]:
        fields = line.split()
        atoms.append((element(fields[0]), float(fields[1]), float(fields[2]), float(fields[3])))
    return atoms


def read_with_rasmol(path, layout, scratch):
    xyz = os.path.join(scratch, "rasmol.xyz")
    if os.path.exists(xyz):
        os.remove(xyz)
    kind = "alchemy" if layout == "alchemy" else "pdb"
    script = f"load {kind} {path}\nselect all\nsave xyz {xyz}\nquit\n"
    run(["rasmol-classic", "-32", "-nodisplay"], stdin=script)
    if not os.path.exists(xyz):
        raise Mismatch(f"RasMol did not load {path}")
    with open(xyz) as f:
        atoms = parse_xyz(f.read())
    if layout == "alchemy":  # RasMol mirrors Alchemy structures in z
        atoms = [(e, x, y, -z) for e, x, y, z in atoms]
    return atoms


def read_with_gemmi(path, layout, scratch):
    if layout == "alchemy":
        return None
    atoms = []
    for line in run(["gemmi", "convert", "--to=pdb", path, "-"]).splitlines():
        if line.startswith(("ATOM", "HETATM")):
            atoms.append((element(line[76:78]), float(line[30:38]), float(line[38:46]),
                          float(line[46:54])))
    return atoms


def read_with_obabel(path, layout, scratch):
    informat = "-ialc" if layout == "alchemy" else "-ipdb"
    # -ab: no bond perception, which takes Open Babel minutes on large models.
    atoms = parse_xyz(run(["obabel", informat, path, "-oxyz", "-ab"]))
    if layout == "pdb-elements":
        return atoms
    return [(None, x, y, z) for _, x, y, z in atoms]


READERS = {"rasmol": read_with_rasmol, "gemmi": read_with_gemmi, "obabel": read_with_obabel}

# The layouts another program writes a molecule in, for torixcraft-convert to read.
WRITERS = {"obabel": {"pdb": ["-opdb"], "alchemy": ["-oalc"]}}


def letters(symbol):
    """The element a symbol or atom type names: its letters ("C3" is C)."""
    return "".join(c for c in symbol if c.isalpha()).capitalize()


def check_written_by(tool, convert, molecule, scratch):
    """The tool writes the molecule in each layout; we must read the right atoms."""
    with open(molecule) as f:
        expected = parse_xyz(f.read())
    failures = 0
    for layout, options in WRITERS[tool].items():
        written = os.path.join(scratch, f"written-by-{tool}.{layout}")
        crystal = written + ".crs"
        try:
            run([TOOL_PROGRAMS[tool], "-ixyz", molecule, *options, "-O", written])
            with open(written, "rb") as f:
                if b"\r" in f.read():
                    raise Mismatch(f"{tool} wrote CR bytes into {written}")
            run([convert, "--quiet", "-d", ".", "-t", "crystal", written, crystal])
            found = read_crystal_layout(crystal)
            if len(found) != len(expected):
                raise Mismatch(f"{len(found)} atoms read, {len(expected)} expected")
            for serial, (want, got) in enumerate(zip(expected, found), 1):
                if letters(got[0]) != letters(want[0]):
                    raise Mismatch(f"atom {serial} is {got[0]}, expected {want[0]}")
                for axis, a, b in zip("xyz", want[1:], got[1:]):
                    if abs(a - b) > TOLERANCE:
                        raise Mismatch(f"atom {serial} {axis} is {b}, expected {a}")
            print(f"ok   {layout} written by {tool}: {len(found)} atoms")
        except (Mismatch, subprocess.TimeoutExpired, ValueError, IndexError) as e:
            failures += 1
            print(f"FAIL {layout} written by {tool}: {e}")
    return failures


def compare(expected, found, what):
    if len(found) != len(expected):
        raise Mismatch(f"{what}: {len(found)} atoms read, {len(expected)} expected")
    for serial, (want, got) in enumerate(zip(expected, found), 1):
        if got[0] is not None and got[0] != want[0]:
            raise Mismatch(f"{what}: atom {serial} is {got[0]}, expected {want[0]}")
        for axis, a, b in zip("xyz", want[1:], got[1:]):
            if abs(a - b) > TOLERANCE:
                raise Mismatch(f"{what}: atom {serial} {axis} is {b}, expected {a}")


BIG_ATOMS = 100001
BIG_SYMBOLS = ["Si", "O", "Na", "Cl"]


def write_big_model(path):
    """A TORIX input file of BIG_ATOMS atoms, every one at its own place."""
    with open(path, "w", newline="") as f:
        f.write(f"{BIG_ATOMS}\r\n")
        for i in range(BIG_ATOMS):
            x, y, z = (i % 1000) * 0.731 - 300, (i // 1000) * 1.37 - 50, (i % 13) * 11.1
            f.write("%8.3f  %8.3f   %8.3f  %s\r\n" % (x, y, z, BIG_SYMBOLS[i % 4]))
        f.write("   50.000  50.000\r\n")


def check_big_model(tool, convert, scratch):
    model = os.path.join(scratch, "big.in")
    write_big_model(model)
    outputs = {layout: os.path.join(scratch, "big" + extension)
               for layout, extension in LAYOUTS.items() if layout != "alchemy"}
    for layout, path in outputs.items():
        run([convert, "--quiet", "-d", ".", "-t", layout, model, path])
    expected = read_crystal_layout(outputs["crystal"])
    pdb, atoms = outputs["pdb"], list(range(1, BIG_ATOMS + 1))
    if tool == "obabel":
        # Open Babel takes a minute or more on 10^5 atoms, so it reads an excerpt of the
        # same output, its lines as written: the header, the atoms around 10,000 and
        # around 100,000, TER and END.
        atoms = list(range(9980, 10021)) + list(range(99980, BIG_ATOMS + 1))
        with open(pdb, "rb") as f:
            lines = f.read().split(b"\r\n")
        pdb = os.path.join(scratch, "big-excerpt.pdb")
        with open(pdb, "wb") as f:
            f.write(b"\r\n".join(lines[:21] + [lines[20 + a] for a in atoms] + lines[-3:]))
    found = READERS[tool](pdb, "pdb", scratch)
    compare([expected[a - 1] for a in atoms], found, f"{BIG_ATOMS} atoms as pdb, read by {tool}")
    for serial in (9999, 10000, 99999, 100000):
        print(f"ok   atom {serial} of {BIG_ATOMS} as pdb: {found[atoms.index(serial)]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", choices=sorted(READERS), required=True)
    parser.add_argument("--convert", required=True, help="path of torixcraft-convert")
    parser.add_argument("--examples", help="folder of the example files")
    parser.add_argument("--molecule", help="an XYZ file for the tool to write in each layout")
    args = parser.parse_args()
    if (args.examples is None) == (args.molecule is None):
        parser.error("give either --examples or --molecule")
    if args.molecule and args.tool not in WRITERS:
        parser.error(f"--molecule needs a tool that writes: {', '.join(sorted(WRITERS))}")

    if shutil.which(TOOL_PROGRAMS[args.tool]) is None:
        print(f"{TOOL_PROGRAMS[args.tool]} is not installed; skipped")
        return SKIPPED

    if args.molecule:
        with tempfile.TemporaryDirectory(prefix="torixcraft-interop-") as scratch:
            return 1 if check_written_by(args.tool, args.convert, args.molecule, scratch) else 0

    failures = 0
    with tempfile.TemporaryDirectory(prefix="torixcraft-interop-") as scratch:
        for example in EXAMPLES:
            source = os.path.join(args.examples, example)
            outputs = {}
            try:
                for layout, extension in LAYOUTS.items():
                    outputs[layout] = os.path.join(scratch, example + extension)
                    run([args.convert, "--quiet", "-d", ".", "-t", layout, source,
                         outputs[layout]])
                expected = read_crystal_layout(outputs["crystal"])
                if not expected:
                    raise Mismatch(f"{example}: no atoms converted")
                outputs["pdb-elements"] = os.path.join(scratch, example + ".elements.pdb")
                run([args.convert, "--quiet", "-d", ".", "--pdb-elements", source,
                     outputs["pdb-elements"]])
                for layout in ("pdb", "pdb-elements", "alchemy"):
                    found = READERS[args.tool](outputs[layout], layout, scratch)
                    if found is None:
                        continue
                    compare(expected, found, f"{example} as {layout}, read by {args.tool}")
                    print(f"ok   {example} as {layout}: {len(found)} atoms")
            except (Mismatch, subprocess.TimeoutExpired, ValueError, IndexError) as e:
                failures += 1
                print(f"FAIL {example}: {e}")
        try:
            check_big_model(args.tool, args.convert, scratch)
        except (Mismatch, subprocess.TimeoutExpired, ValueError, IndexError) as e:
            failures += 1
            print(f"FAIL {BIG_ATOMS} atoms: {e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
