"""Shared setup for the vedra test suite.

Reports are compared as plain text. Whether a report carries colour is decided once per process,
at the first report, from the environment and from whether standard error is a terminal; so the
environment is settled here, before any test module imports vedra and before any report exists.
The call-stack section that can follow a report is switched off for the same reason.
"""

import os

os.environ.pop("CLICOLOR_FORCE", None)
os.environ["NO_COLOR"] = "1"
os.environ.pop("VEDRA_LIB_BACKTRACE", None)
os.environ.pop("VEDRA_BACKTRACE", None)

import pytest  # noqa: E402

# The source name that a report gives for each kind of version being parsed.
SOURCE_NAMES = {
    "SemVer": "vedra::package::version::semver::SemVer",
    "DotSeparated": "vedra::package::version::dot_separated::DotSeparated",
    "Other": "vedra::package::version::other::Other",
    "Version": "vedra::package::version::Version",
}


def build_plain_report(source, text, start, end, message):
    """The uncoloured report for a failure on a single line of printable ASCII (no tab).

    `source` is a kind name ("SemVer", ...) or a full source name; `start` and `end` are the
    0-based character positions of the marked span, end exclusive. Every character of such a
    line is one column wide, so column c of the two rows under the line is simply character c.
    """
    assert all(" " <= ch <= "~" for ch in text), "only for printable ASCII without tabs"
    assert 0 <= start <= end <= len(text)
    source = SOURCE_NAMES.get(source, source)
    anchor = (start + end) // 2
    columns = range(end + 2)

    def mark(c):
        if c == anchor:
            return "┬" if end > start else "│"
        return "─" if start <= c < end else " "

    def underline(c):
        return " " if c < anchor else "╰" if c == anchor else "─"

    return (
        "Error: \n"
        f"   ╭─[ {source}:1:{start + 1} ]\n"
        "   │\n"
        f" 1 │ {text.rstrip(' ')}\n"
        f"   │ {''.join(mark(c) for c in columns)}\n"
        f"   │ {''.join(underline(c) for c in columns)} {message}\n"
        "───╯\n"
    )


@pytest.fixture
def plain_report():
    """`build_plain_report` as a fixture."""
    return build_plain_report


@pytest.fixture
def source_names():
    return dict(SOURCE_NAMES)


@pytest.fixture
def vedra_module():
    import vedra

    return vedra


@pytest.fixture
def Version(vedra_module):
    return vedra_module.package.version.Version


@pytest.fixture
def SemVer(vedra_module):
    return vedra_module.package.version.SemVer


@pytest.fixture
def DotSeparated(vedra_module):
    return vedra_module.package.version.DotSeparated


@pytest.fixture
def Other(vedra_module):
    return vedra_module.package.version.Other
