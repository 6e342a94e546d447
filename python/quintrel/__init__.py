"""quintrel: procedural textures of the quintrel shader library, from Python.

Load a texture definition file (.tdf) with Texture, read and set its tweaks,
evaluate it at NumPy arrays of points, or render it as quintrel-render does.
Everything runs on the shader library's own texture engine.
"""

from __future__ import annotations

import collections.abc
import math
import numbers
import os
import re
from typing import Iterator, NamedTuple, Optional

import numpy as np

from . import _quintrel

__all__ = [
    "Component",
    "Control",
    "Library",
    "LoadError",
    "Message",
    "SURFACE_ATTRIBUTES",
    "Texture",
    "Trigger",
    "Tweaks",
    "component_directories",
    "components",
]

#: Names of the surface attributes evaluate() takes as output, "Color" to "Alpha".
SURFACE_ATTRIBUTES: tuple = _quintrel.SURFACE_ATTRIBUTES

_KINDS = {0: "None", 1: "Color", 2: "Percent", 3: "Bump", 4: "Shaded"}
_TWEAK_KINDS = {
    1: "Float",
    2: "Integer",
    3: "Boolean",
    4: "String",
    5: "Color",
    6: "Percent",
    7: "Bump",
    8: "Mapping",
    9: "Sampling",
}
_NUMBER_KINDS = {"Float", "Percent", "Bump"}
_INTEGER_KINDS = {"Integer", "Mapping", "Sampling"}
_OUTPUTS = {"color": (0, False), "grey": (1, True), "bump": (21, False)}
_OBJECTS = ("plane", "sphere")
_MAX_RESOLUTION = 16384
_MAX_SAMPLES = 16
_LINE = re.compile(r" \(line (\d+)\)$")


class Message(NamedTuple):
    """One message of the texture engine: severity (1 error, 2 bad input or
    missing component, 3 note), the reporting source, the text, and the line
    of the file it arose on (None when it has none)."""

    severity: int
    source: str
    text: str
    line: Optional[int]


def _message(severity: int, source: str, text: str) -> Message:
    found = _LINE.search(text)
    if found is None:
        return Message(severity, source, text, None)
    return Message(severity, source, text[: found.start()], int(found.group(1)))


class LoadError(Exception):
    """A texture file that does not load. ``path`` is the file, ``messages``
    the loader's messages (Message), each with its line where it has one;
    the text of the error shows those above the notes (severity below 3)."""

    def __init__(self, path: str, messages: list):
        self.path = path
        self.messages = list(messages)
        super().__init__(path, self.messages)

    def __str__(self) -> str:
        lines = ["cannot load " + self.path]
        for m in self.messages:
            if m.severity >= 3:
                continue
            where = f"line {m.line}: " if m.line is not None else ""
            lines.append(f"  {where}{m.text}")
        return "\n".join(lines)


class Trigger(NamedTuple):
    """A frame-driven ramp of the trigger bank: start_value before
    start_frame, end_value after end_frame, linear in between."""

    index: int
    start_frame: int
    end_frame: int
    start_value: float
    end_value: float


class Control(NamedTuple):
    """A control of a component: its name, value kind ("integer", "float",
    "boolean", "color", "percent", "bump", "string", "transform", "sampling",
    "mapping" or "spline"), whether it can be linked, and its range."""

    name: str
    kind: str
    linkable: bool
    minimum: float
    maximum: float


class Component(NamedTuple):
    """A component of a library: its class, its name and its controls."""

    class_name: str
    name: str
    controls: list


class Library(NamedTuple):
    """A component library, by its path in the registry, and what it provides."""

    path: str
    components: list


def _directory(components) -> str:
    return "" if components is None else os.fspath(components)


def component_directories() -> list:
    """The directories components are read from, in the shader library's
    order (the first to offer a component keeps it): the fixed directory
    "C:/KVE/components/windows/" (drive C is the directory QUINTREL_DRIVE_C
    names), the install tree's own, /usr/local/lib/quintrel/components and
    the user's own ($XDG_DATA_HOME/quintrel/components, by default
    ~/.local/share/quintrel/components) when they are there, then each
    directory QUINTREL_COMPONENTS names."""
    return list(_quintrel.component_directories())


def components(directory=None) -> list:
    """The installed components: each library with its classes, components
    and their controls, as ``quintrel components`` lists them (the built-in
    shader is no library and is not listed). Percent controls show the
    range of their values, 0 to 1.

    The directories of component_directories() are always read first;
    directory names one more to read after them. Raises RuntimeError when
    that one cannot be loaded now (textures hold components), ValueError
    for a path with a NUL character.
    """
    return [
        Library(path, [Component(c, n, [Control(*k) for k in ks]) for c, n, ks in found])
        for path, found in _quintrel.components(_directory(directory))
    ]


class Tweaks(collections.abc.MutableMapping):
    """The tweaks of a texture, by name. Reading gives the tweak's value:
    a float (Float, Percent, Bump), an int (Integer, Mapping, Sampling), an
    (r, g, b) tuple on a 0 to 1 scale (Color), a bool (Boolean, None until
    set from here: the engine does not tell it) or None (String). Setting
    checks the value against the tweak's kind (TypeError) and refuses a
    number that is not finite (ValueError); a percent is clamped to 0 to 1
    and each colour channel to 0 to 1, as the file reader clamps them. An
    unknown name raises KeyError."""

    def __init__(self, core, booleans: dict):
        # Not the texture itself: a cycle would keep its engine instance
        # (and the component libraries it holds) alive until a collection.
        self._core = core
        self._booleans = booleans

    def kind(self, name: str) -> str:
        """The tweak's kind: "Float", "Integer", "Boolean", "String", "Color",
        "Percent", "Bump", "Mapping" or "Sampling"."""
        return self._kind(name)

    def _kind(self, name) -> str:
        if not isinstance(name, str):
            raise KeyError(name)
        kind = _TWEAK_KINDS.get(self._core.tweak_type(name))
        if kind is None:
            raise KeyError(name)
        return kind

    def __getitem__(self, name):
        kind = self._kind(name)
        if kind in _NUMBER_KINDS:
            return self._core.tweak_float(name)
        if kind in _INTEGER_KINDS:
            return self._core.tweak_integer(name)
        if kind == "Color":
            return tuple(self._core.tweak_color(name))
        if kind == "Boolean":
            return self._booleans.get(name)
        return None

    def __setitem__(self, name, value) -> None:
        kind = self._kind(name)
        given = type(value).__name__
        if kind in _NUMBER_KINDS:
            if not isinstance(value, numbers.Real) or isinstance(value, (bool, np.bool_)):
                raise TypeError(f"tweak {name!r} is a {kind} tweak: it takes a number, not {given}")
            if not math.isfinite(value):
                raise ValueError(f"tweak {name!r} takes a finite number, not {float(value)!r}")
            self._core.set_tweak_float(name, float(value))
        elif kind in _INTEGER_KINDS:
            if not isinstance(value, numbers.Integral) or isinstance(value, (bool, np.bool_)):
                raise TypeError(f"tweak {name!r} is an {kind} tweak: it takes an int, not {given}")
            if not -(2**31) <= int(value) < 2**31:
                raise ValueError(f"tweak {name!r}: {int(value)} does not fit in 32 bits")
            self._core.set_tweak_integer(name, int(value))
        elif kind == "Boolean":
            if not isinstance(value, (bool, np.bool_)):
                raise TypeError(f"tweak {name!r} is a Boolean tweak: it takes a bool, not {given}")
            self._core.set_tweak_boolean(name, bool(value))
            self._booleans[name] = bool(value)
        elif kind == "Color":
            rgb = list(value) if isinstance(value, collections.abc.Iterable) else None
            if (
                isinstance(value, str)
                or rgb is None
                or len(rgb) != 3
                or not all(isinstance(c, numbers.Real) and not isinstance(c, bool) for c in rgb)
            ):
                raise TypeError(
                    f"tweak {name!r} is a Color tweak: it takes three numbers (r, g, b), not {given}"
                )
            if not all(math.isfinite(c) for c in rgb):
                shown = "(" + ", ".join(repr(c) for c in rgb) + ")"
                raise ValueError(f"tweak {name!r} takes three finite numbers, not {shown}")
            self._core.set_tweak_color(name, *(float(c) for c in rgb))
        else:
            raise TypeError(f"tweak {name!r} is a String tweak, which cannot be set")

    def __delitem__(self, name) -> None:
        self._kind(name)
        raise TypeError("a texture's tweaks cannot be removed")

    def __iter__(self) -> Iterator[str]:
        return iter(self._core.tweak_names())

    def __len__(self) -> int:
        return len(self._core.tweak_names())

    def __contains__(self, name) -> bool:
        return isinstance(name, str) and self._core.tweak_type(name) != 0

    def __repr__(self) -> str:
        return "Tweaks({" + ", ".join(f"{k!r}: {v!r}" for k, v in self.items()) + "})"


def _integer(value, what: str, low: int, high: int) -> int:
    if not isinstance(value, numbers.Integral) or isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if not low <= int(value) <= high:
        raise ValueError(f"{what} must be {low} to {high}, not {int(value)}")
    return int(value)


def _frame(value) -> float:
    if not isinstance(value, numbers.Real) or isinstance(value, (bool, np.bool_)):
        raise TypeError(f"frame must be a number, not {type(value).__name__}")
    return float(value)


class Texture:
    """A texture definition file loaded into the shader library's engine.

    Texture(path, components=None) reads the file with the components of
    component_directories(); components names one more directory to read
    after those. A file that does not load raises LoadError with the
    loader's messages; a path with a NUL character raises ValueError.
    """

    def __init__(self, path, components=None):
        self._path = os.fspath(path)
        self._core = _quintrel.Core()
        ok, raw = self._core.load(self._path, _directory(components))
        messages = [_message(*m) for m in raw]
        if not ok:
            raise LoadError(self._path, messages)
        self._messages = messages
        self._booleans: dict = {}
        self._tweaks = Tweaks(self._core, self._booleans)

    @property
    def path(self) -> str:
        """The file the texture was read from."""
        return self._path

    @property
    def name(self) -> str:
        """The document's name."""
        return self._core.name

    @property
    def description(self) -> str:
        """The document's comment."""
        return self._core.description

    @property
    def kind(self) -> str:
        """The texture's output: "Color", "Percent", "Bump" or "Shaded"."""
        return _KINDS.get(self._core.kind, "None")

    @property
    def frame_range(self) -> tuple:
        """First and last frame of the trigger bank."""
        return (self._core.first_frame, self._core.last_frame)

    @property
    def animated(self) -> bool:
        """Whether the frame range spans more than one frame."""
        first, last = self.frame_range
        return last > first

    @property
    def triggers(self) -> list:
        """The triggers of the trigger bank that differ from a new one (Trigger)."""
        return [Trigger(*t) for t in self._core.triggers()]

    @property
    def messages(self) -> list:
        """What the loader said about the file (Message), warnings included."""
        return list(self._messages)

    @property
    def tweaks(self) -> Tweaks:
        """The tweaks, a mapping from name to value (see Tweaks)."""
        return self._tweaks

    def evaluate(self, points, normals=None, *, frame=1, output="color", threads=0) -> np.ndarray:
        """The texture at each point: an (N, 4) float32 array.

        points is an (N, 3) array of texture-space points, normals an (N, 3)
        array of surface normals (None: (0, 0, 1) everywhere); the view is
        along the normal. output is "color" (r, g, b on a 0 to 1 scale),
        "grey" (the percent value in all three), "bump" (the bumped normal,
        bump scale 1 and sample size 1 %) or a surface attribute name of
        SURFACE_ATTRIBUTES (the engine's three values). The fourth column is
        1. The work is spread over threads threads (0: one per worker of
        the texture) with the GIL released; the values do not depend on it.
        """
        if output in _OUTPUTS:
            attribute, grey = _OUTPUTS[output]
        elif output in SURFACE_ATTRIBUTES:
            attribute, grey = SURFACE_ATTRIBUTES.index(output), False
        else:
            raise ValueError(
                f"unknown output {output!r}: 'color', 'grey', 'bump' or one of "
                + ", ".join(repr(a) for a in SURFACE_ATTRIBUTES)
            )
        threads = _integer(threads, "threads", 0, 4096)
        return self._core.evaluate(points, normals, _frame(frame), attribute, grey, threads)

    def render(self, width, height, *, object="plane", frame=1, samples=1, threads=0) -> np.ndarray:
        """The texture rendered as quintrel-render renders it: an (H, W, 4)
        float32 RGBA array, rows top to bottom, each pixel the mean of its
        samples before it is rounded to 8 bits.

        object is "plane" or "sphere"; samples is N for N x N samples per
        pixel (1 to 16); threads is the number of rendering threads (0: every
        hardware thread). The tweaks as set here apply.
        """
        width = _integer(width, "width", 1, _MAX_RESOLUTION)
        height = _integer(height, "height", 1, _MAX_RESOLUTION)
        if object not in _OBJECTS:
            raise ValueError(f"object must be 'plane' or 'sphere', not {object!r}")
        samples = _integer(samples, "samples", 1, _MAX_SAMPLES)
        threads = _integer(threads, "threads", 0, 4096)
        return self._core.render(width, height, object == "plane", _frame(frame), samples, threads)

    def __repr__(self) -> str:
        return f"Texture({self._path!r}, name={self.name!r}, kind={self.kind!r})"
