from collections.abc import MutableMapping
from os import PathLike
from typing import Iterator, Literal, NamedTuple, Optional, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, PathLike[str]]
_Value = Union[float, int, bool, tuple[float, float, float], None]

SURFACE_ATTRIBUTES: tuple[str, ...]

class Message(NamedTuple):
    severity: int
    source: str
    text: str
    line: Optional[int]

class LoadError(Exception):
    path: str
    messages: list[Message]
    def __init__(self, path: str, messages: list[Message]) -> None: ...

class Trigger(NamedTuple):
    index: int
    start_frame: int
    end_frame: int
    start_value: float
    end_value: float

class Control(NamedTuple):
    name: str
    kind: str
    linkable: bool
    minimum: float
    maximum: float

class Component(NamedTuple):
    class_name: str
    name: str
    controls: list[Control]

class Library(NamedTuple):
    path: str
    components: list[Component]

def component_directories() -> list[str]: ...
def components(directory: Optional[_Path] = None) -> list[Library]: ...

class Tweaks(MutableMapping[str, _Value]):
    def kind(self, name: str) -> str: ...
    def __getitem__(self, name: str) -> _Value: ...
    def __setitem__(
        self, name: str, value: Union[float, int, bool, tuple[float, float, float], list[float]]
    ) -> None: ...
    def __delitem__(self, name: str) -> None: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...

class Texture:
    def __init__(self, path: _Path, components: Optional[_Path] = None) -> None: ...
    @property
    def path(self) -> str: ...
    @property
    def name(self) -> str: ...
    @property
    def description(self) -> str: ...
    @property
    def kind(self) -> Literal["None", "Color", "Percent", "Bump", "Shaded"]: ...
    @property
    def frame_range(self) -> tuple[float, float]: ...
    @property
    def animated(self) -> bool: ...
    @property
    def triggers(self) -> list[Trigger]: ...
    @property
    def messages(self) -> list[Message]: ...
    @property
    def tweaks(self) -> Tweaks: ...
    def evaluate(
        self,
        points: npt.ArrayLike,
        normals: Optional[npt.ArrayLike] = None,
        *,
        frame: float = 1,
        output: str = "color",
        threads: int = 0,
    ) -> npt.NDArray[np.float32]: ...
    def render(
        self,
        width: int,
        height: int,
        *,
        object: Literal["plane", "sphere"] = "plane",
        frame: float = 1,
        samples: int = 1,
        threads: int = 0,
    ) -> npt.NDArray[np.float32]: ...
