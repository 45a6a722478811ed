#!/usr/bin/env python3
"""Slabs of the slab builder against ASE's slabs of the same crystals.

  check_slab_ase.py --writer PATH/slab_writer [--convert PATH/torixcraft-convert --cif Cu.cif]

Cu (111), (100) and (110) against fcc111 / fcc100 / fcc110 with orthogonal cells of
the same size: the same cell, the same atoms per plane and plane spacings, and the same
pair distances (periodic in x and y), which fixes stacking and registry. Rutile (110),
GaN (10-10), Si (100) and (111) and SrTiO3 (001) against ase.build.surface, whose cells
are larger and whose top may be another plane: ASE's planes (species, atoms per Å²,
spacings) must run down a stretch of ours. With --convert: the command line's Cu(111)
slab of a bulk CIF, written as extended XYZ, POSCAR and CIF and read back by ASE, is
fcc111's (cell, planes, pair distances, and c = the deepest z + 10 Å of vacuum); and
GaN's polar faces, rutile (110) and Cu (211), under -z and -x, through every whole-cell
layout: every deep atom has the neighbour distances of a bulk atom of its species in
ASE's bulk.

Exits 77 when ASE cannot be imported, so that ctest reports the test as skipped.
"""
import argparse
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from ase.build import bulk, fcc100, fcc110, fcc111, surface
    import ase.io
    from ase.geometry import get_distances
    from ase.spacegroup import crystal
except ImportError:
    print("ASE is not installed: skipped")
    sys.exit(77)

TOLERANCE = 0.05  # Å, as the builder's planes
RUTILE = crystal(["Ti", "O"], basis=[(0, 0, 0), (0.305, 0.305, 0)], spacegroup=136,
                 cellpar=[4.594, 4.594, 2.959, 90, 90, 90])
GAN = crystal(["Ga", "N"], basis=[(1 / 3, 2 / 3, 0), (1 / 3, 2 / 3, 0.377)], spacegroup=186,
              cellpar=[3.189, 3.189, 5.185, 90, 90, 120])


def our_slab(writer, name, face, layers):
    lines = subprocess.run([writer, name, face, str(layers)], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    count = int(lines[0])
    a, b = map(float, lines[1].split())
    symbols, positions = [], []
    for line in lines[2:2 + count]:
        symbol, x, y, z = line.split()
        symbols.append(symbol)
        positions.append([float(x), float(y), float(z)])
    return symbols, np.array(positions), a, b


def planes(symbols, depth):
    """(sorted symbols, mean depth) per plane, from the top down."""
    order = np.argsort(depth)
    groups, last = [], None
    for i in order:
        if last is None or depth[i] - last >= TOLERANCE:
            groups.append([])
        groups[-1].append(i)
        last = depth[i]
    return [(sorted(symbols[i] for i in g), float(np.mean([depth[i] for i in g]))) for g in groups]


def pair_distances(positions, cell):
    d = get_distances(positions, cell=cell, pbc=[True, True, False])[1]
    values = np.sort(d[np.triu_indices(len(positions), 1)])
    return values[values < 6.0]


failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def same_slab_as_ase(writer, face, make, size):
    symbols, positions, a, b = our_slab(writer, "Cu", face, size[2])
    reference = make("Cu", a=3.615, size=size, orthogonal=True, vacuum=0) if make is fcc111 else \
        make("Cu", a=3.615, size=size, vacuum=0)
    theirs = reference.cell.lengths()[:2]
    check(np.allclose(sorted([a, b]), sorted(theirs), atol=1e-9), f"Cu {face}: cell {a:.4f} x {b:.4f}")
    ours = planes(symbols, positions[:, 2])
    asePlanes = planes(reference.get_chemical_symbols(), -reference.positions[:, 2])
    check([p[0] for p in ours] == [p[0] for p in asePlanes] and
          np.allclose(np.diff([p[1] for p in ours]), np.diff([p[1] for p in asePlanes]), atol=1e-9),
          f"Cu {face}: planes and spacings")
    cell = [[a, 0, 0], [0, b, 0], [0, 0, 100]]
    # Pair distances do not depend on how either slab is turned or shifted in the plane.
    mine = pair_distances(positions, cell)
    reference_distances = pair_distances(reference.positions, reference.cell)
    check(len(mine) == len(reference_distances) and np.allclose(mine, reference_distances, atol=1e-9),
          f"Cu {face}: pair distances")


def window_of_ase(writer, name, face, ase_bulk, indices, ase_layers):
    reference = surface(ase_bulk, indices, ase_layers, vacuum=0, periodic=True)
    area = np.linalg.norm(np.cross(reference.cell[0], reference.cell[1]))
    theirs = planes(reference.get_chemical_symbols(), -reference.positions[:, 2])
    symbols, positions, a, b = our_slab(writer, name, face, 4 * len(theirs))
    ours = planes(symbols, positions[:, 2])
    def density(plane, cell_area):
        return {s: plane[0].count(s) / cell_area for s in set(plane[0])}
    ours_d = [density(p, a * b) for p in ours]
    theirs_d = [density(p, area) for p in theirs]
    ours_s = np.diff([p[1] for p in ours])
    theirs_s = np.diff([p[1] for p in theirs])
    found = False
    for start in range(len(ours) - len(theirs) + 1):
        same = all(ours_d[start + i].keys() == theirs_d[i].keys() and
                   all(abs(ours_d[start + i][s] - theirs_d[i][s]) < 1e-9 for s in theirs_d[i])
                   for i in range(len(theirs)))
        if same and np.allclose(ours_s[start:start + len(theirs) - 1], theirs_s, atol=1e-6):
            found = True
            break
    check(found, f"{name} {face}: ASE's {len(theirs)} planes are a stretch of ours")


def command_line_slab_is_fcc111(convert, cif, to, ase_format, scratch):
    out = os.path.join(scratch, "cu111." + to)
    subprocess.run([convert, "-q", "--surface", "1,1,1", "--layers", "6", "-t", to, cif, out],
                   check=True)
    ours = ase.io.read(out, format=ase_format)
    reference = fcc111("Cu", a=3.615, size=(1, 2, 6), orthogonal=True, vacuum=0)
    a, b, c = ours.cell.lengths()
    check(np.allclose(sorted([a, b]), sorted(reference.cell.lengths()[:2]), atol=1e-5),
          f"command line, {to}: cell {a:.4f} x {b:.4f}")
    depth = ours.positions[:, 2]
    check(abs(depth.min()) < 1e-6 and abs(c - (depth.max() + 10)) < 1e-5,
          f"command line, {to}: top at z = 0, c = deepest z + 10")
    mine = planes(ours.get_chemical_symbols(), depth)
    theirs = planes(reference.get_chemical_symbols(), -reference.positions[:, 2])
    check([p[0] for p in mine] == [p[0] for p in theirs] and
          np.allclose(np.diff([p[1] for p in mine]), np.diff([p[1] for p in theirs]), atol=1e-5),
          f"command line, {to}: planes and spacings")
    mine_d = pair_distances(ours.positions, [[a, 0, 0], [0, b, 0], [0, 0, 100]])
    theirs_d = pair_distances(reference.positions, reference.cell)
    check(len(mine_d) == len(theirs_d) and np.allclose(mine_d, theirs_d, atol=1e-5),
          f"command line, {to}: pair distances")


NEIGHBOUR_CUTOFF = 4.0  # Å


def neighbour_lists(atoms, indices):
    """For each atom of `indices`: (its species, its sorted distances within the cutoff)."""
    from ase.neighborlist import neighbor_list

    first, distances = neighbor_list("id", atoms, NEIGHBOUR_CUTOFF)
    symbols = atoms.get_chemical_symbols()
    return [(symbols[i], np.sort(distances[first == i])) for i in indices]


def command_line_slab_keeps_bulk_neighbours(convert, name, bulk_atoms, face, layers, options,
                                            scratch):
    """The command line's slab of ASE's bulk (written by ASE as a CIF), read by ASE from
    every whole-cell layout: every atom deeper than the cutoff below the top and above
    the bottom has the neighbour distances of an atom of its species in the bulk
    (stacking, registry and the cell moved with -z/-x all show here)."""
    source = os.path.join(scratch, name + ".cif")
    ase.io.write(source, bulk_atoms, format="cif")
    bulk_lists = neighbour_lists(bulk_atoms, range(len(bulk_atoms)))
    crystal_file = name
    for to, ase_format in (("xyz", "extxyz"), ("poscar", "vasp"), ("cif", "cif")):
        what = f"command line, {crystal_file} ({face}) {' '.join(options)} -t {to}"
        out = os.path.join(scratch, "slab." + to)
        subprocess.run([convert, "-q", "--surface", face, "--layers", str(layers), "--repeat",
                        "2,2", *options, "-t", to, source, out], check=True)
        slab = ase.io.read(out, format=ase_format)
        # POSCAR and CIF have no word for a direction that does not repeat.
        if to == "xyz":
            check(list(slab.pbc) == [True, True, False], f"{what}: pbc {list(slab.pbc)}")
        slab.pbc = (True, True, False)
        check(np.linalg.det(slab.cell[:]) > 0, f"{what}: the cell is right-handed")
        normal = np.cross(slab.cell[0], slab.cell[1])
        normal /= np.linalg.norm(normal)
        height = slab.positions @ normal
        deep = [i for i in range(len(slab))
                if height[i] - height.min() >= NEIGHBOUR_CUTOFF and
                height.max() - height[i] >= NEIGHBOUR_CUTOFF]
        check(len(deep) > 0, f"{what}: {len(deep)} atoms deep enough to judge")
        for symbol, distances in neighbour_lists(slab, deep):
            matched = any(symbol == bulk_symbol and len(distances) == len(bulk_distances) and
                          np.allclose(distances, bulk_distances, atol=2e-3)
                          for bulk_symbol, bulk_distances in bulk_lists)
            if not matched:
                check(False, f"{what}: a deep {symbol} has neighbours at "
                             f"{np.round(distances[:6], 4)}, which no bulk {symbol} has")
                break


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", required=True)
    parser.add_argument("--convert")
    parser.add_argument("--cif")
    args = parser.parse_args()
    writer = args.writer

    if args.convert:
        with tempfile.TemporaryDirectory() as scratch:
            for to, ase_format in (("xyz", "extxyz"), ("poscar", "vasp"), ("cif", "cif")):
                command_line_slab_is_fcc111(args.convert, args.cif, to, ase_format, scratch)
            for name, bulk_atoms, face, layers, options in (
                    ("GaN", GAN, "0,0,0,1", 16, []),
                    ("GaN", GAN, "0,0,0,-1", 16, ["-x"]),
                    ("TiO2", RUTILE, "1,1,0", 12, ["-z"]),
                    ("TiO2", RUTILE, "1,1,0", 12, ["-z", "-x"]),
                    ("Cu", bulk("Cu", "fcc", a=3.615, cubic=True), "2,1,1", 24, ["-x"])):
                command_line_slab_keeps_bulk_neighbours(args.convert, name, bulk_atoms, face,
                                                        layers, options, scratch)

    same_slab_as_ase(writer, "1,1,1", fcc111, (1, 2, 6))
    same_slab_as_ase(writer, "1,0,0", fcc100, (1, 1, 5))
    same_slab_as_ase(writer, "1,1,0", fcc110, (1, 1, 6))

    rutile = RUTILE
    gan = GAN
    perovskite = crystal(["Sr", "Ti", "O"], basis=[(0, 0, 0), (0.5, 0.5, 0.5), (0.5, 0.5, 0)],
                         spacegroup=221, cellpar=[3.905] * 3 + [90] * 3)
    silicon = bulk("Si", "diamond", a=5.431, cubic=True)
    window_of_ase(writer, "TiO2", "1,1,0", rutile, (1, 1, 0), 3)
    window_of_ase(writer, "GaN", "1,0,-1,0", gan, (1, 0, 0), 3)
    window_of_ase(writer, "Si", "1,0,0", silicon, (1, 0, 0), 3)
    window_of_ase(writer, "Si", "1,1,1", silicon, (1, 1, 1), 3)
    window_of_ase(writer, "SrTiO3", "0,0,1", perovskite, (0, 0, 1), 3)

    if failures:
        print(f"{len(failures)} of the comparisons with ASE failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
