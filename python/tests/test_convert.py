"""tc.convert against torixcraft-convert: the same bytes, status line, warnings and
failures, for every example, save type and option pair; and tc.write."""
import errno
import os

import numpy as np
import pytest

import torixcraft as tc
from conftest import EXAMPLES, OPTION_PAIRS, bad_input_file, example, run_cli

CLI_PREFIX = "torixcraft-convert: "


def cli_convert(source, out, to, mirror_z=False, transpose_xy=False, pdb_elements=False):
    flags = (["-z"] if mirror_z else []) + (["-x"] if transpose_xy else [])
    flags += ["--pdb-elements"] if pdb_elements else []
    return run_cli("-t", to, *flags, str(source), str(out))


def cli_warnings(stderr):
    return [line[len(CLI_PREFIX + "warning: "):] for line in stderr.splitlines()
            if line.startswith(CLI_PREFIX + "warning: ")]


@pytest.mark.parametrize("name", EXAMPLES)
@pytest.mark.parametrize("to", tc.save_types())
@pytest.mark.parametrize("mirror_z,transpose_xy", OPTION_PAIRS)
def test_convert_writes_the_command_lines_bytes(name, to, mirror_z, transpose_xy, tmp_path):
    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    r = tc.convert(example(name), ours, to=to, mirror_z=mirror_z, transpose_xy=transpose_xy)
    cli = cli_convert(example(name), theirs, to, mirror_z, transpose_xy)
    assert cli.returncode == 0
    assert ours.read_bytes() == theirs.read_bytes()
    assert r.status + "\n" == cli.stdout
    assert r.warnings == cli_warnings(cli.stderr)
    assert r.kind == tc.identify(example(name)) and r.output == str(ours)


def test_pdb_elements(tmp_path):
    r = tc.convert(example("silica.pdb"), tmp_path / "a.pdb", pdb_elements=True)
    cli_convert(example("silica.pdb"), tmp_path / "b.pdb", "pdb", pdb_elements=True)
    assert (tmp_path / "a.pdb").read_bytes() == (tmp_path / "b.pdb").read_bytes()
    assert r.atoms == 6


def wide_model(tmp_path):
    path = tmp_path / "wide.in"
    path.write_bytes(b"     2\r\n-12345.67     0.000      0.000  Si\r\n"
                     b"   1.610     0.000      0.000  O\r\n  5.000   5.000\r\n")
    return path


@pytest.mark.parametrize("to", ["pdb", "crystal", "alchemy"])
def test_warnings_are_the_command_lines(to, tmp_path):
    source = wide_model(tmp_path)
    r = tc.convert(source, tmp_path / "ours", to=to)
    cli = cli_convert(source, tmp_path / "theirs", to)
    assert r.warnings and r.warnings == cli_warnings(cli.stderr)
    assert (tmp_path / "ours").read_bytes() == (tmp_path / "theirs").read_bytes()


def test_unknown_save_type_names_the_known_ones(tmp_path):
    # The command line's words, from the engine's table: new layouts appear by themselves.
    assert tc.save_types()[:3] == ["alchemy", "pdb", "crystal"]
    with pytest.raises(ValueError, match="'alchemy', 'pdb', 'crystal'.*, not 'gro'"):
        tc.convert(example("model.in"), tmp_path / "out", to="gro")
    assert not (tmp_path / "out").exists()


def test_a_file_of_no_known_kind_leaves_the_output_empty(tmp_path):
    notes = tmp_path / "notes.txt"
    notes.write_text("not a structure\n")
    with pytest.raises(tc.NotRecognisedError) as caught:
        tc.convert(notes, tmp_path / "out.pdb")
    cli = cli_convert(notes, tmp_path / "cli.pdb", "pdb")
    assert cli.returncode == 3
    assert cli.stderr.replace(str(tmp_path / "cli.pdb"), str(tmp_path / "out.pdb")) == \
        CLI_PREFIX + str(caught.value) + "\n"
    assert (tmp_path / "out.pdb").read_bytes() == b""


def test_a_bad_line_keeps_the_lines_before_it(tmp_path):
    source = bad_input_file(tmp_path)
    with pytest.raises(tc.BadLineError) as caught:
        tc.convert(source, tmp_path / "out.crs", to="crystal")
    e = caught.value
    assert (e.line, e.columns, e.atoms_read, e.structure) == (4, (1, 8), None, None)
    cli = cli_convert(source, tmp_path / "cli.crs", "crystal")
    assert cli.returncode == 4
    assert CLI_PREFIX + str(e).replace("out.crs", "cli.crs") in cli.stderr
    assert (tmp_path / "out.crs").read_bytes() == (tmp_path / "cli.crs").read_bytes()


def test_io_failures_raise_os_errors_with_errno(tmp_path):
    with pytest.raises(FileNotFoundError):
        tc.convert(tmp_path / "none.in", tmp_path / "out.pdb")
    with pytest.raises(OSError) as caught:
        tc.convert(example("model.in"), tmp_path / "no" / "such" / "out.pdb")
    assert caught.value.errno == errno.ENOENT
    with pytest.raises(OSError) as caught:
        tc.convert(example("model.in"), tmp_path)
    assert caught.value.errno == errno.EISDIR
    with pytest.raises(ValueError, match="the output path is empty"):
        tc.convert(example("model.in"), "")


def test_the_output_is_never_the_input(tmp_path):
    copy = tmp_path / "model.in"
    copy.write_bytes(open(example("model.in"), "rb").read())
    before = copy.read_bytes()
    with pytest.raises(FileExistsError):
        tc.convert(copy, tmp_path / "." / "model.in")
    assert copy.read_bytes() == before


@pytest.mark.parametrize("name", EXAMPLES)
@pytest.mark.parametrize("to", ["pdb", "crystal"])
def test_write_of_a_read_gives_the_bytes_of_a_conversion(name, to, tmp_path):
    written = tc.write(tmp_path / "written", tc.read(example(name)), to=to)
    tc.convert(example(name), tmp_path / "converted", to=to)
    assert (tmp_path / "written").read_bytes() == (tmp_path / "converted").read_bytes()
    assert written.status == "Converted %d atoms to %s format." % (
        len(tc.read(example(name))), "PDB" if to == "pdb" else "TORIX")


def test_structures_built_in_python(tmp_path):
    s = tc.Structure(["Si", "O", "O"], [[0, 0, 1], [1.5, 0, 2], [0, 1.5, 3]],
                     cell=[[4, 0, 0], [0, 5, 0], [0, 0, 7]], title="built")
    assert (s.kind, s.title, s.symbols, s.pbc) == (None, "built", ["Si", "O", "O"],
                                                   (True, True, True))
    np.testing.assert_array_equal(s.cell, [[4, 0, 0], [0, 5, 0], [0, 0, 7]])
    # The crystal holds a and b; it says that c is lost.
    assert tc.write(tmp_path / "built.crs", s).warnings == [
        "the cell's c of 7 Å is lost: the TORIX crystal layout written here holds a and b only"]
    back = tc.read(tmp_path / "built.crs")
    assert back.symbols == s.symbols
    np.testing.assert_array_equal(back.positions, s.positions)
    assert tc.Structure(["H"], [[0, 0, 0]]).cell is None
    assert tc.Structure(["H"], [[0, 0, 0]], cell=(3.0, 4.0)).cell[1, 1] == 4.0


@pytest.mark.parametrize("symbols,positions,cell,message", [
    (["Si", "O"], [[0, 0, 0]], None, "2 symbols for 1 positions"),
    (["Si"], [[0, 0]], None, r"shape \(N, 3\)"),
    (["Si"], [[0, 0, 0]], [[5, 0], [0, 5]], r"None, \(a, b\) or a 3x3 array"),
])
def test_values_no_layout_holds_are_refused(symbols, positions, cell, message):
    with pytest.raises(ValueError, match=message):
        tc.Structure(symbols, positions, cell=cell)


def test_write_refuses_line_ends_in_the_title(tmp_path):
    s = tc.Structure(["Si"], [[0, 0, 0]], title="two\r\nlines")
    with pytest.raises(ValueError, match="line end"):
        tc.write(tmp_path / "x.pdb", s, to="pdb")
    assert not (tmp_path / "x.pdb").exists()


def vasp4_pair(tmp_path):
    """A VASP 4 POSCAR file: no species line, so --species names them."""
    path = tmp_path / "pair.vasp"
    path.write_text("pair\n1.0\n4 0 0\n0 4 0\n0 0 4\n1 1\nCartesian\n0 0 0\n2 2 2\n")
    return path


def hexagonal_pair(tmp_path):
    path = tmp_path / "hex.vasp"
    path.write_text("hex\n1.0\n3 0 0\n-1.5 2.598076211353316 0\n0 0 5\nC\n2\nCartesian\n"
                    "0 0 0\n0 1.7320508075688772 2.5\n")
    return path


def data_file(name):
    return lambda tmp_path: os.path.join(os.environ.get("TORIXCRAFT_TEST_DATA", os.path.join(
        os.path.dirname(__file__), "..", "..", "tests", "data")), name)


# the input, tc.convert's keyword arguments, the command line's options that say the same
OPTION_CASES = [
    ("vacuum", lambda tmp_path: example("model.in"), {"to": "xyz", "vacuum": 3.5},
     ["-t", "xyz", "--vacuum", "3.5"]),
    ("vacuum-text", lambda tmp_path: example("silica.pdb"), {"to": "poscar", "vacuum": "0"},
     ["-t", "poscar", "--vacuum", "0"]),
    ("rectangular", hexagonal_pair, {"to": "crystal", "rectangular": True},
     ["-t", "crystal", "--rectangular"]),
    ("species-text", vasp4_pair, {"to": "xyz", "species": "Na,Cl"},
     ["-t", "xyz", "--species", "Na,Cl"]),
    ("species-list", vasp4_pair, {"to": "cif", "species": ["Na", "Cl"]},
     ["-t", "cif", "--species", "Na,Cl"]),
    ("from", lambda tmp_path: example("model.in"), {"to": "pdb", "from_": "input"},
     ["-t", "pdb", "--from", "input"]),
    ("occupancy", data_file("shared_partial_sites.cif"), {"to": "xyz", "occupancy": "all"},
     ["-t", "xyz", "--occupancy", "all"]),
]


@pytest.mark.parametrize("name,make,kwargs,flags", OPTION_CASES, ids=[c[0] for c in OPTION_CASES])
def test_convert_takes_the_command_lines_options(tmp_path, name, make, kwargs, flags):
    source = str(make(tmp_path))
    result = tc.convert(source, tmp_path / "py.out", **kwargs)
    done = run_cli(*flags, source, str(tmp_path / "cli.out"))
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "py.out").read_bytes() == (tmp_path / "cli.out").read_bytes()
    assert result.status in done.stdout
    if name == "from":
        return  # the kind the probes find as well: the same bytes either way
    # The option changes the output: without it the bytes differ (or the input is refused).
    plain = {k: v for k, v in kwargs.items() if k == "to"}
    try:
        tc.convert(source, tmp_path / "plain.out", **plain)
        assert (tmp_path / "plain.out").read_bytes() != (tmp_path / "py.out").read_bytes()
    except tc.Error:
        pass


@pytest.mark.parametrize("kwargs,flags", [
    ({"vacuum": -1}, ["--vacuum", "-1.0"]),
    ({"vacuum": float("nan")}, ["--vacuum", "nan"]),
    ({"vacuum": "lots"}, ["--vacuum", "lots"]),
    ({"species": "Si,,O"}, ["--species", "Si,,O"]),
    ({"species": ["Si", "O x"]}, ["--species", "Si,O x"]),
    ({"occupancy": "most"}, ["--occupancy", "most"]),
])
def test_convert_refuses_a_bad_option_in_the_command_lines_words(tmp_path, kwargs, flags):
    with pytest.raises(ValueError) as caught:
        tc.convert(example("model.in"), tmp_path / "out.pdb", **kwargs)
    done = run_cli(*flags, example("model.in"), str(tmp_path / "cli.pdb"))
    assert done.returncode == 2
    assert str(caught.value) in done.stderr
    assert not (tmp_path / "out.pdb").exists()


def test_read_takes_the_read_settings(tmp_path):
    s = tc.read(vasp4_pair(tmp_path), species=["Na", "Cl"])
    assert s.symbols == ["Na", "Cl"] and s.pbc == (True, True, True)
    assert tc.read(example("model.in"), from_="input").kind == "TORIX input"
    with pytest.raises(ValueError, match="not both"):
        tc.read(example("model.in"), kind="input", from_="input")
    everything = tc.read(data_file("shared_partial_sites.cif")(tmp_path), occupancy="all")
    largest = tc.read(data_file("shared_partial_sites.cif")(tmp_path))
    assert len(everything) > len(largest)
