"""Version: which kind a text becomes. The combined report when no kind accepts a text is in
test_refused_texts.py, the constructor rules in test_constructors.py."""

import pytest

from support import DotSeparated, Other, SemVer, Version



def semver_debug(major, minor, patch, rc=None, meta=None):
    def opt(items):
        if items is None:
            return "None"
        return "Some([" + ", ".join(f'"{i}"' for i in items) + "])"

    return (
        f"SemVer {{ major: {major}, minor: {minor}, patch: {patch}, "
        f"rc: {opt(rc)}, meta: {opt(meta)} }}"
    )


def dot_debug(*parts):
    return "DotSeparated { parts: [" + ", ".join(f'"{p}"' for p in parts) + "] }"


def other_debug(value):
    return f'Other {{ value: "{value}" }}'


# --- which kind a text becomes -----------------------------------------------------------------

KINDS = [
    ("1.2.3", semver_debug(1, 2, 3)),
    ("v1.2.3", semver_debug(1, 2, 3), "1.2.3"),
    ("01.002.0003", semver_debug(1, 2, 3), "1.2.3"),
    ("1.2.3-rc.1+b", semver_debug(1, 2, 3, ["rc", "1"], ["b"])),
    ("1.2.3-", semver_debug(1, 2, 3, [])),
    ("1.2.3-+", semver_debug(1, 2, 3, [], [])),
    ("1.2.3+a-b", semver_debug(1, 2, 3, None, ["a-b"])),
    ("4294967295.0.0", semver_debug(4294967295, 0, 0)),
    ("0.0.4294967295", semver_debug(0, 0, 4294967295)),
    ("000004294967295.0.0", semver_debug(4294967295, 0, 0), "4294967295.0.0"),
    # A number above 4294967295 is never read as 0: such a text is no SemVer, and every digit stays.
    ("4294967296.0.0", dot_debug("4294967296", "0", "0")),
    ("1.2.99999999999", dot_debug("1", "2", "99999999999")),
    ("1.99999999999999999999.3", dot_debug("1", "99999999999999999999", "3")),
    ("v4294967296.0.0", dot_debug("v4294967296", "0", "0")),
    ("4294967296.0.0-rc", dot_debug("4294967296", "0", "0-rc")),
    ("1.2", dot_debug("1", "2")),
    ("1", dot_debug("1")),
    ("abc", dot_debug("abc")),
    ("a-b", dot_debug("a-b")),
    ("1.2.3.4", dot_debug("1", "2", "3", "4")),
    ("1.2.3a", dot_debug("1", "2", "3a")),
    ("V1.2.3", dot_debug("V1", "2", "3")),
    ("v1.2", dot_debug("v1", "2")),
    ("v", dot_debug("v")),
    ("-", dot_debug("-")),
    ("", "DotSeparated { parts: [] }"),
    ("foo_bar", other_debug("foo_bar")),
    ("_", other_debug("_")),
    ("ä", other_debug("ä")),
    ("日本", other_debug("日本")),
    ("a·b", other_debug("a·b")),
]


@pytest.mark.parametrize("row", KINDS, ids=[repr(r[0]) for r in KINDS])
def test_first_accepting_grammar_decides_the_kind(row):
    text, debug = row[:2]
    shown = row[2] if len(row) > 2 else text
    v = Version(text)
    assert repr(v) == "Version::" + debug
    assert str(v) == shown


def test_overlong_numbers_keep_every_digit():
    v = Version("4294967296.0.0")
    assert DotSeparated(v).parts == ["4294967296", "0", "0"]
    with pytest.raises(TypeError):
        SemVer(v)
    assert DotSeparated(Version("1.2.99999999999")).parts == ["1", "2", "99999999999"]
    assert SemVer(Version("4294967295.0.0")).major == 4294967295


def test_kind_matches_the_class_grammar():
    for text in ["1.2.3", "v0.0.0-x.-.y+b.5"]:
        assert SemVer(Version(text)) == SemVer(text)
    for text in ["1.2", "", "a-b.c"]:
        assert DotSeparated(Version(text)) == DotSeparated(text)
    for text in ["foo_bar", "ä"]:
        assert Other(Version(text)) == Other(text)


def test_a_version_has_no_properties_to_change():
    v = Version("1.2.3")
    for name in ("major", "parts", "value", "kind"):
        with pytest.raises(AttributeError):
            setattr(v, name, 1)
    assert str(v) == "1.2.3"
