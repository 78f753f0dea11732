"""Version: which kind a text becomes, the combined report when no kind accepts it, and the class."""

import pytest

import vedra
from reports import plain_report, refusal
from support import Outer, Text

V = vedra.package.version
Version, SemVer, DotSeparated, Other = V.Version, V.SemVer, V.DotSeparated, V.Other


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


def test_str_subclass_is_parsed_as_text():
    assert repr(Version(Text("1.2.3"))) == "Version::" + semver_debug(1, 2, 3)


# --- refused texts: the one combined failure, through the whole report ----------------------------

REFUSED = [
    ("1.2.3 ", 5, 6,
     "found ' ' expected digit, '-', '+', end of input, alphanumeric or '-', or '.'"),
    (" 1.2.3", 0, 1,
     "found ' ' expected 'v', integer, dot-separated list, end of input, or identifier"),
    (".", 0, 1,
     "found '.' expected 'v', integer, dot-separated list, end of input, or identifier"),
    ("1..2", 2, 3, "found '.' expected integer, or alphanumeric or '-'"),
    ("1.2 ", 3, 4, "found ' ' expected digit, '.', alphanumeric or '-', or end of input"),
    ("v+", 1, 2,
     "found '+' expected alphanumeric or '-', '.', integer, end of input, or identifier"),
    ("a b", 1, 2, "found ' ' expected alphanumeric or '-', '.', end of input, or identifier"),
    ("1.2.3-a_b", 7, 8, "found '_' expected alphanumeric or '-', '.', '+', or end of input"),
    ("a_b.c", 3, 4, "found '.' expected identifier, or end of input"),
    ("a_b c", 3, 4, "found ' ' expected identifier, or end of input"),
    ("1.2.3-rc..1", 9, 10, "found '.' expected alphanumeric or '-'"),
    ("1.2.3-ä", 6, 7,
     "found 'ä' expected dot-separated list, '+', end of input, alphanumeric or '-', or '.'"),
    ("4294967296.0.0+b", 14, 15,
     "found '+' expected alphanumeric or '-', '.', or end of input"),
    ("4294967296.0.0 ", 14, 15,
     "found ' ' expected alphanumeric or '-', '.', or end of input"),
    ("日本 x", 2, 3, "found ' ' expected identifier, or end of input"),
]


@pytest.mark.parametrize(
    "text, start, end, message", REFUSED, ids=[repr(r[0]) for r in REFUSED]
)
def test_refused_texts_raise_the_combined_report(text, start, end, message):
    assert refusal(Version, text) == plain_report("Version", text, start, end, message)


def test_six_item_report_exactly():
    assert refusal(Version, "1.2.3 ") == (
        "Error: \n"
        "   ╭─[ vedra::package::version::Version:1:6 ]\n"
        "   │\n"
        " 1 │ 1.2.3\n"
        "   │      ┬  \n"
        "   │      ╰── found ' ' expected digit, '-', '+', end of input, alphanumeric or '-', "
        "or '.'\n"
        "───╯\n"
    )


def test_encoding_errors_pass_through():
    with pytest.raises(UnicodeEncodeError):
        Version("1.2.\udcff")


# --- class: argument rules ---------------------------------------------------------------------

@pytest.mark.parametrize(
    "args, kwargs, key",
    [
        ((), {"text": "1.2.3"}, "text"),
        (("1.2.3",), {"text": "x"}, "text"),
        (("1", "2"), {"text": "x"}, "text"),
        ((), {"b": 1, "a": 2}, "b"),
        ((SemVer("1.2.3"),), {"version": 1}, "version"),
    ],
    ids=["keyword-only", "with-one-positional", "with-two-positional", "first-key", "object"],
)
def test_keywords_are_refused_before_the_count(args, kwargs, key):
    with pytest.raises(TypeError) as info:
        Version(*args, **kwargs)
    assert str(info.value) == f"Version.__new__() got an unexpected keyword argument '{key}'"


@pytest.mark.parametrize("args", [(), ("1.2.3", "4"), ("1", "2", "3")], ids=repr)
def test_argument_count_other_than_one(args):
    with pytest.raises(ValueError) as info:
        Version(*args)
    assert str(info.value) == "Version() requires arguments"


def test_empty_keyword_mapping_is_ignored():
    assert Version("1.2.3", **{}) == Version("1.2.3")
    with pytest.raises(ValueError) as info:
        Version(**{})
    assert str(info.value) == "Version() requires arguments"


@pytest.mark.parametrize(
    "arg, name",
    [(42, "int"), (["1", "2"], "list"), (None, "NoneType"), (b"1.2.3", "bytes"),
     (1.5, "float"), (Outer.Inner(), "Inner"), (Version, "type")],
    ids=["int", "list", "None", "bytes", "float", "nested", "class"],
)
def test_foreign_argument_types(arg, name):
    with pytest.raises(TypeError) as info:
        Version(arg)
    assert str(info.value) == f"Cannot construct Version from type '{name}'"


# --- class: construction from each class -------------------------------------------------------

@pytest.mark.parametrize(
    "make, text",
    [(SemVer, "1.2.3-rc.1+b"), (DotSeparated, "1.2"), (DotSeparated, ""), (Other, "foo_bar"),
     (Version, "1.2.3"), (Version, "abc"), (Version, "ä")],
    ids=["SemVer", "DotSeparated", "DotSeparated-empty", "Other", "Version-SemVer",
         "Version-DotSeparated", "Version-Other"],
)
def test_from_an_instance_of_each_class(make, text):
    source = make(text)
    v = Version(source)
    assert v == Version(text)
    assert str(v) == text
    kind_debug = repr(source)
    if not kind_debug.startswith("Version::"):
        kind_debug = "Version::" + kind_debug
    assert repr(v) == kind_debug


def test_copies_are_independent_of_their_source():
    s = SemVer("1.2.3")
    d = DotSeparated("1.2")
    o = Other("abc")
    vs, vd, vo = Version(s), Version(d), Version(o)
    s.major, s.rc = 9, ["x"]
    d.parts = ["c"]
    o.value = "changed"
    assert (str(vs), str(vd), str(vo)) == ("1.2.3", "1.2", "abc")


def test_copy_of_a_version_is_equal_and_distinct():
    v = Version("1.2.3-a")
    w = Version(v)
    assert w == v and w is not v
    assert repr(w) == repr(v)


@pytest.mark.parametrize(
    "source, text, debug",
    [
        (DotSeparated(parts=["a b"]), "a b", dot_debug("a b")),
        (DotSeparated(parts=[]), "", dot_debug()),
        (Other(value=""), "", other_debug("")),
        (Other(value="1.2.3"), "1.2.3", other_debug("1.2.3")),
        (SemVer(major=1, minor=2, patch=3, rc=["a.b"]), "1.2.3-a.b",
         semver_debug(1, 2, 3, ["a.b"])),
    ],
    ids=["spaced-part", "no-parts", "empty-other", "other-looking-like-semver", "dotted-rc"],
)
def test_values_the_grammar_would_refuse_are_copied_unchanged(source, text, debug):
    v = Version(source)
    assert str(v) == text
    assert repr(v) == "Version::" + debug


def test_keyword_built_dot_separated_stays_with_the_version():
    d = DotSeparated(parts=["a b"])
    v = Version(d)
    d.parts = ["c"]
    assert str(v) == "a b"


def test_a_version_has_no_properties_to_change():
    v = Version("1.2.3")
    for name in ("major", "parts", "value", "kind"):
        with pytest.raises(AttributeError):
            setattr(v, name, 1)
    assert str(v) == "1.2.3"


# --- taking a kind back out of a Version -------------------------------------------------------

@pytest.mark.parametrize(
    "cls, text",
    [(SemVer, "1.2"), (SemVer, "foo_bar"), (SemVer, "4294967296.0.0"),
     (DotSeparated, "1.2.3"), (DotSeparated, "x_"),
     (Other, "1.2.3"), (Other, "1.2"), (Other, "")],
    ids=["SemVer-from-dot", "SemVer-from-other", "SemVer-from-overlong",
         "Dot-from-semver", "Dot-from-other", "Other-from-semver", "Other-from-dot",
         "Other-from-empty"],
)
def test_other_constructors_refuse_a_version_of_another_kind(cls, text):
    v = Version(text)
    with pytest.raises(TypeError) as info:
        cls(v)
    assert str(info.value) == f"Expected {cls.__name__}; found " + repr(v)


@pytest.mark.parametrize(
    "cls, v, message",
    [
        (SemVer, lambda: Version("1.2"), 'Expected SemVer; found Version::DotSeparated { parts: ["1", "2"] }'),
        (SemVer, lambda: Version("foo_bar"), 'Expected SemVer; found Version::Other { value: "foo_bar" }'),
        (SemVer, lambda: Version(DotSeparated(parts=['a"b'])),
         'Expected SemVer; found Version::DotSeparated { parts: ["a\\"b"] }'),
        (DotSeparated, lambda: Version("1.2.3"),
         "Expected DotSeparated; found Version::SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }"),
        (Other, lambda: Version(""), "Expected Other; found Version::DotSeparated { parts: [] }"),
    ],
    ids=["semver-dot", "semver-other", "semver-escaped", "dot-semver", "other-empty-dot"],
)
def test_wrong_kind_messages_spelled_out(cls, v, message):
    with pytest.raises(TypeError) as info:
        cls(v())
    assert str(info.value) == message


@pytest.mark.parametrize(
    "cls, text", [(SemVer, "1.2.3-rc+b"), (DotSeparated, "1.2"), (Other, "foo_bar")],
    ids=["SemVer", "DotSeparated", "Other"],
)
def test_round_trip_through_a_version(cls, text):
    original = cls(text)
    back = cls(Version(original))
    assert back == original
    assert repr(back) == repr(original)
