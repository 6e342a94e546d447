"""The installed package works with nothing but PYTHONPATH set."""

import os
import subprocess
import sys

from conftest import FIXTURES


def test_installed_module_imports_with_only_pythonpath(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(
        [os.environ["CMAKE_COMMAND"], "--install", os.environ["QUINTREL_BUILD_DIR"],
         "--prefix", str(prefix), "--component", "python"],
        check=True, capture_output=True)
    site = prefix / os.environ["QUINTREL_PYTHON_INSTALL_DIR"]
    assert sorted(p.name for p in (site / "quintrel").iterdir() if p.suffix != ".so") == [
        "__init__.py", "__init__.pyi", "py.typed"]
    script = (
        "import quintrel, numpy\n"
        f"t = quintrel.Texture({str(FIXTURES / 'percent_fbm_root.tdf')!r})\n"
        "print(quintrel.__file__)\n"
        "print(t.kind, t.evaluate(numpy.zeros((2, 3))).shape)\n")
    done = subprocess.run([sys.executable, "-c", script], env={"PYTHONPATH": str(site)},
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == str(site / "quintrel" / "__init__.py")
    assert lines[1] == "Percent (2, 4)"
