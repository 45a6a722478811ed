"""What the module's tests share: the examples, the built command line, and a way to
run it as a reference."""
import os
import subprocess

import pytest

EXAMPLES_DIR = os.environ.get("TORIXCRAFT_EXAMPLES", os.path.join(os.path.dirname(__file__),
                                                                   "..", "..", "examples"))
CONVERT = os.environ.get("TORIXCRAFT_CONVERT", "torixcraft-convert")
EXAMPLES = ["silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"]
OPTION_PAIRS = [(False, False), (True, False), (False, True), (True, True)]


def example(name):
    return os.path.join(EXAMPLES_DIR, name)


def run_cli(*args):
    """The command line with the decimal point fixed, as the module reads by default."""
    return subprocess.run([CONVERT, "-d", ".", *args], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"))


def cli_crystal(path, tmp_path, mirror_z=False, transpose_xy=False):
    """The command line's conversion to crystal, parsed: symbols, positions, a, b."""
    out = tmp_path / ("cli-%d%d.crs" % (mirror_z, transpose_xy))
    flags = (["-z"] if mirror_z else []) + (["-x"] if transpose_xy else [])
    done = run_cli("-t", "crystal", *flags, path, str(out))
    assert done.returncode == 0, done.stderr
    lines = out.read_bytes().decode("latin-1").split("\r\n")
    count = int(lines[0])
    atoms = lines[1:1 + count]
    positions = [[float(line[0:8]), float(line[10:18]), float(line[20:28])] for line in atoms]
    symbols = [line[29:33].strip() for line in atoms]
    trailer = lines[1 + count]
    return symbols, positions, float(trailer[1:9]), float(trailer[9:17])


def bad_input_file(tmp_path):
    """A TORIX input file of 5 atoms whose third atom's x is no number (line 4,
    columns 1-8)."""
    rows = ["   0.000     0.000      0.000  Si", "   1.610     0.000      0.000  O",
            "  x1.537     1.518      0.000  O", "  -0.537    -0.759      1.315  O",
            "   0.537    -0.759     -1.315  O"]
    path = tmp_path / "bad.in"
    path.write_bytes(("     5\r\n" + "\r\n".join(rows) + "\r\n  5.000   5.000\r\n").encode())
    return path


@pytest.fixture
def bad_input(tmp_path):
    return bad_input_file(tmp_path)
