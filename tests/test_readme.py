"""The examples of README.md, the front page and the package's long description, give the results
it shows, run as written, and the install page shows its commands as they stand there. (The site's
pages are checked by test_docs.py; CI runs the commands, see .ci/readme-commands.)"""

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


def readme_command(name):
    """The shell command that README.md holds between its markers <!-- name --> and <!-- /name -->."""
    block = README.read_text(encoding="utf-8").partition(f"<!-- {name} -->\n")[2].partition(f"<!-- /{name} -->")[0]
    return block.removeprefix("```sh\n").removesuffix("```\n")


@pytest.mark.parametrize("name", ["venv-command", "demo-command", "test-command", "wheel-command"])
def test_the_install_page_shows_the_readmes_commands(name):
    command = readme_command(name)
    assert command.count("\n") == 1
    install = README.parent / "docs" / "install.md"
    assert f"```sh\n{command}```\n" in install.read_text(encoding="utf-8")
