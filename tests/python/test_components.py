"""components() lists the registry: libraries, classes, components, controls."""

import pytest

from conftest import EXAMPLES


def test_lists_the_build_libraries(quintrel):
    libraries = quintrel.components()
    by_file = {lib.path.replace("\\", "/").rsplit("/", 1)[-1]: lib for lib in libraries}
    assert len(by_file) == len(libraries)
    assert {"null.dll", "quintrel_noise.dll", "quintrel_patterns.dll"} <= set(by_file)
    null = by_file["null.dll"].components
    assert [(c.class_name, c.name) for c in null] == [("Examples", "Null")]
    assert [(k.name, k.kind, k.linkable) for k in null[0].controls] == [("Color", "color", True)]
    stripes = {c.name: c for c in by_file["quintrel_patterns.dll"].components}["Stripes"]
    axis = {k.name: k for k in stripes.controls}["Axis"]
    assert (axis.kind, axis.minimum, axis.maximum) == ("integer", 0.0, 2.0)


def test_another_directory_waits_until_no_texture_holds_components(quintrel, tmp_path):
    held = quintrel.Texture(EXAMPLES / "wood.tdf")
    with pytest.raises(RuntimeError) as raised:
        quintrel.components(tmp_path)
    assert str(raised.value) == (
        f"the components of {tmp_path} cannot be loaded while textures use components of "
        "another directory")
    with pytest.raises(quintrel.LoadError, match="cannot be loaded while textures use"):
        quintrel.Texture(EXAMPLES / "wood.tdf", components=tmp_path)
    del held
    # A directory without libraries adds nothing; the catalogue stays.
    assert quintrel.components(tmp_path) == quintrel.components()
