"""A texture's properties and its tweaks mapping."""

import collections.abc

import numpy as np
import pytest

from conftest import EXAMPLES, FIXTURES

STRIPES = FIXTURES / "stripes_every_tweak_kind.tdf"


def test_properties(quintrel):
    texture = quintrel.Texture(STRIPES)
    assert texture.name == "Tweaked Stripes"
    assert texture.description.startswith("Stripes whose colour, frequency")
    assert texture.kind == "Color"
    assert texture.frame_range == (1.0, 24.0) and texture.animated
    assert texture.triggers == [quintrel.Trigger(3, 2, 20, 0.25, 0.75)]
    still = quintrel.Texture(EXAMPLES / "wood.tdf")
    assert (still.kind, still.frame_range, still.animated, still.triggers) == (
        "Shaded", (1.0, 1.0), False, [])


def test_tweaks_read_as_their_kinds(quintrel):
    tweaks = quintrel.Texture(STRIPES).tweaks
    assert isinstance(tweaks, collections.abc.MutableMapping)
    assert list(tweaks) == ["Ink", "Frequency", "Axis", "Width", "Invert"]
    assert len(tweaks) == 5
    assert {name: tweaks.kind(name) for name in tweaks} == {
        "Ink": "Color", "Frequency": "Float", "Axis": "Integer", "Width": "Float",
        "Invert": "Boolean"}
    assert tweaks["Ink"] == pytest.approx((40 / 255, 60 / 255, 200 / 255))
    assert (tweaks["Frequency"], tweaks["Axis"], tweaks["Width"]) == (3.0, 0, 0.5)
    # The engine interface does not tell a Boolean tweak's value.
    assert tweaks["Invert"] is None


def test_set_tweaks_change_the_values(quintrel):
    texture = quintrel.Texture(STRIPES)
    points = np.linspace([0, 0, 0], [1, 1, 1], 50)
    before = texture.evaluate(points)
    for name, value, read in [("Frequency", 7, 7.0), ("Axis", np.int64(2), 2),
                              ("Ink", [1, 0.5, 0.25], (1.0, 0.5, 0.25)), ("Invert", True, True)]:
        texture.tweaks[name] = value
        assert texture.tweaks[name] == read
    assert not np.array_equal(texture.evaluate(points), before)
    # A fresh load holds the file's values again.
    np.testing.assert_array_equal(quintrel.Texture(STRIPES).evaluate(points), before)


def test_help_shows_signatures(quintrel):
    import inspect

    def parameters(function):
        signature = inspect.signature(function)
        return str(signature.replace(return_annotation=inspect.Signature.empty))

    assert parameters(quintrel.Texture.evaluate) == (
        "(self, points, normals=None, *, frame=1, output='color', threads=0)")
    assert parameters(quintrel.Texture.render) == (
        "(self, width, height, *, object='plane', frame=1, samples=1, threads=0)")
    assert parameters(quintrel.Texture) == "(path, components=None)"
    for name in quintrel.__all__:
        assert getattr(quintrel, name).__doc__ or name == "SURFACE_ATTRIBUTES", name


def test_stubs_name_every_public_name(quintrel):
    import ast
    from pathlib import Path

    stub = ast.parse((Path(quintrel.__file__).parent / "__init__.pyi").read_text())
    declared = {n.name for n in stub.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    declared |= {n.target.id for n in stub.body if isinstance(n, ast.AnnAssign)}
    assert declared >= set(quintrel.__all__)
