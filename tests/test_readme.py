"""The examples of README.md give the results it shows: its doctest examples, run as written, the
rows of its ordering table, and a few counts it states."""

import doctest
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import vedra

README = Path(__file__).resolve().parent.parent / "README.md"

pytestmark = pytest.mark.skipif(not README.is_file(), reason="README.md is not beside the tests")


def test_readme_examples():
    results = doctest.testfile(str(README), module_relative=False, verbose=False,
                               optionflags=doctest.ELLIPSIS | doctest.REPORT_NDIFF)
    assert results.attempted > 0
    assert results.failed == 0


def ordering_rows():
    """(expression, result) of each ordering-table row: | rule | `expression` | `result` |."""
    text = README.read_text(encoding="utf-8") if README.is_file() else ""
    section = text.partition("## How values order")[2].partition("\n## ")[0]
    return re.findall(r"^\|[^|]+\| `([^`]+)` \| `(True|False)` \|$", section, re.MULTILINE)


@pytest.mark.parametrize("expression, result", ordering_rows())
def test_readme_ordering_table(expression, result):
    names = vars(vedra.package.version)
    assert repr(eval(expression, dict(names))) == result


def kind_rows():
    """(text, kind) for each text of the table of which kind `Version` picks."""
    text = README.read_text(encoding="utf-8") if README.is_file() else ""
    section = text.partition("**Version** tries")[2].partition("\n\n")[2].partition("\n\n")[0]
    rows = []
    for line in section.splitlines()[2:]:
        cells = line.split("|")
        kind = cells[2].strip().split()[0]
        rows += [(text, kind) for text in re.findall(r"`([^`]*)`", cells[1])]
    return rows


@pytest.mark.parametrize("text, kind", kind_rows())
def test_readme_kind_table(text, kind):
    Version = vedra.package.version.Version
    if kind == "refused":
        with pytest.raises(RuntimeError):
            Version(text)
    else:
        assert repr(Version(text)).startswith(f"Version::{kind} ")


def test_readme_report_line_counts():
    """A report is seven lines of text, eight when the found character is a line feed; a found
    carriage return stays on its line."""
    SemVer = vedra.package.version.SemVer
    counts = {}
    for text in ("1.x.3", "1.2.3\n", "1.2.3\r", "1.2.3\r\n"):
        with pytest.raises(RuntimeError) as caught:
            SemVer(text)
        counts[text] = str(caught.value).count("\n")
    assert counts == {"1.x.3": 7, "1.2.3\n": 8, "1.2.3\r": 7, "1.2.3\r\n": 7}
    text = README.read_text(encoding="utf-8")
    assert "seven-line report (eight when the found" in text
    assert '`SemVer("1.2.3\\n")` gives an eight-line report' in text


def test_readme_skips_without_the_shared_data(tmp_path):
    """The number of tests that the README says are skipped without the shared data: every test
    module that reads it, run with an empty folder in its place."""
    stated = re.search(r"Without that folder (\d+) tests are skipped", README.read_text(encoding="utf-8"))
    assert stated
    tests = Path(__file__).resolve().parent
    readers = sorted(str(path) for path in tests.glob("test_*.py")
                     if path.name != "test_readme.py" and "SHARED_DIR" in path.read_text(encoding="utf-8"))
    # The module under test first on the path, wherever it was built.
    path = os.pathsep.join([str(Path(vedra.__file__).resolve().parent), os.environ.get("PYTHONPATH", "")])
    result = subprocess.run(
        [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-rs", *readers],
        env={**os.environ, "VEDRA_SHARED_DIR": str(tmp_path), "PYTHONPATH": path},
        capture_output=True, text=True, timeout=600,
    )
    assert result.returncode == 0, result.stdout + result.stderr
    skipped = re.search(r"(\d+) skipped", result.stdout)
    assert skipped and skipped[1] == stated[1], result.stdout
