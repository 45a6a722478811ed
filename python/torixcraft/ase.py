"""TORIX files in ASE: ase.Atoms from a torixcraft Structure and back, and the ASE
formats torix-input, torix-output and torix-crystal (extension .crs), read and
written through the engine.

ASE 3.23 and later find the formats through the ``ase.ioformats`` entry point of the
installed package; the distribution's ASE 3.22 has none, so importing this module
registers them there:

    import ase.io, torixcraft.ase
    atoms = ase.io.read("rocksalt.crs")                    # by extension
    atoms = ase.io.read("run.out", format="torix-output")
    ase.io.write("slab.crs", atoms, format="torix-crystal")
"""
import sys
from collections import namedtuple

import numpy as np
from ase import Atoms

from . import _torixcraft as _tc

# The read and write functions ASE calls, by the names it derives from the formats.
_READ_KINDS = {
    # What the crystal layout writes (atom count, atoms, cell) reads as a TORIX input
    # file; both are TORIX crystals to ASE.
    "torix-crystal": ("TORIX crystal", "TORIX input"),
    "torix-input": ("TORIX input",),
    "torix-output": ("TORIX output",),
}


def to_atoms(structure):
    """ase.Atoms of a Structure: symbols by the elements they name (X for a symbol
    that names none), positions, cell and pbc; atoms.info holds the title and the
    kind, and atoms.arrays["torix_symbols"] the symbols as read."""
    numbers = structure.numbers
    atoms = Atoms(numbers=numbers, positions=structure.positions,
                  cell=structure.cell, pbc=structure.pbc)
    atoms.info["title"] = structure.title
    if structure.kind is not None:
        atoms.info["torix_kind"] = structure.kind
    distinct = np.array(structure.distinct_symbols or ("",))
    atoms.arrays["torix_symbols"] = distinct[structure.symbol_indices]
    return atoms


def from_atoms(atoms, title=None):
    """A Structure of an ase.Atoms: chemical symbols, positions, the whole cell and
    its pbc (a cell of zero vectors is none; a c of zero leaves a and b, which must
    lie along x and y), the title from atoms.info["title"] unless given."""
    if title is None:
        title = str(atoms.info.get("title", ""))
    cell, pbc = np.asarray(atoms.cell), tuple(bool(p) for p in atoms.pbc)
    if not cell.any():
        cell, pbc = None, None
    elif not cell[2].any():
        pbc = None  # a and b alone: the plane cell, periodic in x and y
    return _tc.Structure(atoms.get_chemical_symbols(), atoms.get_positions(),
                         cell=cell, title=title, pbc=pbc)


def _read(filename, format_name, **kwargs):
    structure = _tc.read(filename, **kwargs)
    if structure.kind not in _READ_KINDS[format_name]:
        raise _tc.NotRecognisedError(
            "'%s' is a %s file, not a %s file"
            % (filename, structure.kind, " or ".join(_READ_KINDS[format_name])))
    return to_atoms(structure)


def read_torix_crystal(filename, index=None, **kwargs):
    return _read(filename, "torix-crystal", **kwargs)


def read_torix_input(filename, index=None, **kwargs):
    return _read(filename, "torix-input", **kwargs)


def read_torix_output(filename, index=None, **kwargs):
    return _read(filename, "torix-output", **kwargs)


def write_torix_crystal(filename, images, **kwargs):
    """Writes one Atoms (or the last of a list) in the TORIX crystal layout; returns
    None, as ASE's writers do. A cell the layout cannot hold raises CellRefusedError
    (rectangular=True writes its smallest rectangular supercell)."""
    atoms = images if isinstance(images, Atoms) else list(images)[-1]
    _tc.write(filename, from_atoms(atoms), to="crystal", **kwargs)


# What the ase.ioformats entry point names: ASE 3.23's ExternalIOFormat, or a tuple
# of the same fields where ASE is older.
try:
    from ase.utils.plugins import ExternalIOFormat
except ImportError:
    ExternalIOFormat = namedtuple(
        "ExternalIOFormat",
        ["desc", "code", "module", "glob", "ext", "magic", "magic_regex"],
        defaults=[None, None, None, None, None])

TORIX_CRYSTAL = ExternalIOFormat(desc="TORIX crystal file", code="1S",
                                 module="torixcraft.ase", ext="crs")
TORIX_INPUT = ExternalIOFormat(desc="TORIX input file", code="1S", module="torixcraft.ase")
TORIX_OUTPUT = ExternalIOFormat(desc="TORIX output listing", code="1S",
                                module="torixcraft.ase")
_FORMATS = {"torix-crystal": TORIX_CRYSTAL, "torix-input": TORIX_INPUT,
            "torix-output": TORIX_OUTPUT}


# ASE 3.22 imports format modules from ase.io only: this module stands there too.
_ALIAS = "ase.io.torixcraft"


def register():
    """Registers the three formats with ASE, unless it knows them already (ASE 3.23
    and later, through the entry point). Called on import."""
    from ase.io import formats
    sys.modules.setdefault(_ALIAS, sys.modules[__name__])
    for name, fmt in _FORMATS.items():
        if name in formats.ioformats:
            continue
        io_format = formats.IOFormat(name, fmt.desc, fmt.code, module_name=_ALIAS)
        io_format.extensions = [fmt.ext] if fmt.ext else []
        formats.ioformats[name] = io_format
        if fmt.ext and fmt.ext not in formats.extension2format:
            formats.extension2format[fmt.ext] = io_format


register()

__all__ = ["to_atoms", "from_atoms", "register", "read_torix_crystal", "read_torix_input",
           "read_torix_output", "write_torix_crystal"]
