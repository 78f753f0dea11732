"""Call-stack capture on parse errors: off by default, switched on by VEDRA_LIB_BACKTRACE or
VEDRA_BACKTRACE, decided once per process. Each case runs in a fresh process whose environment
holds only what it sets."""

import re

import pytest

from reports import WORKED_1_X_3

HEADER = "\n\nStack backtrace:\n"


ONE = "out.append(report(V.SemVer, '1.x.3'))"


def assert_with_backtrace(msg, report=WORKED_1_X_3):
    assert msg.startswith(report + HEADER), msg[: len(report) + 40]
    listing = msg[len(report + HEADER):]
    assert listing.strip() != ""
    assert listing == listing.rstrip()


CAPTURE = [
    ("default", {}, False),
    ("backtrace-1", {"VEDRA_BACKTRACE": "1"}, True),
    ("lib-backtrace-1", {"VEDRA_LIB_BACKTRACE": "1"}, True),
    ("backtrace-full", {"VEDRA_BACKTRACE": "full"}, True),
    ("backtrace-empty", {"VEDRA_BACKTRACE": ""}, True),
    ("backtrace-0", {"VEDRA_BACKTRACE": "0"}, False),
    ("lib-backtrace-0", {"VEDRA_LIB_BACKTRACE": "0"}, False),
    ("lib-0-wins-over-general-1", {"VEDRA_LIB_BACKTRACE": "0", "VEDRA_BACKTRACE": "1"}, False),
    ("lib-1-wins-over-general-0", {"VEDRA_LIB_BACKTRACE": "1", "VEDRA_BACKTRACE": "0"}, True),
    ("lib-empty-wins-over-general-1", {"VEDRA_LIB_BACKTRACE": "", "VEDRA_BACKTRACE": "1"}, True),
    ("both-0", {"VEDRA_LIB_BACKTRACE": "0", "VEDRA_BACKTRACE": "0"}, False),
    ("lib-not-utf8-counts-as-unset", {"VEDRA_LIB_BACKTRACE": b"\xff"}, False),
    ("lib-not-utf8-then-general-1", {"VEDRA_LIB_BACKTRACE": b"\xff", "VEDRA_BACKTRACE": "1"}, True),
    ("lib-not-utf8-then-general-0", {"VEDRA_LIB_BACKTRACE": b"\xff", "VEDRA_BACKTRACE": "0"}, False),
    ("general-not-utf8", {"VEDRA_BACKTRACE": b"\xfe\xff"}, False),
]


@pytest.mark.parametrize(
    "env, captured", [c[1:] for c in CAPTURE], ids=[c[0] for c in CAPTURE]
)
def test_capture_decision(run_child, env, captured):
    [msg] = run_child(ONE, env).out
    if captured:
        assert_with_backtrace(msg)
    else:
        assert msg == WORKED_1_X_3


def test_every_kind_carries_the_section_when_on(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    out.append(report(V.DotSeparated, '1..2'))
    out.append(report(V.Other, '1a'))
    out.append(report(V.Version, '1.2.3 '))
    """
    plain = run_child(body, {}).out
    captured = run_child(body, {"VEDRA_BACKTRACE": "1"}).out
    assert plain[0] == WORKED_1_X_3
    for report, msg in zip(plain, captured):
        assert "Stack backtrace" not in report
        assert_with_backtrace(msg, report)


def test_decision_is_read_at_the_first_parse_failure(run_child):
    body = """
    V.SemVer('1.2.3')
    os.environ['VEDRA_BACKTRACE'] = '1'
    out.append(report(V.SemVer, '1.x.3'))
    """
    [msg] = run_child(body, {}).out
    assert_with_backtrace(msg)


def test_decision_is_kept_once_made_off(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    os.environ['VEDRA_BACKTRACE'] = '1'
    os.environ['VEDRA_LIB_BACKTRACE'] = '1'
    out.append(report(V.SemVer, '1.x.3'))
    """
    assert run_child(body, {}).out == [WORKED_1_X_3, WORKED_1_X_3]


def test_decision_is_kept_once_made_on(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    os.environ['VEDRA_LIB_BACKTRACE'] = '0'
    os.environ['VEDRA_BACKTRACE'] = '0'
    out.append(report(V.SemVer, '1.x.3'))
    """
    first, second = run_child(body, {"VEDRA_LIB_BACKTRACE": "1"}).out
    assert_with_backtrace(first)
    assert_with_backtrace(second)


def test_backtrace_does_not_touch_other_errors(run_child):
    body = """
    try:
        V.SemVer(major=-1, minor=0, patch=0)
    except OverflowError as e:
        out.append(str(e))
    try:
        V.Version(42)
    except TypeError as e:
        out.append(str(e))
    """
    assert run_child(body, {"VEDRA_BACKTRACE": "1"}).out == [
        "out of range integral type conversion attempted",
        "Cannot construct Version from type 'int'",
    ]


def test_coloured_report_is_followed_by_the_section(run_child):
    [msg] = run_child(ONE, {"CLICOLOR_FORCE": "1", "VEDRA_BACKTRACE": "1"}).out
    report, header, listing = msg.partition(HEADER)
    assert header == HEADER
    assert "\x1b[" in report
    assert re.sub("\x1b\\[[0-9;]*m", "", report) == WORKED_1_X_3
    assert listing.strip() != "" and listing == listing.rstrip()
