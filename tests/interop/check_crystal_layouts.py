#!/usr/bin/env python3
"""Reads our extended XYZ, POSCAR and CIF outputs of the examples back with independent
readers.

  ase     every example, without options and with -z -x, into all three layouts;
          ase.io.read of each must give the atoms of the extended XYZ output: the same
          symbols, positions within 1e-6 Å (POSCAR groups the species, so atoms are
          matched species by species in order; CIF readers place atoms into the cell,
          so positions are compared modulo the cell there) and the same cell; the
          positions also agree with the TORIX crystal output within its 3 decimals.
  gemmi   the CIF outputs validate, and list one atom site per atom.
  obabel  the CIF and XYZ outputs give the atom count.

Exits 77 when the tool is not installed, so that ctest reports the test as skipped.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
EXAMPLES = ["silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"]
LAYOUTS = {"xyz": ".xyz", "poscar": ".vasp", "cif": ".cif"}
OPTION_SETS = [[], ["-z", "-x"]]


def convert(program, layout, source, target, options):
    subprocess.run([program, "-q", "-t", layout, *options, source, target], check=True)


def crystal_atoms(path):
    """(symbol, x, y, z) of a TORIX crystal output: count line, atom lines, cell."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    count = int(lines[0])
    atoms = []
    for line in lines[1:1 + count]:
        atoms.append((line[29:33].strip(), float(line[0:8]), float(line[10:18]), float(line[20:28])))
    return atoms


def check_ase(program, examples, work):
    try:
        import numpy as np
        import ase.io
    except ImportError:
        print("skipped: ase (python3-ase) is not installed")
        return SKIPPED
    failures = []
    for example in EXAMPLES:
        source = os.path.join(examples, example)
        for options in OPTION_SETS:
            name = "%s %s" % (example, " ".join(options) or "(no options)")
            paths = {}
            for layout, extension in LAYOUTS.items():
                paths[layout] = os.path.join(work, "out" + extension)
                convert(program, layout, source, paths[layout], options)
            crs = os.path.join(work, "out.crs")
            convert(program, "crystal", source, crs, options)
            reference = ase.io.read(paths["xyz"], format="extxyz")
            symbols = reference.get_chemical_symbols()
            positions = reference.get_positions()

            crystal = crystal_atoms(crs)
            if [a[0].lower() for a in crystal] != [s.lower() for s in symbols]:
                failures.append("%s: the XYZ symbols %s differ from the crystal's" % (name, symbols))
            for i, atom in enumerate(crystal):
                if np.max(np.abs(positions[i] - np.array(atom[1:]))) > 0.0006:
                    failures.append("%s: XYZ atom %d at %s, crystal at %s" % (name, i + 1, positions[i], atom[1:]))
                    break

            poscar = ase.io.read(paths["poscar"], format="vasp")
            order = sorted(range(len(symbols)), key=lambda i: (symbols.index(symbols[i]), i))
            if poscar.get_chemical_symbols() != [symbols[i] for i in order]:
                failures.append("%s: POSCAR symbols %s" % (name, poscar.get_chemical_symbols()))
            elif np.max(np.abs(poscar.get_positions() - positions[order]), initial=0) > 1e-6:
                failures.append("%s: POSCAR positions differ by more than 1e-6 Å" % name)
            if reference.cell.rank == 3 and np.max(np.abs(poscar.cell[:] - reference.cell[:])) > 1e-6:
                failures.append("%s: POSCAR cell %s, XYZ cell %s" % (name, poscar.cell[:], reference.cell[:]))

            cif = ase.io.read(paths["cif"], format="cif")
            if cif.get_chemical_symbols() != symbols:
                failures.append("%s: CIF symbols %s" % (name, cif.get_chemical_symbols()))
            else:
                lengths, angles = cif.cell.lengths(), cif.cell.angles()
                expected = poscar.cell
                if np.max(np.abs(lengths - expected.lengths())) > 1e-6 or \
                        np.max(np.abs(angles - expected.angles())) > 1e-6:
                    failures.append("%s: CIF cell %s %s, POSCAR's %s %s" % (
                        name, lengths, angles, expected.lengths(), expected.angles()))
                # Fractional coordinates, modulo 1 (CIF readers place atoms in the cell).
                ours = np.linalg.solve(expected[:].T, positions.T).T
                theirs = cif.get_scaled_positions(wrap=False)
                difference = (ours - theirs + 0.5) % 1.0 - 0.5
                if np.max(np.abs(difference * expected.lengths())) > 1e-6:
                    failures.append("%s: CIF positions differ by more than 1e-6 Å" % name)
            print("ase: %s: %d atoms, xyz, poscar and cif agree" % (name, len(symbols)))
    return report(failures)


def check_gemmi(program, examples, work):
    gemmi = shutil.which("gemmi")
    if not gemmi:
        print("skipped: gemmi is not installed")
        return SKIPPED
    failures = []
    for example in EXAMPLES:
        cif = os.path.join(work, "out.cif")
        convert(program, "cif", os.path.join(examples, example), cif, [])
        crs = os.path.join(work, "out.crs")
        convert(program, "crystal", os.path.join(examples, example), crs, [])
        atoms = len(crystal_atoms(crs))
        if subprocess.run([gemmi, "validate", cif]).returncode != 0:
            failures.append("%s: gemmi does not validate the CIF output" % example)
            continue
        counted = subprocess.run([gemmi, "grep", "-c", "_atom_site_label", cif], check=True,
                                 capture_output=True, text=True).stdout.strip()
        if not counted.endswith(":%d" % atoms):
            failures.append("%s: gemmi counts %s atom sites, expected %d" % (example, counted, atoms))
        print("gemmi: %s: %s" % (example, counted))
    return report(failures)


def check_obabel(program, examples, work):
    obabel = shutil.which("obabel")
    if not obabel:
        print("skipped: obabel is not installed")
        return SKIPPED
    failures = []
    for example in EXAMPLES:
        crs = os.path.join(work, "out.crs")
        convert(program, "crystal", os.path.join(examples, example), crs, [])
        atoms = len(crystal_atoms(crs))
        for layout, form in (("cif", "cif"), ("xyz", "xyz")):
            path = os.path.join(work, "out." + layout)
            convert(program, layout, os.path.join(examples, example), path, [])
            result = subprocess.run([obabel, "-i" + form, path, "-oxyz"], capture_output=True, text=True)
            first = result.stdout.split("\n", 1)[0].strip()
            if first != str(atoms):
                failures.append("%s: obabel reads %s atoms from the %s output, expected %d (%s)" % (
                    example, first, layout, atoms, result.stderr.strip()))
        print("obabel: %s: %d atoms from the CIF and XYZ outputs" % (example, atoms))
    return report(failures)


def report(failures):
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True, choices=["ase", "gemmi", "obabel"])
    parser.add_argument("--convert", required=True)
    parser.add_argument("--examples", required=True)
    args = parser.parse_args()
    check = {"ase": check_ase, "gemmi": check_gemmi, "obabel": check_obabel}[args.tool]
    with tempfile.TemporaryDirectory() as work:
        return check(args.convert, args.examples, work)


if __name__ == "__main__":
    sys.exit(main())
