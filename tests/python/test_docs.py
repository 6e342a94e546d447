"""The worked example of docs/python.md runs as written."""

import re
from pathlib import Path

import numpy as np

from conftest import DATA


def test_worked_example_runs_and_saves_the_render(tmp_path, monkeypatch, capsys):
    import OpenImageIO as oiio

    page = (DATA.parent.parent / "docs" / "python.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", page, re.S)
    assert len(blocks) == 1
    # The example's paths are the source tree's.
    (tmp_path / "tests").mkdir()
    (tmp_path / "tests" / "data").symlink_to(DATA)
    monkeypatch.chdir(tmp_path)
    exec(compile(blocks[0], "docs/python.md", "exec"), {})
    assert capsys.readouterr().out.startswith("Tweaked Stripes Color {'Ink': (")
    saved = oiio.ImageInput.open(str(tmp_path / "stripes.png"))
    assert saved is not None, oiio.geterror()
    pixels = saved.read_image("uint8")
    saved.close()
    assert pixels.shape == (256, 256, 4)
    assert len(np.unique(pixels.reshape(-1, 4), axis=0)) > 10
