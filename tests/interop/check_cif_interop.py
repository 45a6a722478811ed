#!/usr/bin/env python3
"""CIF files and ASE: what ASE writes, CIFs that name only their space group, and CIFs
as other programs write them.

Each compared atom by atom with what ASE itself holds:

  written   ASE builds a few crystals (rutile from its space group, hexagonal
            magnesium, quartz, a triclinic cell) and writes each with
            ase.io.write(format="cif"); torixcraft-convert reads the file.
  expanded  CIF texts of our own that give only a space group (by Hermann-Mauguin
            symbol, Hall symbol or number) or list their operations; ASE and
            torixcraft-convert both expand them to every atom of the cell (ASE reads
            no Hall symbol, so it expands the same structure named by its symbol).
  others    the fixtures of tests/data that have what other programs write: bare
            values with brackets and braces (SHELXL, pubCIF), mixed sites (the
            Pauling File; ASE takes the first part listed where we take the largest,
            the one difference expected), partly occupied sites that share a place
            (with --occupancy all every atom of ASE's is ours, ASE leaving out a site
            at the very place of an earlier one; by default ours are ASE's less
            those within 0.7 Å of one kept). And, where gemmi is installed, the
            mmCIF gemmi writes of a PDB entry with alternate locations gives the
            atoms the PDB entry gives.

torixcraft-convert writes the extended XYZ layout (every number at full precision,
the whole cell on its Lattice line), which ASE reads back. The cell must be ASE's
within TOLERANCE in every component, the atoms ASE's one to one, element by element,
at the same place within TOLERANCE (through the periodic images, for the copies that
either side moved into the cell).

Exits 77 when ASE is not installed, so that ctest reports the test as skipped.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

SKIPPED = 77
TOLERANCE = 1e-5  # Å; both sides compute in double precision

RUTILE_BY = {
    "hm": "_symmetry_space_group_name_H-M 'P 42/m n m'",
    "hall": "_space_group_name_Hall '-P 4n 2n'",
    "number": "_space_group_IT_number 136",
}

RUTILE = """data_rutile
_cell_length_a 4.5937(3)
_cell_length_b 4.5937(3)
_cell_length_c 2.9587(2)
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 90
{naming}
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Ti1 Ti4+ 0 0 0
O1 O2- 0.3048(2) 0.3048(2) 0
"""

MAGNESIUM = """data_magnesium
_cell_length_a 3.2094
_cell_length_b 3.2094
_cell_length_c 5.2108
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 120
_space_group_name_H-M_alt 'P 63/m m c'
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Mg1 0.33333 0.66667 0.25
"""

QUARTZ = """data_quartz
_symmetry_space_group_name_H-M 'P 32 2 1'
_cell_length_a 4.9134
_cell_length_b 4.9134
_cell_length_c 5.4052
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 120
loop_
_space_group_symop_operation_xyz
'x, y, z'
'-y, x-y, z+2/3'
'-x+y, -x, z+1/3'
'x-y, -y, -z'
'-x, -x+y, -z+1/3'
'y, x, -z+2/3'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Si1 Si 0.4697 0 0
O1 O 0.4135 0.2669 0.1191
"""


class Mismatch(Exception):
    pass


DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SHARED_PLACE = 0.7  # Å: partly occupied atoms nearer than this share a place


def convert(convert_path, cif_path, *options, xyz_path=None):
    """ASE's reading of our extended XYZ output of the CIF."""
    import ase.io

    xyz_path = xyz_path or cif_path + ".xyz"
    result = subprocess.run([convert_path, "-t", "xyz", *options, cif_path, xyz_path],
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        raise Mismatch(f"torixcraft-convert exited {result.returncode}: "
                       f"{result.stderr.decode(errors='replace').strip()}")
    return ase.io.read(xyz_path, format="extxyz")


def compare(ase_atoms, ours, what):
    import numpy as np

    cell = np.array(ase_atoms.cell)
    our_cell = np.array(ours.cell)
    if np.abs(cell - our_cell).max() > TOLERANCE:
        raise Mismatch(f"{what}: cell {our_cell.round(6).tolist()}; ASE has "
                       f"{cell.round(6).tolist()}")
    if len(ours) != len(ase_atoms):
        raise Mismatch(f"{what}: {len(ours)} atoms; ASE has {len(ase_atoms)}")
    inverse = np.linalg.inv(cell)
    theirs = list(zip(ase_atoms.get_chemical_symbols(), ase_atoms.get_scaled_positions(wrap=False)))
    taken = [False] * len(theirs)
    for number, (symbol, position) in enumerate(zip(ours.get_chemical_symbols(), ours.positions),
                                                1):
        fractional = position @ inverse
        best = None
        for k, (their_symbol, their_fractional) in enumerate(theirs):
            if taken[k] or their_symbol != symbol:
                continue
            d = fractional - their_fractional
            d -= np.round(d)
            distance = np.linalg.norm(d @ cell)
            if best is None or distance < best[0]:
                best = (distance, k)
        if best is None or best[0] > TOLERANCE:
            raise Mismatch(f"{what}: atom {number} ({symbol} at {position.tolist()}) is not one "
                           "of ASE's" + ("" if best is None else f" (nearest {best[0]:.2e} Å away)"))
        taken[best[1]] = True


def nearest(cell, fractional, others):
    """The distance from `fractional` to the nearest of `others`, through the images."""
    import numpy as np

    best = None
    for other in others:
        d = fractional - other
        d -= np.round(d)
        distance = np.linalg.norm(d @ cell)
        best = distance if best is None else min(best, distance)
    return best


def compare_subset(ase_atoms, ours, what, missing_within):
    """Every atom of ours is one of ASE's; each of ASE's that ours leave out lies within
    `missing_within` of one of ours (0: none may be left out)."""
    import numpy as np

    cell = np.array(ase_atoms.cell)
    ours_fractional = [p @ np.linalg.inv(cell) for p in ours.positions]
    theirs = list(zip(ase_atoms.get_chemical_symbols(), ase_atoms.get_scaled_positions(wrap=False)))
    taken = [False] * len(theirs)
    for number, (symbol, fractional) in enumerate(zip(ours.get_chemical_symbols(),
                                                      ours_fractional), 1):
        same = [k for k, (s, f) in enumerate(theirs)
                if not taken[k] and s == symbol and nearest(cell, fractional, [f]) < TOLERANCE]
        if not same:
            raise Mismatch(f"{what}: atom {number} ({symbol}) is not one of ASE's")
        taken[same[0]] = True
    for k, (symbol, fractional) in enumerate(theirs):
        if taken[k]:
            continue
        distance = nearest(cell, fractional, ours_fractional)
        if not missing_within or distance is None or distance >= missing_within:
            raise Mismatch(f"{what}: ASE's atom {k + 1} ({symbol}) is not ours, and none of "
                           f"ours is within {missing_within} Å of it")


def check_others(convert_path, scratch):
    """The fixtures as other programs write them; returns the number checked."""
    import ase.io

    path = os.path.join(DATA, "shelxl_bare_values.cif")
    with warnings.catch_warnings():  # the crystal system ASE does not interpret
        warnings.simplefilter("ignore")
        theirs = ase.io.read(path)
    compare(theirs, convert(convert_path, path,
                                       xyz_path=os.path.join(scratch, "shelxl.xyz")),
            "bare values with brackets")

    path = os.path.join(DATA, "pauling_mixed_sites.cif")
    theirs = ase.io.read(path)
    # '0.24Mn + 0.5Ga + 0.26Zn': ASE takes the first part listed, we the largest.
    theirs.set_chemical_symbols(["Ga" if s == "Mn" else s for s in theirs.get_chemical_symbols()])
    compare(theirs, convert(convert_path, path, xyz_path=os.path.join(scratch, "mixed.xyz")),
            "mixed sites")

    path = os.path.join(DATA, "shared_partial_sites.cif")
    theirs = ase.io.read(path)
    every = convert(convert_path, path, "--occupancy", "all",
                    xyz_path=os.path.join(scratch, "shared-all.xyz"))
    # ASE leaves out the K at the very place of Na.
    compare_subset(every, theirs, "shared places, --occupancy all (ASE's within ours)", 1e-3)
    kept = convert(convert_path, path, xyz_path=os.path.join(scratch, "shared.xyz"))
    compare_subset(theirs, kept, "shared places", SHARED_PLACE)
    if len(kept) >= len(theirs):
        raise Mismatch(f"shared places: {len(kept)} atoms kept of ASE's {len(theirs)}")
    return 3


def check_gemmi_mmcif(convert_path, scratch):
    """gemmi's mmCIF of the PDB entry reads as the PDB entry; None without gemmi."""
    import numpy as np

    gemmi = shutil.which("gemmi")
    if not gemmi:
        return None
    pdb = os.path.join(DATA, "altloc_entry.pdb")
    mmcif = os.path.join(scratch, "altloc-by-gemmi.cif")
    subprocess.run([gemmi, "convert", pdb, mmcif], check=True, capture_output=True, timeout=60)
    from_pdb = convert(convert_path, pdb, xyz_path=os.path.join(scratch, "altloc-pdb.xyz"))
    from_mmcif = convert(convert_path, mmcif, xyz_path=os.path.join(scratch, "altloc-cif.xyz"))
    if (from_pdb.get_chemical_symbols() != from_mmcif.get_chemical_symbols()
            or len(from_pdb) != 6
            or np.abs(from_pdb.positions - from_mmcif.positions).max() > TOLERANCE):
        raise Mismatch(f"alternate locations: the PDB entry gives "
                       f"{from_pdb.get_chemical_symbols()}, gemmi's mmCIF of it "
                       f"{from_mmcif.get_chemical_symbols()}")
    return 1


def written_by_ase():
    """Crystals ASE builds and writes: {name: Atoms}."""
    from ase import Atoms
    from ase.spacegroup import crystal

    return {
        "rutile": crystal(["Ti", "O"], basis=[(0, 0, 0), (0.3048, 0.3048, 0)], spacegroup=136,
                          cellpar=[4.5937, 4.5937, 2.9587, 90, 90, 90]),
        "magnesium": crystal("Mg", [(1 / 3, 2 / 3, 1 / 4)], spacegroup=194,
                             cellpar=[3.2094, 3.2094, 5.2108, 90, 90, 120]),
        "quartz": crystal(["Si", "O"], basis=[(0.4697, 0, 2 / 3), (0.4135, 0.2669, 0.1191)],
                          spacegroup=154, cellpar=[4.9134, 4.9134, 5.4052, 90, 90, 120]),
        "triclinic": Atoms("NaClH2", cell=[5.1, 6.2, 7.3, 80, 95, 100], pbc=True,
                           scaled_positions=[(0.1, 0.2, 0.3), (0.6, 0.55, 0.45),
                                             (0.9, 0.05, 0.7), (0.25, 0.8, 0.95)]),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", required=True, help="path of torixcraft-convert")
    args = parser.parse_args()
    try:
        import ase.io  # noqa: F401
        import numpy  # noqa: F401
    except ImportError:
        print("ASE (python3-ase) is not installed", file=sys.stderr)
        return SKIPPED
    import ase.io

    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, atoms in written_by_ase().items():
            path = os.path.join(scratch, f"ase-{name}.cif")
            ase.io.write(path, atoms, format="cif")
            try:
                compare(ase.io.read(path), convert(args.convert, path),
                        f"written by ASE: {name}")
                checked += 1
            except Mismatch as e:
                failures.append(str(e))
            except Exception as e:  # ASE could not read it
                failures.append(f"{name}: ASE: {type(e).__name__}: {e}")
        # ASE reads no Hall symbol: it expands the same rutile named by its symbol.
        texts = {f"rutile by {key}": (RUTILE.format(naming=naming),
                                      RUTILE.format(naming=RUTILE_BY["hm" if key == "hall" else key]))
                 for key, naming in RUTILE_BY.items()}
        texts["magnesium by symbol"] = (MAGNESIUM, MAGNESIUM)
        texts["quartz by operations"] = (QUARTZ, QUARTZ)
        for name, (ours, theirs) in texts.items():
            path = os.path.join(scratch, name.replace(" ", "-") + ".cif")
            ase_path = os.path.join(scratch, name.replace(" ", "-") + "-ase.cif")
            for file_path, text in ((path, ours), (ase_path, theirs)):
                with open(file_path, "w") as f:
                    f.write(text)
            try:
                compare(ase.io.read(ase_path), convert(args.convert, path),
                        f"expanded: {name}")
                checked += 1
            except Mismatch as e:
                failures.append(str(e))
            except Exception as e:  # ASE could not read it
                failures.append(f"{name}: ASE: {type(e).__name__}: {e}")
        for check in (check_others, check_gemmi_mmcif):
            try:
                checked += check(args.convert, scratch) or 0
            except Mismatch as e:
                failures.append(str(e))
            except Exception as e:  # ASE or gemmi could not read it
                failures.append(f"{check.__name__}: {type(e).__name__}: {e}")
    for failure in failures:
        print("MISMATCH " + failure, file=sys.stderr)
    print(f"{checked} CIF files read alike by ASE and torixcraft-convert, {len(failures)} not")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
