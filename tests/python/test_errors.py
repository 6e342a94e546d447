"""Each misuse raises the right exception with its message."""

import re

import numpy as np
import pytest

from conftest import EXAMPLES, FIXTURES


def test_bad_file_raises_load_error_with_its_lines(quintrel):
    path = FIXTURES / "bad_link_on_line_50.tdf"
    with pytest.raises(quintrel.LoadError) as raised:
        quintrel.Texture(path)
    error = raised.value
    assert error.path == str(path)
    bad = [m for m in error.messages if m.line is not None]
    assert [(m.line, m.source, m.text) for m in bad] == [
        (50, "Torvelle Load", "Width, cannot create 'Width' link to specified link target")
    ]
    assert error.messages[-1].text == "Invalid Torvelle file: " + str(path)
    assert str(error).splitlines() == [
        "cannot load " + str(path),
        "  line 50: Width, cannot create 'Width' link to specified link target",
        "  Invalid Torvelle file: " + str(path),
    ]


def test_missing_file_raises_load_error(quintrel, tmp_path):
    path = str(tmp_path / "nothing.tdf")
    with pytest.raises(quintrel.LoadError, match=re.escape("Unable to open file: " + path)):
        quintrel.Texture(path)


@pytest.fixture
def stripes(quintrel):
    return quintrel.Texture(FIXTURES / "stripes_every_tweak_kind.tdf")


# (tweak, value, exception, message)
BAD_TWEAKS = [
    ("Nope", 1.0, KeyError, "'Nope'"),
    ("Frequency", "7", TypeError, "tweak 'Frequency' is a Float tweak: it takes a number, not str"),
    ("Frequency", True, TypeError, "tweak 'Frequency' is a Float tweak: it takes a number, not bool"),
    ("Axis", 1.5, TypeError, "tweak 'Axis' is an Integer tweak: it takes an int, not float"),
    ("Axis", 2**31, ValueError, "tweak 'Axis': 2147483648 does not fit in 32 bits"),
    ("Invert", 1, TypeError, "tweak 'Invert' is a Boolean tweak: it takes a bool, not int"),
    ("Ink", (1.0, 0.5), TypeError,
     "tweak 'Ink' is a Color tweak: it takes three numbers (r, g, b), not tuple"),
    ("Ink", "red", TypeError,
     "tweak 'Ink' is a Color tweak: it takes three numbers (r, g, b), not str"),
    ("Frequency", float("nan"), ValueError, "tweak 'Frequency' takes a finite number, not nan"),
    ("Width", float("-inf"), ValueError, "tweak 'Width' takes a finite number, not -inf"),
    ("Ink", (float("inf"), 0, 0), ValueError,
     "tweak 'Ink' takes three finite numbers, not (inf, 0, 0)"),
]


@pytest.mark.parametrize("name, value, exception, message", BAD_TWEAKS,
                         ids=[f"{c[0]}-{type(c[1]).__name__}" for c in BAD_TWEAKS])
def test_bad_tweak_raises(stripes, name, value, exception, message):
    before = dict(stripes.tweaks)
    with pytest.raises(exception) as raised:
        stripes.tweaks[name] = value
    assert str(raised.value) == message
    assert dict(stripes.tweaks) == before


def test_unknown_tweak_read_and_removal(stripes):
    with pytest.raises(KeyError):
        stripes.tweaks["Nope"]
    with pytest.raises(TypeError, match="cannot be removed"):
        del stripes.tweaks["Axis"]
    assert "Axis" in stripes.tweaks


# (points, normals, message)
BAD_ARRAYS = [
    (np.zeros(3), None, "points must have shape (N, 3), not (3,)"),
    (np.zeros((4, 2)), None, "points must have shape (N, 3), not (4, 2)"),
    (np.zeros((2, 3, 1)), None, "points must have shape (N, 3), not (2, 3, 1)"),
    (np.zeros((4, 3)), np.zeros((3, 3)), "normals must have as many rows as points: 3 and 4"),
    (np.zeros((4, 3)), np.zeros((4, 4)), "normals must have shape (N, 3), not (4, 4)"),
]


@pytest.mark.parametrize("points, normals, message", BAD_ARRAYS, ids=[c[2] for c in BAD_ARRAYS])
def test_bad_array_shape_raises_value_error(quintrel, points, normals, message):
    texture = quintrel.Texture(EXAMPLES / "clouds.tdf")
    with pytest.raises(ValueError) as raised:
        texture.evaluate(points, normals)
    assert str(raised.value) == message


def test_bad_arguments(quintrel):
    texture = quintrel.Texture(EXAMPLES / "clouds.tdf")
    points = np.zeros((1, 3))
    with pytest.raises(TypeError, match="points must be an array of numbers"):
        texture.evaluate([["a", "b", "c"]])
    with pytest.raises(ValueError, match="unknown output 'glow'"):
        texture.evaluate(points, output="glow")
    with pytest.raises(ValueError, match="threads must be 0 to 4096, not -1"):
        texture.evaluate(points, threads=-1)
    with pytest.raises(ValueError, match="object must be 'plane' or 'sphere', not 'cube'"):
        texture.render(4, 4, object="cube")
    with pytest.raises(ValueError, match="width must be 1 to 16384, not 0"):
        texture.render(0, 4)
    with pytest.raises(ValueError, match="samples must be 1 to 16, not 17"):
        texture.render(4, 4, samples=17)


def test_a_nul_in_a_path_raises_value_error(quintrel, tmp_path):
    # The engine reads C text: "wood.tdf\0x" would load wood.tdf.
    wood = str(EXAMPLES / "wood.tdf")
    for call in (lambda: quintrel.Texture(wood + "\0x"),
                 lambda: quintrel.Texture(wood, components=str(tmp_path) + "\0x"),
                 lambda: quintrel.components(str(tmp_path) + "\0x"),
                 lambda: quintrel.Texture(wood.encode() + b"\0x")):
        with pytest.raises(ValueError, match="holds a NUL character"):
            call()


def test_finite_tweak_values_are_clamped_as_the_file_reader_clamps(stripes):
    # A colour channel beyond 0 to 1 would reach the shader as a huge value.
    stripes.tweaks["Ink"] = (1e38, 0.5, -3)
    assert stripes.tweaks["Ink"] == pytest.approx((1.0, 0.5, 0.0))
    assert np.isfinite(stripes.evaluate(np.zeros((2, 3)))).all()
    stripes.tweaks["Frequency"] = 1e38
    assert stripes.tweaks["Frequency"] == pytest.approx(1e38)
