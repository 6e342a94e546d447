"""components() lists the registry: libraries, classes, components, controls."""

import subprocess
import sys

import pytest

from conftest import EXAMPLES


def test_lists_the_build_libraries(quintrel):
    libraries = quintrel.components()
    assert all("\\" not in lib.path for lib in libraries)
    by_file = {lib.path.rsplit("/", 1)[-1]: lib for lib in libraries}
    assert len(by_file) == len(libraries)
    assert {"null.dll", "quintrel_noise.dll", "quintrel_patterns.dll"} <= set(by_file)
    null = by_file["null.dll"].components
    assert [(c.class_name, c.name) for c in null] == [("Examples", "Null")]
    assert [(k.name, k.kind, k.linkable) for k in null[0].controls] == [("Color", "color", True)]
    stripes = {c.name: c for c in by_file["quintrel_patterns.dll"].components}["Stripes"]
    axis = {k.name: k for k in stripes.controls}["Axis"]
    assert (axis.kind, axis.minimum, axis.maximum) == ("integer", 0.0, 2.0)
    # A percent control on the scale of its values, as a file writes them.
    gradient = {c.name: c for c in by_file["quintrel_color.dll"].components}["Gradient"]
    given = {k.name: k for k in gradient.controls}["Input"]
    assert (given.kind, given.minimum, given.maximum) == ("percent", 0.0, 1.0)


def test_a_directory_given_to_a_texture_adds_to_the_installed_ones(tmp_path):
    # In a fresh process: the first directory the module meets must not
    # decide what components() can list afterwards.
    script = (
        "import quintrel\n"
        f"t = quintrel.Texture({str(EXAMPLES / 'wood.tdf')!r}, components={str(tmp_path)!r})\n"
        "print([m.text for m in t.messages if m.severity < 3])\n"
        "print(sorted(l.path.rsplit('/', 1)[-1] for l in quintrel.components()))\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    problems, libraries = done.stdout.splitlines()
    assert problems == "[]"
    assert "quintrel_noise.dll" in libraries


def test_the_directory_list_is_the_shader_librarys(quintrel, monkeypatch, tmp_path):
    user = tmp_path / "quintrel" / "components"
    user.mkdir(parents=True)
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path))
    monkeypatch.setenv("QUINTREL_COMPONENTS", "/plug/a:/plug/b")
    listed = [d for d in quintrel.component_directories()
              if d != "/usr/local/lib/quintrel/components"]
    assert listed == ["C:/KVE/components/windows/", str(user), "/plug/a", "/plug/b"]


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
