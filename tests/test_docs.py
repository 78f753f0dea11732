"""The documentation site's pages (docs/*.md) give the results they show: every Python example on
every page is a doctest and passes, the rows of the ordering and kind tables hold, and the counts
the pages state are true. The site itself is built and opened in a browser by `make docs`."""

import doctest
import importlib.util
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import vedra
from support import load_tool

CHECKOUT = Path(__file__).resolve().parent.parent
DOCS = CHECKOUT / "docs"
PAGES = sorted(DOCS.glob("*.md"))

pytestmark = pytest.mark.skipif(not PAGES, reason="the documentation is not beside the tests")


def page(name):
    return (DOCS / f"{name}.md").read_text(encoding="utf-8")


@pytest.mark.parametrize("path", PAGES, ids=lambda path: path.name)
def test_a_pages_examples(path):
    results = doctest.testfile(str(path), module_relative=False, verbose=False,
                               optionflags=doctest.ELLIPSIS | doctest.REPORT_NDIFF)
    assert results.failed == 0


PYTHON_BLOCK = re.compile(r"^```(?:python|py|pycon)\n(.*?)^```", re.MULTILINE | re.DOTALL)


@pytest.mark.parametrize("path", [*PAGES, CHECKOUT / "README.md"], ids=lambda path: path.name)
def test_every_python_example_is_a_doctest(path):
    """A Python block without a prompt would be shown but never run. (The at-scale example is a
    file included whole, run by docs/tests/test_at_scale.py.)"""
    blocks = PYTHON_BLOCK.findall(path.read_text(encoding="utf-8"))
    assert [block for block in blocks if not block.lstrip().startswith(">>>")] == []


def ordering_rows():
    """(expression, result) of each ordering-table row: | rule | `expression` | `result` |."""
    return re.findall(r"^\|[^|]+\| `([^`]+)` \| `(True|False)` \|$", page("ordering"), re.MULTILINE)


@pytest.mark.parametrize("expression, result", ordering_rows())
def test_the_ordering_table(expression, result):
    names = vars(vedra.package.version)
    assert repr(eval(expression, dict(names))) == result


def kind_rows():
    """(text, kind) for each text of the table of which kind `Version` picks."""
    section = page("grammars").partition("**Version** tries")[2].partition("\n\n")[2].partition("\n\n")[0]
    rows = []
    for line in section.splitlines()[2:]:
        cells = line.split("|")
        kind = cells[2].strip().split()[0]
        rows += [(text, kind) for text in re.findall(r"`([^`]*)`", cells[1])]
    return rows


def test_the_kind_table_is_read_whole():
    assert len(kind_rows()) >= 20


@pytest.mark.parametrize("text, kind", kind_rows())
def test_the_kind_table(text, kind):
    Version = vedra.package.version.Version
    if kind == "refused":
        with pytest.raises(RuntimeError):
            Version(text)
    else:
        assert repr(Version(text)).startswith(f"Version::{kind} ")


def test_the_report_line_counts():
    """A report is seven lines of text, eight when the found character is a line feed; a found
    carriage return stays on its line."""
    SemVer = vedra.package.version.SemVer
    counts = {}
    for text in ("1.x.3", "1.2.3\n", "1.2.3\r", "1.2.3\r\n"):
        with pytest.raises(RuntimeError) as caught:
            SemVer(text)
        counts[text] = str(caught.value).count("\n")
    assert counts == {"1.x.3": 7, "1.2.3\n": 8, "1.2.3\r": 7, "1.2.3\r\n": 7}
    text = page("report")
    assert "seven-line report (eight when the found" in text
    assert '`SemVer("1.2.3\\n")` gives an eight-line report' in text


def test_the_skipped_tests_without_the_shared_data(tmp_path, monkeypatch):
    """The install page's numbers of skipped tests without the shared folder and with it differ by
    the tests that read it: every test module that does, run with an empty folder in its place,
    skips that many, each as a row of the page's table says. (tools/check_skips.py holds the page to
    a whole run of the suite with the shared folder.)"""
    check_skips = load_tool("check_skips", monkeypatch)
    install = page("install")
    stated = check_skips.STATED.search(install)
    assert stated
    tests = Path(__file__).resolve().parent
    readers = sorted(str(path) for path in tests.glob("test_*.py")
                     if path.name != "test_docs.py" and "SHARED_DIR" in path.read_text(encoding="utf-8"))
    # The module under test first on the path, wherever it was built.
    path = os.pathsep.join([str(Path(vedra.__file__).resolve().parent), os.environ.get("PYTHONPATH", "")])
    result = subprocess.run(
        [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-rs", *readers],
        env={**os.environ, "VEDRA_SHARED_DIR": str(tmp_path), "PYTHONPATH": path},
        capture_output=True, text=True, timeout=600,
    )
    assert result.returncode == 0, result.stdout + result.stderr
    skipped, _ = check_skips.summary(result.stdout)
    assert skipped == int(stated[1]) - int(stated[2]), result.stdout
    assert check_skips.problems(result.stdout, install, shared=False, interpreter=(0, 0)) == []


def summary_of(skips, total=None):
    """A run's output as pytest ends it: its skips ((number, module, reason), ...), then its outcomes."""
    lines = [f"SKIPPED [{count}] tests/{module}:12: {reason}" for count, module, reason in skips]
    total = sum(count for count, _, _ in skips) if total is None else total
    return "\n".join(["short test summary info", *lines, f"2000 passed, {total} skipped in 30.00s", ""])


EXTENSION_NOT_LAYER = "the module under test is the extension, not the layer"
README_RUN = [  # what README's test command skips on Debian 12's CPython 3.11 with the shared folder
    (8, "test_cffi_layer.py", EXTENSION_NOT_LAYER),
    (1, "test_bindings_agree.py", "the layer for cffi is not built in /x/build/cffi (make cffi builds it)"),
    (4, "test_unicode_interpreter.py", "the interpreter's Unicode data is 14.0.0, not 17.0.0"),
    (1, "test_threads.py", "only a free-threaded build runs without the lock"),
    (1, "test_docs.py", "could not import 'sphinx': No module named 'sphinx'"),
]


@pytest.mark.parametrize("log, shared, interpreter, wrong", [
    (summary_of(README_RUN), True, (3, 11), []),
    (summary_of(README_RUN), True, (3, 15), []),
    (summary_of([*README_RUN, (4, "test_corpus.py", "version corpus not available"),
                 (1, "test_ordinary_reports.py", "version corpus not available"),
                 (1, "test_unicode_tables.py", "Unicode data not present at /x/ucd/17.0.0")]), False, (3, 11), []),
    (summary_of(README_RUN[1:]), True, (3, 11), ["7 skipped with the shared folder, the page says 15"]),
    (summary_of(README_RUN[1:]), True, (3, 12), []),
    (summary_of([(7, *README_RUN[0][1:]), *README_RUN[1:], (1, "test_x.py", EXTENSION_NOT_LAYER)]),
     True, (3, 11), [f"7 skipped in test_cffi_layer.py ({EXTENSION_NOT_LAYER}), the page says 8",
                     f"1 skipped in test_x.py for a reason that the page does not give: {EXTENSION_NOT_LAYER}"]),
    (summary_of([(2, "test_exit.py", "CPython 3.12 starts no thread from an exit callback (RuntimeError)")]),
     True, (3, 12), []),
    (summary_of(README_RUN, total=9), True, (3, 12), ["the run lists 15 skips but counts 9: run it with -ra"]),
], ids=["as-stated", "other-interpreter", "without-shared-folder", "total-differs", "total-not-stated-there",
        "wrong-count-and-unknown-reason", "second-table", "summary-without-ra"])
def test_the_skip_check_holds_the_page_to_a_run(monkeypatch, log, shared, interpreter, wrong):
    check_skips = load_tool("check_skips", monkeypatch)
    assert check_skips.problems(log, page("install"), shared, interpreter) == wrong


def test_the_reference_documents_what_the_module_has():
    """The site's API reference, made from the stubs, names every class, property and function of
    the module as it runs, and nothing else."""
    pytest.importorskip("sphinx")
    located = importlib.util.spec_from_file_location("vedra_docs", DOCS / "_ext" / "vedra_docs.py")
    extension = importlib.util.module_from_spec(located)
    located.loader.exec_module(extension)
    stubs = CHECKOUT / "stubs" / "vedra"
    text = "\n".join(extension.reference("vedra", stubs / "__init__.pyi")
                     + extension.reference("vedra.package.version", stubs / "package" / "version.pyi"))
    documented = set(re.findall(r"^\s*\.\. py:(?:class|function|property):: (\w+)", text, re.MULTILINE))
    version = vedra.package.version
    present = {name for name in dir(vedra) if callable(getattr(vedra, name)) and not name.startswith("_")}
    for name in version.__all__:
        present.add(name)
        present.update(key for key in vars(getattr(version, name)) if not key.startswith("_"))
    assert documented == present
