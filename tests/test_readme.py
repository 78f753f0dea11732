"""The examples of README.md, the front page and the package's long description, give the results
it shows, run as written. (The site's pages are checked by test_docs.py.)"""

import doctest
from pathlib import Path

import pytest

README = Path(__file__).resolve().parent.parent / "README.md"

pytestmark = pytest.mark.skipif(not README.is_file(), reason="README.md is not beside the tests")


def test_readme_examples():
    results = doctest.testfile(str(README), module_relative=False, verbose=False,
                               optionflags=doctest.ELLIPSIS | doctest.REPORT_NDIFF)
    assert results.attempted > 0
    assert results.failed == 0
