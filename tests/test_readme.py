"""The examples of README.md give the results it shows: its doctest examples, run as written, and
the rows of its ordering table."""

import doctest
import re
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
