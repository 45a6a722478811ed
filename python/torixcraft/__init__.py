"""Read, identify, convert and write atomic-structure files: TORIX's own kinds, PDB,
Alchemy, extended XYZ, POSCAR and CIF.

The compiled TORIXcraft engine, by exactly the rules of torixcraft-convert:

    import torixcraft as tc
    s = tc.read("run.out")          # kind by content
    s.kind, s.title, len(s)         # "TORIX output", the title, the atom count
    s.positions                     # float64 (N, 3), read-only, not copied
    s.symbols, s.cell, s.pbc
    tc.identify("model.in")         # "TORIX input", or None
    r = tc.convert("model.in", "model.pdb", to="pdb")
    r.status, r.warnings
    slab = tc.surface("Cu.cif", (1, 1, 1), layers=6, repeat=(2, 2))

torixcraft.ase turns structures into ase.Atoms and back, and registers the ASE
formats torix-input, torix-output and torix-crystal.
"""
from ._torixcraft import (  # noqa: F401
    BadLineError,
    CellRefusedError,
    ConvertResult,
    DamagedInputError,
    EmptyInputError,
    Error,
    NotRecognisedError,
    Structure,
    __version__,
    convert,
    identify,
    read,
    save_types,
    surface,
    write,
)

__all__ = [
    "BadLineError",
    "CellRefusedError",
    "ConvertResult",
    "DamagedInputError",
    "EmptyInputError",
    "Error",
    "NotRecognisedError",
    "Structure",
    "convert",
    "identify",
    "read",
    "save_types",
    "surface",
    "write",
]
