"""SemVer: the grammar seen through `SemVer(text)`, and the class with its five properties."""

import time

import pytest

import vedra
from reports import plain_report, refusal
from support import Text

version = vedra.package.version
SemVer = version.SemVer
Version = version.Version
DotSeparated = version.DotSeparated
Other = version.Other

MAX = 4294967295
OUT_OF_RANGE = "out of range integral type conversion attempted"

# --- texts the grammar accepts -----------------------------------------------------------------

# text, major, minor, patch, rc, meta
ACCEPTED = [
    ("1.2.3", 1, 2, 3, None, None),
    ("v1.2.3", 1, 2, 3, None, None),
    ("0.0.0", 0, 0, 0, None, None),
    ("v0.0.0", 0, 0, 0, None, None),
    ("01.002.0003", 1, 2, 3, None, None),
    ("000.00.0", 0, 0, 0, None, None),
    ("007.0.0", 7, 0, 0, None, None),
    ("1.2.3-rc.1+build.5", 1, 2, 3, ["rc", "1"], ["build", "5"]),
    ("1.2.3-0.01", 1, 2, 3, ["0", "01"], None),
    ("1.2.3-", 1, 2, 3, [], None),
    ("1.2.3+", 1, 2, 3, None, []),
    ("1.2.3-+", 1, 2, 3, [], []),
    ("1.2.3--", 1, 2, 3, ["-"], None),
    ("1.2.3+-", 1, 2, 3, None, ["-"]),
    ("1.2.3+a-b", 1, 2, 3, None, ["a-b"]),
    ("1.2.3+b-", 1, 2, 3, None, ["b-"]),
    ("1.2.3+build-1.2", 1, 2, 3, None, ["build-1", "2"]),
    ("1.2.3-x.-.y", 1, 2, 3, ["x", "-", "y"], None),
    ("1.2.3-A.Z.09", 1, 2, 3, ["A", "Z", "09"], None),
    ("1.2.3-a-b.c+d.e-f", 1, 2, 3, ["a-b", "c"], ["d", "e-f"]),
    ("4294967295.0.0", MAX, 0, 0, None, None),
    ("0.0.4294967295", 0, 0, MAX, None, None),
    ("4294967295.4294967295.4294967295", MAX, MAX, MAX, None, None),
    ("0004294967295.1.2", MAX, 1, 2, None, None),
    ("v4294967295.0.0-1", MAX, 0, 0, ["1"], None),
]


@pytest.mark.parametrize(
    "text, major, minor, patch, rc, meta", ACCEPTED, ids=[row[0] for row in ACCEPTED]
)
def test_accepted_text(text, major, minor, patch, rc, meta):
    s = SemVer(text)
    assert type(s) is SemVer
    assert (s.major, s.minor, s.patch, s.rc, s.meta) == (major, minor, patch, rc, meta)


# --- texts the grammar refuses ---------------------------------------------------------------

# text, 0-based character of the failure, found part, expected list. The failure spans one
# character, or none at the end of the text.
TOO_LARGE = "integer no larger than 4294967295"
AFTER_PATCH = "digit, '-', '+', or end of input"
REFUSED = [
    ("", 0, "end of input", "'v', or integer"),
    ("1.2", 3, "end of input", "digit, or '.'"),
    ("1", 1, "end of input", "digit, or '.'"),
    ("1.", 2, "end of input", "integer"),
    ("1.2.", 4, "end of input", "integer"),
    ("V1.2.3", 0, "'V'", "'v', or integer"),
    (" 1.2.3", 0, "' '", "'v', or integer"),
    (" ", 0, "' '", "'v', or integer"),
    ("-1.2.3", 0, "'-'", "'v', or integer"),
    ("1.2.3 ", 5, "' '", AFTER_PATCH),
    ("v1.2.3 ", 6, "' '", AFTER_PATCH),
    ("1.2.3.4", 5, "'.'", AFTER_PATCH),
    ("1.2.3a", 5, "'a'", AFTER_PATCH),
    ("1.2.3_", 5, "'_'", AFTER_PATCH),
    ("1.x.3", 2, "'x'", "integer"),
    ("1.2.x", 4, "'x'", "integer"),
    ("1..2.3", 2, "'.'", "integer"),
    ("1 .2.3", 1, "' '", "digit, or '.'"),
    ("1.2 .3", 3, "' '", "digit, or '.'"),
    ("v", 1, "end of input", "integer"),
    ("vv1.2.3", 1, "'v'", "integer"),
    ("v.1.2", 1, "'.'", "integer"),
    ("v 1.2.3", 1, "' '", "integer"),
    ("1.2.3-rc..1", 9, "'.'", "alphanumeric or '-'"),
    ("1.2.3-rc.", 9, "end of input", "alphanumeric or '-'"),
    ("1.2.3-a.b+c.", 12, "end of input", "alphanumeric or '-'"),
    ("1.2.3-.a", 6, "'.'", "dot-separated list, '+', or end of input"),
    ("1.2.3-.", 6, "'.'", "dot-separated list, '+', or end of input"),
    ("1.2.3+.", 6, "'.'", "dot-separated list, or end of input"),
    ("1.2.3-a_b", 7, "'_'", "alphanumeric or '-', '.', '+', or end of input"),
    ("1.2.3-a b", 7, "' '", "alphanumeric or '-', '.', '+', or end of input"),
    ("1.2.3+a+b", 7, "'+'", "alphanumeric or '-', '.', or end of input"),
    ("1.2.3-+a+", 8, "'+'", "alphanumeric or '-', '.', or end of input"),
    ("1.2.3-a+b c", 9, "' '", "alphanumeric or '-', '.', or end of input"),
    # Integers above 4294967295 are refused as a whole, at the start of their digits.
    ("4294967296.0.0", 0, "'4'", f"'v', or {TOO_LARGE}"),
    ("4294967296", 0, "'4'", f"'v', or {TOO_LARGE}"),
    ("04294967296.0.0", 0, "'0'", f"'v', or {TOO_LARGE}"),
    ("99999999999999999999.0.0", 0, "'9'", f"'v', or {TOO_LARGE}"),
    ("4294967296x.0.0", 0, "'4'", f"'v', or {TOO_LARGE}"),
    ("v4294967296.0.0", 1, "'4'", TOO_LARGE),
    ("1.4294967296.0", 2, "'4'", TOO_LARGE),
    ("1.2.99999999999", 4, "'9'", TOO_LARGE),
    ("1.2.99999999999999999999", 4, "'9'", TOO_LARGE),
    ("1.2.4294967296-rc", 4, "'4'", TOO_LARGE),
    ("1.2.18446744073709551616", 4, "'1'", TOO_LARGE),
]


@pytest.mark.parametrize(
    "text, at, found, expected", REFUSED, ids=[repr(row[0]) for row in REFUSED]
)
def test_refused_text(text, at, found, expected):
    end = at if found == "end of input" else at + 1
    message = f"found {found} expected {expected}"
    assert refusal(SemVer, text) == plain_report("SemVer", text, at, end, message)


def test_refused_text_examples_stated_in_full():
    assert refusal(SemVer, "4294967296.0.0") == (
        "Error: \n"
        "   ╭─[ vedra::package::version::semver::SemVer:1:1 ]\n"
        "   │\n"
        " 1 │ 4294967296.0.0\n"
        "   │ ┬  \n"
        "   │ ╰── found '4' expected 'v', or integer no larger than 4294967295\n"
        "───╯\n"
    )
    assert refusal(SemVer, "1.2.99999999999") == (
        "Error: \n"
        "   ╭─[ vedra::package::version::semver::SemVer:1:5 ]\n"
        "   │\n"
        " 1 │ 1.2.99999999999\n"
        "   │     ┬  \n"
        "   │     ╰── found '9' expected integer no larger than 4294967295\n"
        "───╯\n"
    )


# --- keyword form ----------------------------------------------------------------------------


def test_keyword_form_defaults():
    s = SemVer(major=1, minor=2, patch=3)
    assert (s.major, s.minor, s.patch, s.rc, s.meta) == (1, 2, 3, None, None)
    t = SemVer(major=1, minor=2, patch=3, rc=None, meta=None)
    assert (t.rc, t.meta) == (None, None)
    assert repr(s) == repr(t)


def test_keyword_form_keeps_empty_lists():
    s = SemVer(major=1, minor=2, patch=3, rc=[], meta=[])
    assert s.rc == [] and s.meta == []
    assert str(s) == "1.2.3-+"


def test_keyword_order_is_free():
    s = SemVer(meta=["m"], patch=3, rc=["r"], minor=2, major=1)
    assert (s.major, s.minor, s.patch, s.rc, s.meta) == (1, 2, 3, ["r"], ["m"])


def test_keyword_form_bounds():
    s = SemVer(major=0, minor=0, patch=MAX)
    assert s.patch == MAX
    with pytest.raises(OverflowError, match=f"^{OUT_OF_RANGE}$"):
        SemVer(major=0, minor=0, patch=MAX + 1)


def test_keyword_values_are_not_held_against_the_grammar():
    s = SemVer(major=1, minor=2, patch=3, rc=["a b", "", "x.y"], meta=["é", "\n"])
    assert s.rc == ["a b", "", "x.y"]
    assert s.meta == ["é", "\n"]
    assert str(s) == "1.2.3-a b..x.y+é.\n"


def test_rc_accepts_any_sequence_and_stores_lists():
    s = SemVer(major=1, minor=2, patch=3, rc=("alpha", "1"), meta=range(0))
    assert s.rc == ["alpha", "1"] and type(s.rc) is list
    assert s.meta == []


# --- properties --------------------------------------------------------------------------------


@pytest.fixture
def s():
    return SemVer("1.2.3-rc.1+build.5")


@pytest.mark.parametrize(
    "name, value, stored",
    [
        ("major", 7, 7),
        ("minor", 0, 0),
        ("patch", MAX, MAX),
        ("major", True, 1),
        ("rc", ["alpha"], ["alpha"]),
        ("rc", ("alpha", "1"), ["alpha", "1"]),
        ("rc", [], []),
        ("rc", None, None),
        ("meta", ["x-y", "z"], ["x-y", "z"]),
        ("meta", None, None),
        ("meta", [], []),
    ],
)
def test_setter_replaces_only_its_field(s, name, value, stored):
    before = {f: getattr(s, f) for f in ("major", "minor", "patch", "rc", "meta")}
    setattr(s, name, value)
    assert getattr(s, name) == stored
    for field, old in before.items():
        if field != name:
            assert getattr(s, field) == old


def test_setters_change_text_form(s):
    s.major = 10
    s.rc = None
    s.meta = ["b", "7"]
    assert str(s) == "10.2.3+b.7"
    s.rc = []
    s.meta = None
    assert str(s) == "10.2.3-"


def test_getters_return_fresh_lists(s):
    rc = s.rc
    assert rc == ["rc", "1"]
    assert s.rc is not rc
    rc.append("x")
    rc[0] = "changed"
    assert s.rc == ["rc", "1"]
    meta = s.meta
    meta.clear()
    assert s.meta == ["build", "5"]


def test_setter_copies_the_given_list(s):
    parts = ["a", "b"]
    s.rc = parts
    parts.append("c")
    assert s.rc == ["a", "b"]


def test_getters_return_plain_types():
    s = SemVer(major=1, minor=2, patch=3, rc=[Text("a")])
    assert type(s.major) is int
    assert type(s.rc[0]) is str


def test_copy_from_semver_is_independent():
    a = SemVer("1.2.3-a+b")
    b = SemVer(a)
    assert b == a and b is not a
    assert str(b) == "1.2.3-a+b"
    b.major = 9
    b.rc = ["z"]
    assert a.major == 1 and a.rc == ["a"]
    a.meta = None
    assert b.meta == ["b"]


def test_copy_from_version_holding_semver():
    a = SemVer("1.2.3-a+b")
    v = Version(a)
    b = SemVer(v)
    assert type(b) is SemVer
    assert b == a
    assert str(b) == "1.2.3-a+b"
    a.major = 5
    assert str(v) == "1.2.3-a+b"
    assert SemVer(v).major == 1


def test_copy_from_parsed_version():
    assert SemVer(Version("1.2.3")) == SemVer("1.2.3")


def test_value_changed_by_setters_survives_copies():
    a = SemVer(major=1, minor=2, patch=3)
    a.rc = ["not valid"]
    assert str(SemVer(Version(a))) == "1.2.3-not valid"


@pytest.mark.parametrize(
    "make",
    [
        lambda: Version(DotSeparated(parts=["1", "2"])),
        lambda: Version(Other(value="x")),
    ],
    ids=["DotSeparated", "Other"],
)
def test_version_of_another_kind_is_refused(make):
    v = make()
    with pytest.raises(TypeError) as caught:
        SemVer(v)
    assert str(caught.value) == "Expected SemVer; found " + repr(v)
    assert str(caught.value).startswith("Expected SemVer; found Version::")


# --- long inputs ---------------------------------------------------------------------------------


def test_long_inputs_are_handled_in_linear_time():
    n = 200_000
    start = time.perf_counter()
    s = SemVer("1.2.3-" + ".".join(["a"] * n) + "+" + "b" * n)
    assert len(s.rc) == n and s.meta == ["b" * n]
    assert len(str(s)) == 6 + 2 * n - 1 + 1 + n
    with pytest.raises(RuntimeError) as caught:
        SemVer("1.2.3-" + "a." * n + ".")
    assert f":1:{6 + 2 * n + 1} ]" in str(caught.value)
    with pytest.raises(RuntimeError) as caught:
        SemVer("9" * n)
    assert "found '9' expected 'v', or integer no larger than 4294967295" in str(caught.value)
    assert time.perf_counter() - start < 10
