"""The cell and its periodicity through the module, both ways: what tc.read reports
against ASE's own readers and the command line's extended XYZ, what tc.write and
tc.convert write (ASE reads it back: the same cell, pbc and neighbour distances), and
the values a Structure refuses."""
import copy
import os
import pickle

import ase.io
import numpy as np
import pytest
from ase import Atoms
from ase.build import bulk
from ase.geometry import get_distances

import torixcraft as tc
import torixcraft.ase as tcase
from conftest import example, run_cli

# Crystals ASE writes with its own writers, one per whole-cell format the module reads.
CRYSTALS = {
    "hcp": lambda: bulk("Mg", "hcp", a=3.2, c=5.2),  # gamma 120
    "triclinic": lambda: Atoms("SiO2", cell=[[4.9, 0, 0], [-1.2, 4.6, 0], [0.7, 0.4, 5.4]],
                               scaled_positions=[[0, 0, 0], [0.3, 0.2, 0.1], [0.6, 0.7, 0.4]],
                               pbc=True),
}
WHOLE_CELL_FORMATS = [("vasp", "vasp"), ("cif", "cif"), ("xyz", "extxyz")]
# The save types that hold the whole cell, and ASE's reader of each.
WHOLE_CELL_SAVE_TYPES = [("xyz", "extxyz"), ("poscar", "vasp"), ("cif", "cif")]


def sorted_distances(atoms):
    """Every pair's distance through the periodic images, sorted: what a change of
    cell or a shuffle of atoms must keep."""
    _, d = get_distances(atoms.positions, cell=atoms.cell, pbc=atoms.pbc)
    return np.sort(d[np.triu_indices(len(atoms), 1)])


def crystal_file(tmp_path, name, suffix, fmt):
    path = tmp_path / ("%s.%s" % (name, suffix))
    ase.io.write(path, CRYSTALS[name](), format=fmt)
    return path


def cli_pbc(path, tmp_path):
    """The pbc the command line's extended XYZ writer gives the file."""
    out = tmp_path / "cli-pbc.xyz"
    done = run_cli("-t", "xyz", str(path), str(out))
    assert done.returncode == 0, done.stderr
    comment = out.read_text().splitlines()[1]
    flags = comment.split('pbc="')[1].split('"')[0].split()
    return tuple(flag == "T" for flag in flags)


@pytest.mark.parametrize("name", CRYSTALS)
@pytest.mark.parametrize("suffix,fmt", WHOLE_CELL_FORMATS)
def test_read_gives_the_whole_cell_and_the_periodicity_of_the_file(tmp_path, name, suffix, fmt):
    path = crystal_file(tmp_path, name, suffix, fmt)
    s = tc.read(path)
    judge = ase.io.read(path, format=fmt)
    assert s.pbc == (True, True, True) == tuple(bool(p) for p in judge.pbc)
    assert s.pbc == cli_pbc(path, tmp_path)
    np.testing.assert_allclose(s.cell, judge.cell[:], atol=1e-9)
    atoms = tcase.to_atoms(s)
    assert tuple(atoms.pbc) == s.pbc
    np.testing.assert_allclose(sorted_distances(atoms), sorted_distances(judge), atol=1e-9)


def test_read_keeps_the_pbc_an_extended_xyz_file_gives(tmp_path):
    path = tmp_path / "slab.xyz"
    path.write_text('2\nLattice="3 0 0 0 4 0 0 0 20" Properties=species:S:1:pos:R:3 pbc="T F T"\n'
                    "Cu 0 0 0\nCu 1.5 2 1\n")
    s = tc.read(path)
    assert s.pbc == (True, False, True) == cli_pbc(path, tmp_path)
    np.testing.assert_array_equal(s.cell, [[3, 0, 0], [0, 4, 0], [0, 0, 20]])


def test_cell_is_read_only(tmp_path):
    s = tc.read(crystal_file(tmp_path, "hcp", "vasp", "vasp"))
    with pytest.raises(ValueError, match="read-only"):
        s.cell[0, 0] = 1.0
    with pytest.raises(ValueError, match="read-only"):
        tc.Structure(["H"], [[0, 0, 0]], cell=(3, 4)).cell[0, 0] = 1.0


@pytest.mark.parametrize("name", CRYSTALS)
@pytest.mark.parametrize("to,fmt", WHOLE_CELL_SAVE_TYPES)
def test_write_carries_the_whole_cell(tmp_path, name, to, fmt):
    source = crystal_file(tmp_path, name, "vasp", "vasp")
    s = tc.read(source)
    written = tmp_path / ("written." + to)
    result = tc.write(written, s, to=to)
    assert result.warnings == []
    judge = ase.io.read(written, format=fmt)
    original = CRYSTALS[name]()
    np.testing.assert_allclose(judge.cell.cellpar(), original.cell.cellpar(), atol=1e-6)
    assert tuple(bool(p) for p in judge.pbc) == (True, True, True)
    assert np.linalg.det(judge.cell[:]) > 0
    np.testing.assert_allclose(sorted_distances(judge), sorted_distances(original), atol=1e-6)
    # The command line's conversion of the same file writes the same bytes.
    converted = tmp_path / ("converted." + to)
    tc.convert(source, converted, to=to)
    assert written.read_bytes() == converted.read_bytes()


def test_a_built_structure_keeps_the_cell_and_pbc_it_is_given(tmp_path):
    cell = [[3.2, 0, 0], [-1.6, 2.7712812921102037, 0], [0, 0, 5.2]]
    s = tc.Structure(["Mg", "Mg"], [[0, 0, 0], [0, 1.8475208614068024, 2.6]], cell=cell,
                     pbc=(True, True, False))
    assert s.pbc == (True, True, False)
    np.testing.assert_array_equal(s.cell, cell)
    tc.write(tmp_path / "hcp.xyz", s, to="xyz")
    back = ase.io.read(tmp_path / "hcp.xyz", format="extxyz")
    np.testing.assert_allclose(back.cell[:], cell)
    assert list(back.pbc) == [True, True, False]
    # Three vectors without pbc repeat along all three; a pair (a, b) along x and y.
    assert tc.Structure(["H"], [[0, 0, 0]], cell=cell).pbc == (True, True, True)
    assert tc.Structure(["H"], [[0, 0, 0]], cell=(3, 4)).pbc == (True, True, False)
    assert tc.Structure(["H"], [[0, 0, 0]], cell=cell, pbc=False).pbc == (False, False, False)


def test_a_cell_the_crystal_layout_cannot_hold_is_refused_and_nothing_is_written(tmp_path):
    s = tc.read(crystal_file(tmp_path, "hcp", "vasp", "vasp"))
    out = tmp_path / "hcp.crs"
    with pytest.raises(tc.CellRefusedError) as caught:
        tc.write(out, s, to="crystal")
    assert str(caught.value).startswith("the cell's gamma of 120 degrees cannot be written: a "
                                        "TORIX crystal holds a rectangular a x b cell")
    assert caught.value.reason == str(caught.value) and caught.value.path is None
    assert isinstance(caught.value, ValueError) and not out.exists()
    rotated = tc.Structure(["Si"], [[0, 0, 0]], cell=[[0, 5, 0], [-5, 0, 0], [0, 0, 5]])
    with pytest.raises(tc.CellRefusedError, match="a along x and b along y"):
        tc.write(out, rotated, to="crystal")


def test_convert_refuses_the_cell_as_the_command_line_does(tmp_path):
    source = crystal_file(tmp_path, "hcp", "cif", "cif")
    with pytest.raises(tc.CellRefusedError) as caught:
        tc.convert(source, tmp_path / "py.crs", to="crystal")
    done = run_cli("-t", "crystal", str(source), str(tmp_path / "cli.crs"))
    assert done.returncode == 4
    assert done.stderr.strip().endswith(str(caught.value).replace(str(tmp_path / "py.crs"),
                                                                  str(tmp_path / "cli.crs")))
    assert caught.value.reason.startswith("the cell's gamma of 120 degrees")
    assert caught.value.path == str(source)


@pytest.mark.parametrize("kwargs,message", [
    ({"positions": [[0, 0, float("nan")]]}, r"atom 0 has the position \(0.0, 0.0, nan\)"),
    ({"positions": [[0, 0, 0], [float("inf"), 0, 0]], "symbols": ["Cu", "Cu"]},
     r"atom 1 has the position \(inf, 0.0, 0.0\): every coordinate must be a finite number"),
    ({"cell": [[3, 0, 0], [0, float("nan"), 0], [0, 0, 3]]}, "the cell holds nan"),
    ({"cell": (float("inf"), 3)}, "the cell holds inf"),
    ({"cell": [[3, 0, 0], [6, 0, 0], [0, 0, 3]]}, "lie in one plane"),
    ({"cell": [[3, 0, 0], [0, 0, 0], [0, 0, 3]]}, "lie in one plane"),
    ({"cell": [[5, 0], [0, 5]]}, r"None, \(a, b\) or a 3x3 array"),
    ({"cell": None, "pbc": True}, "there is no cell"),
    ({"cell": (3, 4), "pbc": (True, True, True)}, r"a cell of a and b alone has pbc"),
    ({"cell": [[3, 0, 0], [0, 3, 0], [0, 0, 3]], "pbc": (True, False)}, "three bools"),
    # c of 0 leaves the plane cell, whose a and b must lie along x and y.
    ({"cell": [[0, 5, 0], [-5, 0, 0], [0, 0, 0]]}, "a along x and b along y"),
])
def test_values_that_make_no_structure_are_refused(kwargs, message):
    values = {"symbols": ["Cu"], "positions": [[0, 0, 0]], **kwargs}
    with pytest.raises(ValueError, match=message):
        tc.Structure(values.pop("symbols"), values.pop("positions"), **values)


def test_a_file_cannot_bring_a_position_that_is_not_finite(tmp_path):
    path = tmp_path / "nan.xyz"
    path.write_text("2\nplain\nCu 0 0 0\nCu nan 0 0\n")
    with pytest.raises(tc.BadLineError) as caught:
        tc.read(path)
    assert caught.value.reason == "line 4, columns 4-6: 'nan' is not a number"
    assert (caught.value.line, caught.value.columns) == (4, (4, 6))
    done = run_cli("-t", "pdb", str(path), str(tmp_path / "out.pdb"))
    assert done.returncode == 4 and caught.value.reason in done.stderr


@pytest.mark.parametrize("clone", [copy.copy, copy.deepcopy,
                                   lambda s: pickle.loads(pickle.dumps(s))])
@pytest.mark.parametrize("source", ["hcp.vasp", "run.out", "built"])
def test_copies_and_pickles_keep_every_fact(tmp_path, clone, source):
    if source == "built":
        s = tc.Structure(["Si", "O"], [[0, 0, 1], [1, 1, 2]], cell=(4, 5), title="t\xe9")
    elif source == "hcp.vasp":
        s = tc.read(crystal_file(tmp_path, "hcp", "vasp", "vasp"))
    else:
        s = tc.read(example(source))
    c = clone(s)
    assert c is not s
    for name in ("kind", "title", "symbols", "distinct_symbols", "pbc", "complete",
                 "stop_reason", "nbytes"):
        assert getattr(c, name) == getattr(s, name), name
    np.testing.assert_array_equal(c.positions, s.positions)
    np.testing.assert_array_equal(c.symbol_indices, s.symbol_indices)
    np.testing.assert_array_equal(c.numbers, s.numbers)
    np.testing.assert_array_equal(c.cell, s.cell)
    assert not c.positions.flags.writeable
    assert not np.shares_memory(c.positions, s.positions)
    tc.write(tmp_path / "a.xyz", s, to="xyz")
    tc.write(tmp_path / "b.xyz", c, to="xyz")
    assert (tmp_path / "a.xyz").read_bytes() == (tmp_path / "b.xyz").read_bytes()


def test_a_stopped_read_pickles_with_its_stop(bad_input):
    with pytest.raises(tc.BadLineError) as caught:
        tc.read(bad_input)
    s = caught.value.structure
    again = pickle.loads(pickle.dumps(s))
    assert (again.complete, again.stop_reason, len(again)) == (False, s.stop_reason, 2)


def test_nbytes_counts_the_atoms_blocks():
    s = tc.Structure(["Si", "O", "O"], np.zeros((3, 3)))
    assert s.nbytes == 3 * 28
    assert tc.read(example("run.out")).nbytes >= 8 * 28


# ASE's Atoms through the module's ASE formats, both ways.
def test_ase_atoms_keep_their_cell_and_pbc_through_a_structure():
    for atoms in (CRYSTALS["hcp"](), CRYSTALS["triclinic"]()):
        atoms.pbc = (True, False, True)
        s = tcase.from_atoms(atoms)
        np.testing.assert_array_equal(s.cell, atoms.cell[:])
        assert s.pbc == (True, False, True)
        back = tcase.to_atoms(s)
        assert list(back.pbc) == [True, False, True]
        np.testing.assert_allclose(sorted_distances(back), sorted_distances(atoms), atol=1e-12)


def test_ase_slab_of_a_and_b_keeps_its_plane_cell():
    atoms = Atoms("Cu2", positions=[[0, 0, 0], [1, 1, 1]], cell=[3, 4, 0], pbc=(True, True, False))
    s = tcase.from_atoms(atoms)
    assert s.pbc == (True, True, False)
    np.testing.assert_array_equal(s.cell, [[3, 0, 0], [0, 4, 0], [0, 0, 11]])


def test_ase_write_returns_none_and_refuses_a_cell_it_cannot_hold(tmp_path):
    atoms = bulk("NaCl", "rocksalt", a=5.64, cubic=True)
    atoms.pbc = (True, True, False)
    assert ase.io.write(tmp_path / "ok.crs", atoms, format="torix-crystal") is None
    assert tcase.write_torix_crystal(tmp_path / "ok2.crs", atoms) is None
    with pytest.raises(tc.CellRefusedError, match="gamma of 120 degrees"):
        ase.io.write(tmp_path / "hcp.crs", CRYSTALS["hcp"](), format="torix-crystal")
    assert not (tmp_path / "hcp.crs").exists()


DATA_FILES = ["altloc_entry.cif", "bromoethyl_trichlorosilane.xyz", "label_only_sites.cif",
              "pauling_mixed_sites.cif", "shared_partial_sites.cif", "shelxl_bare_values.cif"]


@pytest.mark.parametrize("name", DATA_FILES)
@pytest.mark.parametrize("to", ["xyz", "poscar", "cif"])
def test_writing_what_read_gives_writes_the_conversions_bytes(tmp_path, name, to):
    source = os.path.join(os.environ.get("TORIXCRAFT_TEST_DATA", os.path.join(
        os.path.dirname(__file__), "..", "..", "tests", "data")), name)
    s = tc.read(source)
    tc.write(tmp_path / "py.out", s, to=to)
    done = run_cli("-t", to, source, str(tmp_path / "cli.out"))
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "py.out").read_bytes() == (tmp_path / "cli.out").read_bytes()
    assert s.pbc == cli_pbc(source, tmp_path)


TRANSFORMS = [
    pytest.param({"mirror_z": True}, id="z"),
    pytest.param({"transpose_xy": True}, id="xy"),
    pytest.param({"mirror_z": True, "transpose_xy": True}, id="z-xy"),
]


@pytest.mark.parametrize("name", CRYSTALS)
@pytest.mark.parametrize("transform", TRANSFORMS)
def test_a_transform_keeps_the_crystal(tmp_path, name, transform):
    """ASE judges the crystal read under a transform and written by the module: every
    distance through the periodic images kept, the cell right-handed."""
    source = crystal_file(tmp_path, name, "vasp", "vasp")
    original = CRYSTALS[name]()
    s = tc.read(source, **transform)
    tc.write(tmp_path / "t.xyz", s, to="xyz")
    judge = ase.io.read(tmp_path / "t.xyz", format="extxyz")
    assert np.linalg.det(judge.cell[:]) > 0
    np.testing.assert_allclose(sorted_distances(judge), sorted_distances(original), atol=1e-6)
