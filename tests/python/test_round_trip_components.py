"""The colour ramp, Math, the cells and Cell_Offset through a file: the
values worked by hand from what the file says, and the same values after
`quintrel fmt` has written the file again."""

import math
import os
import subprocess
from pathlib import Path

import numpy as np

import pytest

from conftest import EXAMPLES, FIXTURES

RAMP = FIXTURES / "ramp_stops_out_of_order.tdf"
TOOL = Path(os.environ["QUINTREL_BUILD_DIR"]) / "bin" / "quintrel"


def x_for_wave(v):
    """The x at which the waves (0.5 + 0.5 cos 2πx) are v."""
    return math.acos(2.0 * v - 1.0) / (2.0 * math.pi)


# The ramp's input is -0.5 + 2 v; its stops, in position order, are black
# at 0, red at 0.5 and white at 1, given in the file as white, black, red.
CASES = [
    (1.0, (1.0, 1.0, 1.0)),  # input 1.5, past the last stop
    (0.0, (0.0, 0.0, 0.0)),  # input -0.5, before the first
    (0.5, (1.0, 0.0, 0.0)),  # input 0.5, on the red stop
    (0.375, (0.5, 0.0, 0.0)),  # input 0.25
    (0.625, (1.0, 0.5, 0.5)),  # input 0.75
]


def points():
    return np.array([[x_for_wave(v), 0.0, 0.0] for v, _ in CASES])


def test_values_read_from_the_file(quintrel):
    got = quintrel.Texture(RAMP).evaluate(points())[:, :3]
    np.testing.assert_allclose(got, np.array([c for _, c in CASES]), atol=2e-5)


def formatted(texture):
    return subprocess.run([str(TOOL), "fmt", str(texture)], capture_output=True, text=True,
                          check=True).stdout


def test_formatting_keeps_the_stops_and_the_values(quintrel, tmp_path):
    written = formatted(RAMP)
    # The stops are written as they were numbered, not sorted.
    lines = [line.split() for line in written.splitlines()]
    stops = {f[0]: " ".join(f[2:]) for f in lines if f and f[0].startswith(("Position_", "Color_"))}
    assert [stops[f"Position_{k}"] for k in (1, 2, 3)] == ["1", "0", "0.5"]
    assert [stops[f"Color_{k}"] for k in (1, 2, 3)] == ["255, 255, 255", "0, 0, 0", "255, 0, 0"]
    copy = tmp_path / "formatted.tdf"
    copy.write_text(written)
    many = np.column_stack([np.linspace(-2.0, 2.0, 257), np.zeros(257), np.zeros(257)])
    before = quintrel.Texture(RAMP).evaluate(many)
    after = quintrel.Texture(copy).evaluate(many)
    np.testing.assert_array_equal(before, after)


# The examples that use them: the same colours before and after formatting.
@pytest.mark.parametrize("name", ["terrain", "plank_floor"])
def test_formatted_examples_give_the_same_values(quintrel, tmp_path, name):
    texture = EXAMPLES / f"{name}.tdf"
    copy = tmp_path / "formatted.tdf"
    copy.write_text(formatted(texture))
    grid = np.linspace(-1.0, 1.0, 33)
    many = np.array([[x, y, 0.3 * x] for x in grid for y in grid])
    np.testing.assert_array_equal(quintrel.Texture(texture).evaluate(many),
                                  quintrel.Texture(copy).evaluate(many))
