"""render() gives quintrel-render's pixels."""

import numpy as np
import pytest

from conftest import EXAMPLES, FIXTURES, quintrel_render, to_bytes

STRIPES = FIXTURES / "stripes_every_tweak_kind.tdf"

# (case, texture, render() keywords, tweaks set from Python, quintrel-render options)
CASES = [
    ("shaded_plane", EXAMPLES / "wood.tdf", {}, {}, []),
    ("shaded_sphere_4_samples", EXAMPLES / "wood.tdf",
     {"object": "sphere", "samples": 2}, {}, ["--samples", "2"]),
    ("animated_frame_12", EXAMPLES / "water_ripples.tdf", {"frame": 12}, {}, ["--frame", "12"]),
    ("color_kind_tweaked", STRIPES, {"object": "sphere"},
     {"Frequency": 7.5, "Axis": 1, "Ink": (0.9, 0.1, 0.2)},
     ["--tweak", "Frequency=7.5", "--tweak", "Axis=1",
      "--tweak-color", "Ink=0.9,0.1,0.2"]),
    ("percent_kind", FIXTURES / "percent_fbm_root.tdf", {}, {}, []),
    ("bump_kind", FIXTURES / "bump_bricks_root.tdf", {"object": "sphere"}, {}, []),
]


@pytest.mark.parametrize("case, texture, keywords, tweaks, options", CASES,
                         ids=[c[0] for c in CASES])
def test_render_equals_quintrel_render(quintrel, tmp_path, case, texture, keywords, tweaks,
                                       options):
    loaded = quintrel.Texture(texture)
    for name, value in tweaks.items():
        loaded.tweaks[name] = value
    image = loaded.render(40, 30, threads=3, **keywords)
    assert image.dtype == np.float32 and image.shape == (30, 40, 4)
    expected = quintrel_render(tmp_path, texture, "--res", "40", "30", "-t", "2", "--object",
                               keywords.get("object", "plane"), *options)
    np.testing.assert_array_equal(to_bytes(image), expected)
    # The picture is not one flat colour: the comparison had something to see.
    assert len(np.unique(expected.reshape(-1, 4), axis=0)) > 2


def test_misses_are_the_background(quintrel):
    image = quintrel.Texture(EXAMPLES / "wood.tdf").render(8, 8, object="sphere")
    np.testing.assert_array_equal(image[0, 0], np.float32([0.2, 0.2, 0.25, 1.0]))
