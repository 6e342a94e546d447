"""evaluate() gives the C++ engine's values, for every kind of output."""

import numpy as np
import pytest

from conftest import EXAMPLES, FIXTURES, engine_values

# Points that show the edges: the origin, the axes, far out, tiny, negative,
# and normals that are not (0, 0, 1).
POINTS = np.array(
    [
        [0.0, 0.0, 0.0],
        [1.0, 0.0, 0.0],
        [0.0, -1.0, 0.0],
        [0.0, 0.0, 1.0],
        [0.25, 0.5, -0.75],
        [-3.5, 2.25, 7.0],
        [1000.0, -2000.0, 500.0],
        [1e-7, -1e-7, 1e-7],
        [0.123, 0.456, 0.789],
    ]
)
NORMALS = np.array(
    [
        [0.0, 0.0, 1.0],
        [1.0, 0.0, 0.0],
        [0.0, -1.0, 0.0],
        [0.0, 0.6, 0.8],
        [0.48, -0.6, 0.64],
        [-0.8, 0.0, 0.6],
        [0.0, 0.0, -1.0],
        [0.6, 0.8, 0.0],
        [0.0, 0.0, 1.0],
    ]
)

# (texture, output, attribute index the engine is asked for, grey)
CASES = [
    (EXAMPLES / "wood.tdf", "color", 0, False),
    (EXAMPLES / "wood.tdf", "grey", 1, True),
    (EXAMPLES / "wood.tdf", "bump", 21, False),
    (EXAMPLES / "wood.tdf", "Glossiness", 9, False),
    (EXAMPLES / "wood.tdf", "Aniso dir", 12, False),
    (EXAMPLES / "wood.tdf", "Alpha", 22, False),
    (EXAMPLES / "clouds.tdf", "color", 0, False),
    (EXAMPLES / "clouds.tdf", "Specular color", 8, False),
    (FIXTURES / "percent_fbm_root.tdf", "grey", 1, True),
    (FIXTURES / "bump_bricks_root.tdf", "bump", 21, False),
    (FIXTURES / "bump_bricks_root.tdf", "Elevation", 2, False),
]


@pytest.mark.parametrize(
    "texture, output, attribute, grey", CASES, ids=[f"{c[0].stem}-{c[1]}" for c in CASES]
)
def test_values_equal_the_engine(quintrel, texture, output, attribute, grey):
    expected = engine_values(texture, POINTS, NORMALS, 1.0, attribute)
    got = quintrel.Texture(texture).evaluate(POINTS, NORMALS, output=output)
    assert got.dtype == np.float32 and got.shape == (len(POINTS), 4)
    columns = expected[:, [0, 0, 0]] if grey else expected
    np.testing.assert_array_equal(got[:, :3], columns)
    np.testing.assert_array_equal(got[:, 3], 1.0)


def test_default_normal_and_frame_follow_the_engine(quintrel):
    # An animated texture at frame 12, with the default normal (0, 0, 1).
    texture = EXAMPLES / "water_ripples.tdf"
    up = np.tile([0.0, 0.0, 1.0], (len(POINTS), 1))
    got = quintrel.Texture(texture).evaluate(POINTS, frame=12)
    np.testing.assert_array_equal(got[:, :3], engine_values(texture, POINTS, up, 12.0, 0))
    assert not np.array_equal(got, quintrel.Texture(texture).evaluate(POINTS, frame=1))


def test_any_float_array_and_empty_input(quintrel):
    texture = quintrel.Texture(EXAMPLES / "clouds.tdf")
    as32 = texture.evaluate(POINTS.astype(np.float32))
    np.testing.assert_array_equal(texture.evaluate(POINTS.tolist()), as32)
    np.testing.assert_array_equal(texture.evaluate(np.asfortranarray(POINTS)), as32)
    assert texture.evaluate(np.zeros((0, 3))).shape == (0, 4)


@pytest.mark.parametrize(
    "texture, output, attribute",
    [(EXAMPLES / "marble.tdf", "color", 0), (EXAMPLES / "wood.tdf", "bump", 21)],
)
def test_many_points_across_blocks_and_threads(quintrel, texture, output, attribute):
    # More points than one thread's share of work, which is no whole number
    # of the engine's blocks either, so that partial blocks come up.
    rng = np.random.default_rng(31)
    points = rng.uniform(-2.0, 2.0, (2119, 3)).astype(np.float32)
    normals = rng.normal(size=(2119, 3)).astype(np.float32)
    normals /= np.linalg.norm(normals, axis=1, keepdims=True)
    expected = engine_values(texture, points, normals, 1.0, attribute)
    for threads in (1, 3):
        got = quintrel.Texture(texture).evaluate(points, normals, output=output, threads=threads)
        np.testing.assert_array_equal(got[:, :3], expected)
