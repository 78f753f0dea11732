"""SemVer: the texts its grammar accepts, its keyword form, and its five properties. What the
grammar refuses is in test_refused_texts.py, the rules shared with the other classes in
test_constructors.py and test_conversions.py."""

import pytest

from support import SemVer, Text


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


def test_setters_change_text_form(s):
    s.major = 10
    s.rc = None
    s.meta = ["b", "7"]
    assert str(s) == "10.2.3+b.7"
    s.rc = []
    s.meta = None
    assert str(s) == "10.2.3-"


def test_getters_return_plain_types():
    s = SemVer(major=1, minor=2, patch=3, rc=[Text("a")])
    assert type(s.major) is int
    assert type(s.rc[0]) is str


# --- long inputs ---------------------------------------------------------------------------------


def test_long_inputs():
    n = 200_000
    s = SemVer("1.2.3-" + ".".join(["a"] * n) + "+" + "b" * n)
    assert len(s.rc) == n and s.meta == ["b" * n]
    assert len(str(s)) == 6 + 2 * n - 1 + 1 + n
    with pytest.raises(RuntimeError) as caught:
        SemVer("1.2.3-" + "a." * n + ".")
    assert f":1:{6 + 2 * n + 1} ]" in str(caught.value)
    with pytest.raises(RuntimeError) as caught:
        SemVer("9" * n)
    assert "found '9' expected 'v', or integer no larger than 4294967295" in str(caught.value)
