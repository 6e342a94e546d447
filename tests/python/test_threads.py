"""The thread count changes nothing in the values."""

import numpy as np

from conftest import EXAMPLES


def test_one_and_eight_threads_give_identical_arrays(quintrel):
    texture = quintrel.Texture(EXAMPLES / "marble.tdf")
    rng = np.random.default_rng(7)
    # More points than one thread's share, so that eight threads all work.
    points = rng.uniform(-2.0, 2.0, (40000, 3))
    normals = rng.normal(size=(40000, 3))
    normals /= np.linalg.norm(normals, axis=1, keepdims=True)
    for output in ("color", "bump"):
        one = texture.evaluate(points, normals, output=output, threads=1)
        eight = texture.evaluate(points, normals, output=output, threads=8)
        np.testing.assert_array_equal(one, eight)
    np.testing.assert_array_equal(
        texture.render(48, 40, object="sphere", threads=1),
        texture.render(48, 40, object="sphere", threads=8),
    )
