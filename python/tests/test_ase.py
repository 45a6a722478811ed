"""ASE reads and writes TORIX files through the module: by format name, by extension,
round trips, the cell check, and the entry point ASE 3.23 and later use."""
import importlib.metadata

import ase.io
import numpy as np
import pytest
from ase import Atoms
from ase.build import bulk

import torixcraft as tc
import torixcraft.ase as tcase
from conftest import example


@pytest.mark.parametrize("name,fmt,count", [
    ("rocksalt.crs", "torix-crystal", 8),
    ("model.in", "torix-input", 6),
    ("run.out", "torix-output", 8),
])
def test_ase_reads_each_torix_kind(name, fmt, count):
    atoms = ase.io.read(example(name), format=fmt)
    s = tc.read(example(name))
    assert len(atoms) == count
    np.testing.assert_array_equal(atoms.positions, s.positions)
    np.testing.assert_array_equal(atoms.cell[:], s.cell)
    assert list(atoms.pbc) == [True, True, False]
    assert atoms.info["title"] == s.title and atoms.info["torix_kind"] == s.kind
    assert list(atoms.arrays["torix_symbols"]) == s.symbols


def test_ase_reads_a_crystal_by_its_extension():
    atoms = ase.io.read(example("rocksalt.crs"))
    assert atoms.get_chemical_symbols() == ["Na", "Na", "Cl", "Cl", "Cl", "Cl", "Na", "Na"]
    assert atoms.cell.lengths()[:2].tolist() == [5.64, 5.64]


def test_a_format_refuses_a_file_of_another_kind():
    with pytest.raises(tc.NotRecognisedError, match="TORIX input file, not a TORIX output"):
        ase.io.read(example("model.in"), format="torix-output")


def test_write_then_read_gives_the_same_atoms(tmp_path):
    atoms = bulk("NaCl", "rocksalt", a=5.64, cubic=True).repeat((2, 2, 1))
    atoms.center(vacuum=0, axis=2)
    atoms.pbc = (True, True, False)
    path = tmp_path / "slab.crs"
    ase.io.write(path, atoms, format="torix-crystal")
    back = ase.io.read(path)
    assert back.get_chemical_symbols() == atoms.get_chemical_symbols()
    np.testing.assert_allclose(back.positions, atoms.positions, atol=0.0005)
    np.testing.assert_allclose(back.cell.lengths()[:2], atoms.cell.lengths()[:2], atol=0.0005)
    assert list(back.pbc) == [True, True, False]
    # The bytes are what the command line writes for the file read back.
    assert tc.convert(path, tmp_path / "again.crs", to="crystal").atoms == len(atoms)
    assert (tmp_path / "again.crs").read_bytes() == path.read_bytes()


def test_a_cell_the_layout_cannot_hold_is_refused_with_its_angle(tmp_path):
    atoms = bulk("Mg", "hcp", a=3.2, c=5.2)
    with pytest.raises(ValueError) as caught:
        ase.io.write(tmp_path / "mg.crs", atoms, format="torix-crystal")
    # The command line's text (engine RectangularCellProblem), naming the angle.
    assert str(caught.value).startswith("the cell's gamma of 120 degrees cannot be written: a "
                                        "TORIX crystal holds a rectangular a x b cell")
    assert not (tmp_path / "mg.crs").exists()


def test_atoms_without_a_cell_are_written_with_a_and_b_of_0(tmp_path):
    atoms = Atoms("H2O", positions=[[0, 0, 0], [0.96, 0, 0], [-0.24, 0.93, 0]])
    ase.io.write(tmp_path / "water.crs", atoms, format="torix-crystal")
    back = ase.io.read(tmp_path / "water.crs")
    assert back.get_chemical_symbols() == ["H", "H", "O"]
    assert not back.cell.any() and not back.pbc.any()


def test_to_and_from_atoms_keep_symbols_positions_cell_and_title():
    s = tc.read(example("run.out"))
    atoms = tcase.to_atoms(s)
    again = tcase.from_atoms(atoms)
    assert again.symbols == s.symbols and again.title == s.title
    np.testing.assert_array_equal(again.positions, s.positions)
    np.testing.assert_array_equal(again.cell[:2], s.cell[:2])
    # Symbols that name no element become ASE's X, and the text stays in the arrays.
    odd = tcase.to_atoms(tc.Structure(["Qq", "Si"], [[0, 0, 0], [1, 1, 1]]))
    assert odd.get_chemical_symbols() == ["X", "Si"]
    assert list(odd.arrays["torix_symbols"]) == ["Qq", "Si"]


def test_the_entry_point_names_the_three_formats():
    entries = {e.name: e for e in importlib.metadata.entry_points(group="ase.ioformats")}
    assert {"torix-crystal", "torix-input", "torix-output"} <= set(entries)
    crystal = entries["torix-crystal"].load()
    assert (crystal.code, crystal.module, crystal.ext) == ("1S", "torixcraft.ase", "crs")
    assert all(callable(getattr(tcase, "read_" + name.replace("-", "_")))
               for name in ("torix-crystal", "torix-input", "torix-output"))
    assert callable(tcase.write_torix_crystal)
