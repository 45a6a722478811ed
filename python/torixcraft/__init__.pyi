import os
from typing import Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_LineEnds = Literal["auto", "cr", "any"]
_Face = Union[tuple[int, int, int], tuple[int, int, int, int], Sequence[int], str]

class Error(ValueError): ...

class NotRecognisedError(Error):
    path: str

class EmptyInputError(NotRecognisedError): ...

class BadLineError(Error):
    reason: str
    path: str
    line: Optional[int]
    columns: Optional[tuple[int, Optional[int]]]
    atoms_read: Optional[int]
    structure: Optional[Structure]

class DamagedInputError(BadLineError): ...

class CellRefusedError(Error):
    reason: str
    path: Optional[str]

class Structure:
    def __init__(
        self,
        symbols: Sequence[str],
        positions: npt.ArrayLike,
        cell: Optional[npt.ArrayLike] = None,
        title: str = "",
        pbc: Union[None, bool, Sequence[bool]] = None,
    ) -> None: ...
    def __getstate__(self) -> tuple[object, ...]: ...
    def __setstate__(self, state: tuple[object, ...]) -> None: ...
    @property
    def kind(self) -> Optional[str]: ...
    @property
    def title(self) -> str: ...
    @property
    def positions(self) -> npt.NDArray[np.float64]: ...
    @property
    def symbols(self) -> list[str]: ...
    @property
    def distinct_symbols(self) -> tuple[str, ...]: ...
    @property
    def symbol_indices(self) -> npt.NDArray[np.uint32]: ...
    @property
    def numbers(self) -> npt.NDArray[np.int32]: ...
    @property
    def cell(self) -> Optional[npt.NDArray[np.float64]]: ...
    @property
    def pbc(self) -> tuple[bool, bool, bool]: ...
    @property
    def complete(self) -> bool: ...
    @property
    def stop_reason(self) -> Optional[str]: ...
    @property
    def nbytes(self) -> int: ...
    def __len__(self) -> int: ...

class ConvertResult:
    @property
    def atoms(self) -> int: ...
    @property
    def status(self) -> str: ...
    @property
    def warnings(self) -> list[str]: ...
    @property
    def kind(self) -> Optional[str]: ...
    @property
    def output(self) -> str: ...

def read(
    path: _Path,
    *,
    kind: Optional[str] = None,
    mirror_z: bool = False,
    transpose_xy: bool = False,
    line_ends: _LineEnds = "auto",
    decimal_separator: str = ".",
    from_: Optional[str] = None,
    species: Union[None, str, Sequence[str]] = None,
    occupancy: Literal["largest", "all"] = "largest",
) -> Structure: ...
def identify(path: _Path, *, line_ends: _LineEnds = "auto") -> Optional[str]: ...
def convert(
    input: _Path,
    output: _Path,
    *,
    to: str = "pdb",
    mirror_z: bool = False,
    transpose_xy: bool = False,
    pdb_elements: bool = False,
    line_ends: _LineEnds = "auto",
    decimal_separator: str = ".",
    from_: Optional[str] = None,
    species: Union[None, str, Sequence[str]] = None,
    occupancy: Literal["largest", "all"] = "largest",
    vacuum: Union[float, str] = 10.0,
    rectangular: bool = False,
    surface: Optional[_Face] = None,
    layers: Optional[int] = None,
    repeat: tuple[int, int] = (1, 1),
    termination: int = 1,
    depth: Optional[float] = None,
    plane_tolerance: float = 0.05,
) -> ConvertResult: ...
def surface(
    structure_or_path: Union[Structure, _Path],
    face: _Face,
    *,
    layers: Optional[int] = None,
    repeat: tuple[int, int] = (1, 1),
    termination: int = 1,
    depth: Optional[float] = None,
    plane_tolerance: float = 0.05,
    vacuum: float = 10.0,
) -> Structure: ...
def write(
    path: _Path,
    structure: Structure,
    *,
    to: str = "crystal",
    decimal_separator: str = ".",
    pdb_elements: bool = False,
    vacuum: Union[float, str] = 10.0,
    rectangular: bool = False,
) -> ConvertResult: ...
def save_types() -> list[str]: ...
