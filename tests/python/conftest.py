"""Shared set-up of the Python module's tests: where the build put things,
and the two references the module is held to (the C++ engine's values and
quintrel-render's pictures)."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

DATA = Path(os.environ["QUINTREL_TEST_DATA_DIR"])
EXAMPLES = Path(os.environ["QUINTREL_EXAMPLES_DIR"])
FIXTURES = DATA / "python"


def engine_values(texture, points, normals, frame, attribute):
    """The C++ engine's three values at each point, straight from Evaluate."""
    lines = "".join(
        " ".join(repr(float(v)) for v in (*p, *n)) + "\n" for p, n in zip(points, normals)
    )
    done = subprocess.run(
        [os.environ["QUINTREL_ENGINE_VALUES"], str(texture), repr(float(frame)), str(attribute)],
        input=lines,
        capture_output=True,
        text=True,
        check=True,
    )
    rows = [[float.fromhex(v) for v in line.split()] for line in done.stdout.splitlines()]
    return np.array(rows, dtype=np.float32).reshape(-1, 3)


def to_bytes(image):
    """quintrel-render's rounding of a float pixel: clamped, value * 255 in
    single precision, rounded half away from zero; NaN gives 0."""
    scaled = (np.nan_to_num(image, nan=0.0).astype(np.float32) * np.float32(255.0)).astype(np.float64)
    return np.where(image >= 1.0, 255, np.where(image > 0.0, np.floor(scaled + 0.5), 0)).astype(
        np.uint8
    )


def quintrel_render(tmp_path, texture, *options):
    """quintrel-render's picture as an (H, W, 4) uint8 array."""
    import OpenImageIO as oiio

    output = tmp_path / "render.png"
    subprocess.run(
        [os.environ["QUINTREL_RENDER"], str(texture), "-o", str(output), *options],
        capture_output=True,
        check=True,
    )
    image = oiio.ImageInput.open(str(output))
    assert image is not None, oiio.geterror()
    pixels = image.read_image("uint8")
    image.close()
    return pixels


@pytest.fixture(scope="session")
def quintrel():
    import quintrel as module

    return module
