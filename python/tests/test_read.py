"""tc.read and tc.identify: every example, the command line's values for every
option pair, the arrays handed out, and every way a read fails."""
import errno
import pathlib
import threading

import numpy as np
import pytest

import torixcraft as tc
from conftest import EXAMPLES, OPTION_PAIRS, bad_input_file, cli_crystal, example, run_cli

EXPECTED = {  # kind, atoms, title, has a cell
    "silica.pdb": ("PDB", 6, " SILICA FRAGMENT, EXAMPLE FOR TORIXCRAFT", True),
    "quartz.alc": ("Alchemy", 7, "QUARTZ FRAGMENT SI(OH)2O2", False),
    "rocksalt.crs": ("TORIX crystal", 8, "NaCl rock salt, two layers", True),
    "model.in": ("TORIX input", 6, "TORIX model", True),
    "run.out": ("TORIX output", 8, "MgO (100) slab", True),
}


@pytest.mark.parametrize("name", EXAMPLES)
def test_reads_every_example(name):
    kind, atoms, title, has_cell = EXPECTED[name]
    s = tc.read(example(name))
    assert (s.kind, len(s), s.title) == (kind, atoms, title)
    assert s.complete and s.stop_reason is None
    assert s.positions.shape == (atoms, 3) and s.positions.dtype == np.float64
    assert len(s.symbols) == atoms and all(sym == sym.strip() and sym for sym in s.symbols)
    assert tc.identify(example(name)) == kind
    if has_cell:
        z = s.positions[:, 2]
        assert s.cell[2, 2] == pytest.approx(z.max() - z.min() + 10)
        assert s.cell[0, 0] > 0 and s.cell[1, 1] > 0
        assert np.count_nonzero(s.cell) == 3
        assert s.pbc == (True, True, False)
    else:
        assert s.cell is None and s.pbc == (False, False, False)


@pytest.mark.parametrize("name", EXAMPLES)
@pytest.mark.parametrize("mirror_z,transpose_xy", OPTION_PAIRS)
def test_read_gives_what_the_command_line_writes(name, mirror_z, transpose_xy, tmp_path):
    s = tc.read(example(name), mirror_z=mirror_z, transpose_xy=transpose_xy)
    symbols, positions, a, b = cli_crystal(example(name), tmp_path, mirror_z, transpose_xy)
    assert s.symbols == symbols
    # The crystal layout rounds to 3 decimals, halves away from zero.
    np.testing.assert_allclose(s.positions, positions, rtol=0, atol=0.0005 + 1e-12)
    if s.cell is not None:
        assert (round(s.cell[0, 0], 3), round(s.cell[1, 1], 3)) == (a, b)


def test_options_change_the_positions_as_documented():
    plain = tc.read(example("silica.pdb")).positions
    both = tc.read(example("silica.pdb"), mirror_z=True, transpose_xy=True).positions
    np.testing.assert_array_equal(both, np.column_stack([plain[:, 1], plain[:, 0], -plain[:, 2]]))


def test_positions_are_read_only_and_shared_not_copied():
    s = tc.read(example("run.out"))
    p = s.positions
    assert not p.flags.writeable
    with pytest.raises(ValueError):
        p[0, 0] = 1.0
    assert s.positions is p and p.base is not None and not isinstance(p.base, np.ndarray)
    assert p.flags.c_contiguous
    # The array keeps the block alive without the structure.
    del s
    assert p[1].tolist() == [2.106, 2.106, 0.0]


def test_symbols_come_from_indices_into_the_distinct_symbols():
    s = tc.read(example("rocksalt.crs"))
    assert s.distinct_symbols == ("Na", "Cl")
    assert s.symbol_indices.dtype == np.uint32 and not s.symbol_indices.flags.writeable
    assert s.symbols == [s.distinct_symbols[i] for i in s.symbol_indices]
    assert s.numbers.tolist() == [11, 11, 17, 17, 17, 17, 11, 11]


def test_paths_may_be_pathlike_or_bytes():
    assert len(tc.read(pathlib.Path(example("model.in")))) == 6
    assert tc.identify(example("model.in").encode()) == "TORIX input"


def test_kind_reads_the_file_as_that_kind():
    assert tc.read(example("model.in"), kind="input").kind == "TORIX input"
    assert tc.read(example("rocksalt.crs"), kind="crystal").kind == "TORIX crystal"
    # Read as a crystal, a TORIX input file stops where the crystal layout wants more.
    with pytest.raises(tc.BadLineError) as caught:
        tc.read(example("model.in"), kind="crystal")
    assert caught.value.structure.kind == "TORIX crystal"
    with pytest.raises(ValueError, match="kind must be one of pdb, alchemy, .*, not 'gro'"):
        tc.read(example("model.in"), kind="gro")


@pytest.mark.parametrize("keywords,message", [
    ({"line_ends": "lf"}, "line_ends must be 'auto', 'cr' or 'any'"),
    ({"decimal_separator": ".."}, "the decimal separator must be one character"),
    ({"decimal_separator": ""}, "the decimal separator must be one character"),
])
def test_bad_options_are_refused(keywords, message):
    with pytest.raises(ValueError, match=message):
        tc.read(example("model.in"), **keywords)


def test_decimal_comma(tmp_path):
    comma = tmp_path / "comma.crs"
    assert run_cli("-t", "crystal", example("model.in"), str(comma)).returncode == 0
    comma.write_bytes(comma.read_bytes().replace(b".", b","))
    s = tc.read(comma, decimal_separator=",")
    np.testing.assert_array_equal(s.positions, tc.read(example("model.in")).positions)
    with pytest.raises(tc.BadLineError, match=r"decimal separator is '\.'"):
        tc.read(comma)


def test_line_ends_rule_is_the_command_lines(tmp_path):
    lf = tmp_path / "lf.in"
    lf.write_bytes(pathlib.Path(example("model.in")).read_bytes().replace(b"\r\n", b"\n"))
    assert len(tc.read(lf)) == 6
    # Under the CR rule the whole file is one line, which no probe takes.
    assert tc.identify(lf, line_ends="cr") is None
    with pytest.raises(tc.NotRecognisedError):
        tc.read(lf, line_ends="cr")
    assert run_cli("--line-ends", "cr", "--identify", str(lf)).stdout == "unknown\n"


def test_a_bad_line_raises_with_the_atoms_before_it(bad_input, tmp_path):
    with pytest.raises(tc.BadLineError) as caught:
        tc.read(bad_input)
    e = caught.value
    assert isinstance(e, ValueError) and isinstance(e, tc.Error)
    assert (e.line, e.columns, e.atoms_read) == (4, (1, 8), 2)
    assert e.reason == "line 4, columns 1-8: '  x1.537' is not a number"
    assert e.reason in str(e)
    assert e.structure.kind == "TORIX input" and not e.structure.complete
    assert e.structure.stop_reason == e.reason
    assert e.structure.positions.tolist() == [[0, 0, 0], [1.61, 0, 0]]
    # The command line stops at the same place, for the same reason.
    cli = run_cli("-t", "pdb", str(bad_input), str(tmp_path / "out.pdb"))
    assert cli.returncode == 4 and e.reason in cli.stderr


def test_a_file_of_no_known_kind(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_text("just some notes\n")
    with pytest.raises(tc.NotRecognisedError) as caught:
        tc.read(text)
    assert str(caught.value) == ("'%s' is not a PDB, Alchemy, TORIX crystal, TORIX input, "
                                 "TORIX output, XYZ, POSCAR or CIF file" % text)
    assert caught.value.path == str(text)
    assert tc.identify(text) is None
    empty = tmp_path / "empty"
    empty.write_bytes(b"")
    with pytest.raises(tc.NotRecognisedError):
        tc.read(empty)


@pytest.mark.parametrize("call", [tc.read, tc.identify])
def test_missing_files_and_folders_raise_os_errors(call, tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        call(tmp_path / "none.in")
    assert caught.value.errno == errno.ENOENT and caught.value.filename == str(tmp_path / "none.in")
    with pytest.raises(IsADirectoryError):
        call(tmp_path)
    with pytest.raises(ValueError, match="null byte"):
        call("a\0b")


def test_an_unreadable_file_raises_permission_error(tmp_path):
    import os
    if os.geteuid() == 0:
        pytest.skip("root reads every file")
    locked = tmp_path / "locked.in"
    locked.write_bytes(pathlib.Path(example("model.in")).read_bytes())
    locked.chmod(0)
    with pytest.raises(PermissionError):
        tc.read(locked)


def test_text_that_is_not_utf8_comes_back_unchanged(tmp_path):
    latin = tmp_path / "latin.pdb"
    latin.write_bytes(b"COMPND    Quarz \xe9chantillon\r\n"
                      b"HETATM    1 Si   MOL     1       0.000   0.000   0.000  1.00  0.00\r\n")
    s = tc.read(latin)
    assert s.title.encode("utf-8", "surrogateescape") == b" Quarz \xe9chantillon"
    assert s.symbols == ["Si"]


def test_a_header_count_larger_than_the_file_reserves_no_more(tmp_path):
    claim = tmp_path / "claim.in"
    claim.write_bytes(b"2000000000\r\n   0.000     0.000      0.000  Si\r\n")
    with pytest.raises(tc.BadLineError) as caught:
        tc.read(claim)
    assert caught.value.structure.nbytes < 1000


def big_input(path, atoms):
    line = b"   1.250    -2.500      3.750  Si\r\n"
    path.write_bytes(b"%d\r\n" % atoms + line * atoms + b"  10.000  10.000\r\n")
    return path


def test_two_threads_read_at_once_and_the_gil_is_released(tmp_path):
    path = big_input(tmp_path / "big.in", 300_000)
    results = [None, None]

    def read(slot):
        results[slot] = tc.read(path)

    threads = [threading.Thread(target=read, args=(slot,)) for slot in range(2)]
    for thread in threads:
        thread.start()
    spins = 0
    while any(thread.is_alive() for thread in threads):
        spins += 1  # runs only while the readers do not hold the GIL
    for thread in threads:
        thread.join()
    for s in results:
        assert len(s) == 300_000 and s.complete
        np.testing.assert_array_equal(s.positions[-1], [1.25, -2.5, 3.75])
    assert spins > 100


def test_memory_per_atom_is_at_most_40_bytes(tmp_path):
    s = tc.read(big_input(tmp_path / "big.in", 100_000))
    assert s.nbytes / len(s) <= 40


KIND_NAMES = ["PDB", "Alchemy", "TORIX crystal", "TORIX input", "TORIX output", "XYZ",
              "POSCAR", "CIF"]


@pytest.mark.parametrize("documented", [tc.read, tc.identify, tc.NotRecognisedError,
                                        tc.Structure.kind])
def test_the_documentation_names_every_input_kind(documented):
    for name in KIND_NAMES:
        assert name in documented.__doc__, name
