#!/usr/bin/env python3
"""Mirror z (-z) and Transpose x and y (-x) move the crystal, not only its atoms.

Crystals built by ASE (a Cu(110) slab, the same slab with a and b exchanged, so that
its cell is left-handed, wurtzite GaN, primitive fcc Cu) are written by ASE as extended
XYZ, POSCAR or CIF, converted by torixcraft-convert with -z, -x and both into every
whole-cell layout (xyz, poscar, cif), and read back by ASE. The judge is ASE:

  - the sorted distances from every atom to its neighbours within 6 Å (periodic images
    included) are those of the input, to 1e-5 Å;
  - the written cell is right-handed (det > 0) and as large as the input's;
  - the atoms sit where the transform puts them (in a CIF, whose cell stands in the
    standard orientation, at the fractional coordinates of the extended XYZ output).

And --rectangular keeps the slab's side: the left-handed slab's crystal file holds z
as the input has it, never negated, and the rectangular cell is named as such; and its
supercell is the same crystal: ASE finds each input atom's neighbours (periodic in a and
b, as the crystal layout holds them) once per cell of the supercell.

Exits 77 when ASE is not installed, so that ctest reports the test as skipped.
"""
import argparse
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
LAYOUTS = {"xyz": ".xyz", "poscar": ".vasp", "cif": ".cif"}
TRANSFORMS = [["-z"], ["-x"], ["-z", "-x"]]
CUTOFF = 6.0


def crystals():
    from ase.build import bulk, fcc110

    slab = fcc110("Cu", size=(2, 1, 3), vacuum=5.0)
    swapped = slab.copy()
    cell = swapped.cell[:].copy()
    swapped.set_cell([cell[1], cell[0], cell[2]], scale_atoms=False)
    return [
        ("Cu(110) slab", slab, "extxyz", ".xyz"),
        ("Cu(110) slab, a and b exchanged", swapped, "vasp", ".vasp"),
        ("wurtzite GaN", bulk("GaN", "wurtzite", a=3.189, c=5.185), "cif", ".cif"),
        ("primitive fcc Cu", bulk("Cu", "fcc", a=3.615), "vasp", ".vasp"),
    ]


def neighbour_distances(atoms, pbc):
    """Every atom's distances to its neighbours within CUTOFF, sorted, as one list."""
    import numpy as np
    from ase.neighborlist import neighbor_list

    atoms = atoms.copy()
    atoms.pbc = pbc
    distances = neighbor_list("d", atoms, CUTOFF)
    return np.sort(np.round(distances, 6))


def moved(positions, options):
    import numpy as np

    out = np.array(positions, dtype=float)
    if "-z" in options:
        out[:, 2] = -out[:, 2]
    if "-x" in options:
        out[:, [0, 1]] = out[:, [1, 0]]
    return out


def same_atoms_modulo_cell(expected, found, cell, pbc):
    """Whether each expected point has an atom of `found` at it, modulo the periodic
    vectors (a CIF reader places the atoms into the cell)."""
    import numpy as np

    inverse = np.linalg.inv(cell.T)
    for point in expected:
        difference = (inverse @ (found - point).T).T
        for axis in range(3):
            if pbc[axis]:
                difference[:, axis] -= np.round(difference[:, axis])
        if np.min(np.linalg.norm(difference @ cell, axis=1)) > 1e-5:
            return False
    return True


def run(program, arguments):
    return subprocess.run([program, *arguments], capture_output=True, text=True)


def check(program, work):
    try:
        import numpy as np
        import ase.io
    except ImportError:
        print("skipped: ase (python3-ase) is not installed")
        return SKIPPED
    failures = []
    for name, crystal, form, extension in crystals():
        source = os.path.join(work, "in" + extension)
        ase.io.write(source, crystal, format=form)
        original = ase.io.read(source, format=form)
        pbc = original.pbc
        expected = neighbour_distances(original, pbc)
        volume = abs(np.linalg.det(original.cell[:]))
        for options in TRANSFORMS:
            written = {}
            for layout, suffix in LAYOUTS.items():
                label = "%s, %s, %s" % (name, " ".join(options), layout)
                target = os.path.join(work, "out" + suffix)
                result = run(program, ["-q", "-t", layout, *options, source, target])
                if result.returncode != 0:
                    failures.append("%s: exit %d: %s" % (label, result.returncode, result.stderr))
                    continue
                back = ase.io.read(target, format={"xyz": "extxyz", "poscar": "vasp"}.get(layout, layout))
                det = np.linalg.det(back.cell[:])
                if det <= 0:
                    failures.append("%s: the written cell is not right-handed (det %g)" % (label, det))
                if abs(abs(det) - volume) > 1e-4 * volume:
                    failures.append("%s: cell volume %g, input's %g" % (label, abs(det), volume))
                found = neighbour_distances(back, pbc)
                if len(found) != len(expected) or np.max(np.abs(found - expected), initial=0) > 1e-5:
                    failures.append("%s: the neighbour distances changed (%d found, %d expected)"
                                    % (label, len(found), len(expected)))
                if layout == "cif":
                    # A CIF holds lengths and angles: its cell stands in the standard
                    # orientation, so the atoms are compared by their place in the cell.
                    ours = written["xyz"].get_scaled_positions(wrap=True)
                    theirs = back.get_scaled_positions(wrap=True)
                    difference = (ours - theirs + 0.5) % 1.0 - 0.5
                    if len(back) != len(ours) or np.max(np.abs(difference)) > 1e-6:
                        failures.append("%s: the atoms' fractional coordinates differ from the "
                                        "extended XYZ output's" % label)
                elif len(back) != len(original) or not same_atoms_modulo_cell(
                        moved(original.get_positions(), options), back.get_positions(),
                        back.cell[:], pbc):
                    failures.append("%s: the atoms are not where the transform puts them" % label)
                written[layout] = back
                print("ase: %s: %d atoms, neighbours kept" % (label, len(back)))

    failures += check_rectangular(program, work)
    from ase.build import bulk
    for name, crystal, form, extension in crystals():
        failures += supercell_keeps_neighbours(program, work, name, crystal, form, extension)
    failures += supercell_keeps_neighbours(
        program, work, "hexagonal Mg", bulk("Mg", "hcp", a=3.209, c=5.211), "cif", ".cif")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


def crystal_file(path):
    """(count, z of every atom, a, b) of a TORIX crystal file."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    count = int(lines[0])
    zs = [float(line[20:28]) for line in lines[1:1 + count]]
    a, b = (float(v) for v in lines[1 + count].split())
    return count, zs, a, b


def crystal_atoms(path):
    """The atoms of a TORIX crystal file, read by its columns (x, y, z, symbol after
    column 30), as ASE Atoms in the a x b cell, periodic in x and y."""
    from ase import Atoms

    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    count = int(lines[0])
    rows = [line.split() for line in lines[1:1 + count]]
    a, b = (float(v) for v in lines[1 + count].split())
    return Atoms([row[3] for row in rows], positions=[[float(v) for v in row[:3]] for row in rows],
                 cell=[a, b, 100.0], pbc=(True, True, False))


def supercell_keeps_neighbours(program, work, name, crystal, form, extension):
    """--rectangular writes the same crystal: each atom of the supercell has the
    neighbours (periodic in a and b, as the crystal layout repeats) of an atom of the
    input, and each input atom's neighbours come as often as the supercell holds cells.
    The file is three decimals: distances agree to 3e-3 Å."""
    import numpy as np
    import ase.io

    source = os.path.join(work, "super-in" + extension)
    ase.io.write(source, crystal, format=form)
    original = ase.io.read(source, format=form)
    target = os.path.join(work, "super.crs")
    result = run(program, ["-q", "-t", "crystal", "--rectangular", source, target])
    if result.returncode != 0:
        return ["%s, --rectangular: exit %d: %s" % (name, result.returncode, result.stderr)]
    written = crystal_atoms(target)
    copies, rest = divmod(len(written), len(original))
    if rest != 0 or copies < 1:
        return ["%s, --rectangular: %d atoms for %d in the cell" % (name, len(written), len(original))]
    cutoff = 4.0
    expected = np.sort(np.tile(neighbour_distances_within(original, (True, True, False), cutoff),
                               copies))
    found = neighbour_distances_within(written, (True, True, False), cutoff)
    print("ase: %s, --rectangular: %d cells, %d atoms" % (name, copies, len(written)))
    if len(found) != len(expected) or np.max(np.abs(found - expected), initial=0) > 3e-3:
        return ["%s, --rectangular: the neighbour distances changed (%d found, %d expected)"
                % (name, len(found), len(expected))]
    return []


def neighbour_distances_within(atoms, pbc, cutoff):
    import numpy as np
    from ase.neighborlist import neighbor_list

    atoms = atoms.copy()
    atoms.pbc = pbc
    return np.sort(neighbor_list("d", atoms, cutoff))


def check_rectangular(program, work):
    import numpy as np
    import ase.io
    from ase.build import bulk, fcc110

    failures = []
    slab = fcc110("Cu", size=(2, 1, 3), vacuum=5.0)
    swapped = slab.copy()
    cell = swapped.cell[:].copy()
    swapped.set_cell([cell[1], cell[0], cell[2]], scale_atoms=False)
    source = os.path.join(work, "swapped.vasp")
    ase.io.write(source, swapped, format="vasp")
    target = os.path.join(work, "swapped.crs")
    result = run(program, ["-t", "crystal", "--rectangular", source, target])
    if result.returncode != 0:
        failures.append("rectangular, a and b exchanged: exit %d: %s" % (result.returncode, result.stderr))
    else:
        count, zs, a, b = crystal_file(target)
        low, high = min(swapped.positions[:, 2]), max(swapped.positions[:, 2])
        if count != len(swapped) or abs(min(zs) - low) > 6e-4 or abs(max(zs) - high) > 6e-4:
            failures.append("rectangular, a and b exchanged: z from %g to %g, input's %g to %g"
                            % (min(zs), max(zs), low, high))
        if abs(a - cell[0][0]) > 6e-4 or abs(b - cell[1][1]) > 6e-4:
            failures.append("rectangular, a and b exchanged: cell %g x %g" % (a, b))
        if "c of" not in result.stderr:
            failures.append("rectangular, a and b exchanged: no word of the lost c: %s" % result.stderr)
        print("ase: --rectangular keeps the left-handed slab's z: %g to %g" % (min(zs), max(zs)))

    # A rectangular cell turned in the plane: named as rectangular, z kept.
    turned = slab.copy()
    turned.rotate(30, "z", rotate_cell=True)
    source = os.path.join(work, "turned.xyz")
    ase.io.write(source, turned, format="extxyz")
    target = os.path.join(work, "turned.crs")
    result = run(program, ["-t", "crystal", "--rectangular", source, target])
    if result.returncode != 0:
        failures.append("rectangular, turned: exit %d: %s" % (result.returncode, result.stderr))
    else:
        count, zs, _, _ = crystal_file(target)
        if "rectangular but not along x and y" not in result.stderr:
            failures.append("rectangular, turned: the warning names no turn: %s" % result.stderr)
        if abs(min(zs) - min(turned.positions[:, 2])) > 6e-4:
            failures.append("rectangular, turned: z from %g" % min(zs))

    # Primitive fcc: the supercell holds one plane; the lost c is named.
    fcc = bulk("Cu", "fcc", a=3.615)
    source = os.path.join(work, "fcc.vasp")
    ase.io.write(source, fcc, format="vasp")
    result = run(program, ["-t", "crystal", "--rectangular", source, os.path.join(work, "fcc.crs")])
    if result.returncode != 0 or "c of 2.5562 Å is lost" not in result.stderr:
        failures.append("rectangular, primitive fcc: exit %d, no word of the lost c: %s"
                        % (result.returncode, result.stderr))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--convert", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        return check(args.convert, work)


if __name__ == "__main__":
    sys.exit(main())
