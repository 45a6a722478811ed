"""Every error kind the command line tells apart, through tc.convert and tc.read: the
same text, and the exception class that matches the command line's exit status."""
import gzip

import pytest

import torixcraft as tc
from conftest import bad_input_file, example, run_cli

# The class each exit status of torixcraft-convert stands for.
CLASS_OF_STATUS = {3: tc.NotRecognisedError, 4: tc.BadLineError}


def empty(tmp_path):
    path = tmp_path / "empty.pdb"
    path.write_bytes(b"")
    return path


def cut_gzip(tmp_path):
    """A gzip stream of a TORIX input file cut in its middle."""
    whole = gzip.compress(open(example("model.in"), "rb").read() * 40)
    path = tmp_path / "cut.in.gz"
    path.write_bytes(whole[:len(whole) // 2])
    return path


def garbage_gzip(tmp_path):
    """A gzip header and then bytes that are no deflate stream."""
    path = tmp_path / "garbage.gz"
    path.write_bytes(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + b"\xff" * 64)
    return path


def not_recognised(tmp_path):
    path = tmp_path / "pic.png"
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + b"\x00" * 32)
    return path


def hexagonal(tmp_path):
    path = tmp_path / "hex.vasp"
    path.write_text("hex\n1.0\n3 0 0\n-1.5 2.598076211353316 0\n0 0 5\nC\n1\nCartesian\n0 0 0\n")
    return path


# fixture, the exception tc.convert raises, the exit status, words in the message
CASES = [
    (empty, tc.EmptyInputError, 3, "is empty"),
    (not_recognised, tc.NotRecognisedError, 3, "is not a PDB, Alchemy"),
    (bad_input_file, tc.BadLineError, 4, "'  x1.537' is not a number"),
    (cut_gzip, tc.DamagedInputError, 4, "the gzip stream"),
    (garbage_gzip, tc.DamagedInputError, 4, "gzip"),
    (hexagonal, tc.CellRefusedError, 4, "gamma of 120 degrees cannot be written"),
]


@pytest.mark.parametrize("make,error,status,words", CASES, ids=[c[0].__name__ for c in CASES])
def test_convert_fails_as_the_command_line_does(tmp_path, make, error, status, words):
    source = make(tmp_path)
    out = tmp_path / "out.crs"
    with pytest.raises(error) as caught:
        tc.convert(source, out, to="crystal")
    assert type(caught.value) is error
    assert words in str(caught.value)
    cli_out = tmp_path / "out.crs"
    done = run_cli("-t", "crystal", str(source), str(cli_out))
    assert done.returncode == status
    # The command line prints the same text after the program's name.
    assert done.stderr.splitlines()[-1].split(": ", 1)[1] == str(caught.value)
    if status in CLASS_OF_STATUS and error is not tc.CellRefusedError:
        assert isinstance(caught.value, CLASS_OF_STATUS[status])


def test_empty_input_is_still_caught_as_not_recognised(tmp_path):
    with pytest.raises(tc.NotRecognisedError) as caught:
        tc.read(empty(tmp_path))
    assert str(caught.value) == "'%s' is empty" % empty(tmp_path)
    assert caught.value.path == str(empty(tmp_path))
    assert tc.identify(empty(tmp_path)) is None


def test_a_cut_gzip_read_gives_the_atoms_before_the_fault(tmp_path):
    source = cut_gzip(tmp_path)
    with pytest.raises(tc.DamagedInputError) as caught:
        tc.read(source)
    e = caught.value
    assert e.reason.startswith("the gzip stream") and e.line is None and e.columns is None
    assert str(e).startswith("'%s': the gzip stream" % source)
    assert e.structure is not None and e.atoms_read == len(e.structure)
    assert e.structure.complete is False and e.structure.stop_reason == e.reason


def test_garbage_after_a_gzip_header_reads_as_damaged_not_unknown(tmp_path):
    with pytest.raises(tc.DamagedInputError) as caught:
        tc.read(garbage_gzip(tmp_path))
    assert caught.value.atoms_read == 0


def test_a_bad_line_carries_its_place(tmp_path):
    with pytest.raises(tc.BadLineError) as caught:
        tc.convert(bad_input_file(tmp_path), tmp_path / "o.pdb")
    assert type(caught.value) is tc.BadLineError
    assert (caught.value.line, caught.value.columns) == (4, (1, 8))
