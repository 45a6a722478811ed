"""tc.surface and tc.convert(surface=...): the slab as the command line writes it, its
cell, planes and top from the values returned, the errors as exceptions, and ASE's
copper (111) slab as an independent reference."""
import os
import re

import numpy as np
import pytest

import torixcraft as tc
from conftest import run_cli

DATA = os.path.join(os.environ.get("TORIXCRAFT_TEST_DATA",
                                   os.path.join(os.path.dirname(__file__), "..", "..", "tests",
                                                "data")), "slab")
COPPER = os.path.join(DATA, "Cu.cif")
COPPER_PRIMITIVE = os.path.join(DATA, "Cu_primitive.poscar")
RUTILE = os.path.join(DATA, "TiO2_rutile.cif")
COPPER_SLAB = os.path.join(DATA, "Cu_slab.xyz")
A = 3.615


def planes(z, tolerance=0.01):
    """The distinct depths and the atom count of each."""
    depths = []
    for value in sorted(z):
        if depths and value - depths[-1][0] < tolerance:
            depths[-1][1] += 1
        else:
            depths.append([value, 1])
    return depths


def nearest_distances(positions, cell, pbc):
    """Each atom's nearest neighbour distance, through the periodic directions."""
    shifts = [np.array([i, j, 0]) for i in (-1, 0, 1) for j in (-1, 0, 1)]
    assert tuple(pbc) == (True, True, False)
    nearest = []
    for i, p in enumerate(positions):
        best = np.inf
        for shift in shifts:
            d = np.linalg.norm(positions + shift @ cell - p, axis=1)
            if not shift.any():
                d[i] = np.inf
            best = min(best, d.min())
        nearest.append(best)
    return np.array(nearest)


def test_surface_gives_the_copper_111_slab():
    slab = tc.surface(COPPER, (1, 1, 1), layers=6, repeat=(2, 2))
    assert len(slab) == 48
    cell = slab.cell
    assert sorted(np.round([cell[0][0], cell[1][1]], 3)) == [5.112, 8.855]
    assert cell[0][1] == cell[0][2] == cell[1][0] == cell[1][2] == 0
    z = slab.positions[:, 2]
    assert z.min() == 0 and (z >= 0).all()
    depths = planes(z)
    assert [count for _, count in depths] == [8] * 6
    assert np.allclose(np.diff([d for d, _ in depths]), A / np.sqrt(3), atol=1e-6)
    assert cell[2][2] == pytest.approx(z.max() + 10.0)
    x, y = slab.positions[:, 0], slab.positions[:, 1]
    assert ((x >= 0) & (x < cell[0][0]) & (y >= 0) & (y < cell[1][1])).all()
    assert set(slab.symbols) == {"Cu"}
    assert nearest_distances(slab.positions, cell, (True, True, False)) == pytest.approx(
        A / np.sqrt(2), abs=1e-6)


def test_a_structure_and_its_file_give_the_same_slab():
    from_path = tc.surface(COPPER, (1, 1, 1), layers=4)
    from_primitive = tc.surface(tc.read(COPPER_PRIMITIVE), (1, 1, 1), layers=4)
    assert from_primitive.symbols == from_path.symbols
    assert np.allclose(from_primitive.positions, from_path.positions, atol=1e-9)
    assert np.allclose(from_primitive.cell, from_path.cell, atol=1e-9)


def test_the_options_shape_the_slab():
    by_depth = tc.surface(COPPER, "1,0,0", depth=A)
    assert len(planes(by_depth.positions[:, 2])) == 3 and len(by_depth) == 3
    vacuum = tc.surface(COPPER, (1, 0, 0), layers=2, vacuum=2.5)
    assert vacuum.cell[2][2] == pytest.approx(A / 2 + 2.5)
    tops = set()
    for k in (1, 2):
        slab = tc.surface(RUTILE, (1, 1, 0), layers=4, termination=k)
        z = slab.positions[:, 2]
        tops.add("".join(sorted(s for s, depth in zip(slab.symbols, z) if depth < 0.01)))
    assert len(tops) == 2


@pytest.mark.parametrize("to", ["crystal", "xyz", "cif"])
def test_convert_with_surface_writes_the_command_lines_bytes(to, tmp_path):
    ours, theirs = tmp_path / ("ours." + to), tmp_path / ("theirs." + to)
    r = tc.convert(COPPER, ours, to=to, surface=(1, 1, 1), layers=6, repeat=(2, 2), mirror_z=True)
    done = run_cli("--surface", "1,1,1", "--layers", "6", "--repeat", "2,2", "-z", "-t", to,
                   COPPER, str(theirs))
    assert done.returncode == 0, done.stderr
    assert r.atoms == 48
    assert r.status == done.stdout.strip()
    assert ours.read_bytes() == theirs.read_bytes()


@pytest.mark.parametrize("kwargs,message", [
    (dict(face=(0, 0, 0)), "the indices are all zero"),
    (dict(face=(1, 1, -1, 0)), "the third of four indices must be -(H+K)"),
    (dict(face=(1, 1.5, 1)), "whole numbers"),
    (dict(face=(1, 1)), "give three indices"),
    (dict(face=(1, 1, 1), layers=0), "at least one plane"),
    (dict(face=(1, 1, 1), layers=2, depth=3.0), "--layers and --depth"),
    (dict(face=(1, 1, 1), repeat=(0, 2)), "each repeat is a whole number"),
    (dict(face=(1, 1, 1), repeat="2,2"), "repeat is two whole numbers"),
    (dict(face=(1, 1, 1), termination=0), "counted from 1"),
    (dict(face=(1, 1, 1), plane_tolerance=0.0), "the tolerance"),
    (dict(face=(1, 1, 1), vacuum=-1.0), "the vacuum"),
])
def test_requests_wrong_whatever_the_crystal_raise_value_error(kwargs, message, tmp_path):
    kwargs = dict(kwargs)
    face = kwargs.pop("face")
    with pytest.raises(ValueError, match=re.escape(message)) as e:
        tc.surface(COPPER, face, **kwargs)
    assert not isinstance(e.value, tc.Error)
    out = tmp_path / "never.crs"
    with pytest.raises(ValueError):
        tc.convert(COPPER, out, to="crystal", surface=face, **kwargs)
    assert not out.exists()


@pytest.mark.parametrize("source,face,kwargs,message", [
    (COPPER_SLAB, (1, 1, 1), {}, "has no cell periodic in c: --surface needs a bulk crystal"),
    (COPPER, (1, 1, 1), dict(termination=9), "--termination 9"),
    (COPPER, (1, 1, -2, 0), {}, "four indices H,K,I,L are for a"),
])
def test_crystals_that_cannot_give_the_slab_raise_error(source, face, kwargs, message, tmp_path):
    with pytest.raises(tc.Error, match=re.escape(message)):
        tc.surface(source, face, **kwargs)
    out = tmp_path / "never.crs"
    with pytest.raises(tc.Error, match=re.escape(message)):
        tc.convert(source, out, to="crystal", surface=face, **kwargs)
    assert not out.exists()


@pytest.mark.parametrize("option", [dict(layers=3), dict(depth=2.0), dict(repeat=(2, 2)),
                                    dict(termination=2), dict(plane_tolerance=0.1)])
def test_slab_options_without_surface_are_refused(option, tmp_path):
    out = tmp_path / "never.crs"
    name = next(iter(option))
    with pytest.raises(ValueError, match=name + "= shapes a slab and goes with surface="):
        tc.convert(COPPER, out, to="crystal", **option)
    assert not out.exists()


def test_a_structure_without_a_cell_is_no_crystal():
    molecule = tc.Structure(["C", "O"], [[0, 0, 0], [1.1, 0, 0]])
    with pytest.raises(tc.Error, match="--surface needs a bulk crystal"):
        tc.surface(molecule, (1, 0, 0))
    with pytest.raises(FileNotFoundError):
        tc.surface(os.path.join(DATA, "absent.cif"), (1, 0, 0))


def test_copper_111_matches_ase_fcc111():
    build = pytest.importorskip("ase.build")
    ours = tc.surface(COPPER, (1, 1, 1), layers=6)
    theirs = build.fcc111("Cu", a=A, size=(1, 2, 6), orthogonal=True)
    assert len(ours) == len(theirs)
    assert sorted([ours.cell[0][0], ours.cell[1][1]]) == pytest.approx(
        sorted([theirs.cell[0][0], theirs.cell[1][1]]), abs=1e-6)
    # ASE's top is at the largest z: its depths, from the top, are ours.
    our_planes = planes(ours.positions[:, 2])
    their_planes = planes(theirs.positions[:, 2].max() - theirs.positions[:, 2])
    assert [n for _, n in our_planes] == [n for _, n in their_planes]
    assert [z for z, _ in our_planes] == pytest.approx([z for z, _ in their_planes], abs=1e-6)
    theirs.pbc = (True, True, False)
    from ase.neighborlist import neighbor_list
    from torixcraft.ase import to_atoms
    i, d = neighbor_list("id", theirs, 2.7)
    ase_counts = np.bincount(i, minlength=len(theirs))
    ours_atoms = to_atoms(ours)
    ours_atoms.pbc = (True, True, False)
    j, e = neighbor_list("id", ours_atoms, 2.7)
    our_counts = np.bincount(j, minlength=len(ours))
    # Coordination by depth: 9 at the two faces, 12 inside, the same in both.
    assert sorted(our_counts) == sorted(ase_counts)
    assert np.allclose(sorted(d), sorted(e), atol=1e-6)


@pytest.mark.parametrize("to,ase_format", [("xyz", "extxyz"), ("poscar", "vasp"), ("cif", "cif")])
def test_ase_reads_our_slab_with_the_bulk_distances(to, ase_format, tmp_path):
    aseio = pytest.importorskip("ase.io")
    from ase.neighborlist import neighbor_list
    out = tmp_path / ("slab." + to)
    tc.convert(COPPER, out, to=to, surface=(1, 1, 1), layers=6, repeat=(2, 2))
    atoms = aseio.read(str(out), format=ase_format)
    assert len(atoms) == 48
    atoms.pbc = (True, True, True)  # c holds 10 A of vacuum: no contact across it
    i, d = neighbor_list("id", atoms, 2.7)
    z = atoms.positions[:, 2]
    deep = (z > z.min() + 1.0) & (z < z.max() - 1.0)
    assert deep.sum() == 32
    for atom in np.nonzero(deep)[0]:
        assert (i == atom).sum() == 12
        assert d[i == atom] == pytest.approx(A / np.sqrt(2), abs=2e-3)
