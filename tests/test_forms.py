"""Text form (str) and debug form (repr) of the four version classes."""

import pytest

from support import DotSeparated, Other, SemVer, Version, semver



# make, text form, debug form
FORMS = [
    (
        lambda: semver(1, 2, 3),
        "1.2.3",
        "SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }",
    ),
    (
        lambda: semver(1, 0, 0, ["alpha", "1"], ["build"]),
        "1.0.0-alpha.1+build",
        'SemVer { major: 1, minor: 0, patch: 0, rc: Some(["alpha", "1"]), meta: Some(["build"]) }',
    ),
    (
        lambda: semver(2, 0, 0, []),
        "2.0.0-",
        "SemVer { major: 2, minor: 0, patch: 0, rc: Some([]), meta: None }",
    ),
    (
        lambda: semver(1, 2, 3, None, ["build"]),
        "1.2.3+build",
        'SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: Some(["build"]) }',
    ),
    (
        lambda: semver(1, 2, 3, [], []),
        "1.2.3-+",
        "SemVer { major: 1, minor: 2, patch: 3, rc: Some([]), meta: Some([]) }",
    ),
    (
        lambda: semver(1, 0, 0, ["x", "7"], ["b"]),
        "1.0.0-x.7+b",
        'SemVer { major: 1, minor: 0, patch: 0, rc: Some(["x", "7"]), meta: Some(["b"]) }',
    ),
    (
        lambda: semver(4294967295, 0, 4294967295),
        "4294967295.0.4294967295",
        "SemVer { major: 4294967295, minor: 0, patch: 4294967295, rc: None, meta: None }",
    ),
    (
        lambda: semver(0, 0, 0),
        "0.0.0",
        "SemVer { major: 0, minor: 0, patch: 0, rc: None, meta: None }",
    ),
    (
        lambda: semver(1, 2, 3, ["a.b"]),
        "1.2.3-a.b",
        'SemVer { major: 1, minor: 2, patch: 3, rc: Some(["a.b"]), meta: None }',
    ),
    (
        lambda: semver(1, 2, 3, ["a", "b"]),
        "1.2.3-a.b",
        'SemVer { major: 1, minor: 2, patch: 3, rc: Some(["a", "b"]), meta: None }',
    ),
    (
        lambda: semver(1, 2, 3, [""], [""]),
        "1.2.3-+",
        'SemVer { major: 1, minor: 2, patch: 3, rc: Some([""]), meta: Some([""]) }',
    ),
    (
        lambda: SemVer("v01.02.03-rc.01+007"),
        "1.2.3-rc.01+007",
        'SemVer { major: 1, minor: 2, patch: 3, rc: Some(["rc", "01"]), meta: Some(["007"]) }',
    ),
    (
        lambda: DotSeparated(parts=["1", "2", "3"]),
        "1.2.3",
        'DotSeparated { parts: ["1", "2", "3"] }',
    ),
    (lambda: DotSeparated(parts=[]), "", "DotSeparated { parts: [] }"),
    (lambda: DotSeparated(parts=[""]), "", 'DotSeparated { parts: [""] }'),
    (lambda: DotSeparated(parts=["", ""]), ".", 'DotSeparated { parts: ["", ""] }'),
    (lambda: DotSeparated(parts=["a"]), "a", 'DotSeparated { parts: ["a"] }'),
    (
        lambda: DotSeparated(parts=["a b", "c.d"]),
        "a b.c.d",
        'DotSeparated { parts: ["a b", "c.d"] }',
    ),
    (lambda: DotSeparated("1.2.3"), "1.2.3", 'DotSeparated { parts: ["1", "2", "3"] }'),
    (lambda: DotSeparated(""), "", "DotSeparated { parts: [] }"),
    (
        lambda: DotSeparated(parts=['a"b', "c\\d", "e\nf", "x.y"]),
        'a"b.c\\d.e\nf.x.y',
        'DotSeparated { parts: ["a\\"b", "c\\\\d", "e\\nf", "x.y"] }',
    ),
    (lambda: Other(value="abc"), "abc", 'Other { value: "abc" }'),
    (lambda: Other("abc"), "abc", 'Other { value: "abc" }'),
    (lambda: Other(value='q"b\\s\tt\n'), 'q"b\\s\tt\n', 'Other { value: "q\\"b\\\\s\\tt\\n" }'),
    (lambda: Other("日本"), "日本", 'Other { value: "日本" }'),
    (lambda: Other(value=""), "", 'Other { value: "" }'),
    (lambda: Other(value="1.0 beta"), "1.0 beta", 'Other { value: "1.0 beta" }'),
    (
        lambda: Version(semver(1, 2, 3)),
        "1.2.3",
        "Version::SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }",
    ),
    (
        lambda: Version(semver(1, 0, 0, ["alpha"], [])),
        "1.0.0-alpha+",
        'Version::SemVer { major: 1, minor: 0, patch: 0, rc: Some(["alpha"]), meta: Some([]) }',
    ),
    (
        lambda: Version(DotSeparated(parts=["1", "2", "3"])),
        "1.2.3",
        'Version::DotSeparated { parts: ["1", "2", "3"] }',
    ),
    (lambda: Version(DotSeparated(parts=[])), "", "Version::DotSeparated { parts: [] }"),
    (lambda: Version(Other(value="abc")), "abc", 'Version::Other { value: "abc" }'),
    (lambda: Version(Other(value='q"')), 'q"', 'Version::Other { value: "q\\"" }'),
    (
        lambda: Version(Version(Other(value="abc"))),
        "abc",
        'Version::Other { value: "abc" }',
    ),
    (
        lambda: Version("1.2.3"),
        "1.2.3",
        "Version::SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }",
    ),
]

FORM_IDS = [
    "semver",
    "semver-rc-meta",
    "semver-empty-rc",
    "semver-meta-only",
    "semver-both-empty",
    "semver-rc-before-meta",
    "semver-largest",
    "semver-zero",
    "semver-dot-inside-part",
    "semver-two-parts",
    "semver-empty-parts",
    "semver-parsed",
    "dot-separated",
    "dot-separated-no-parts",
    "dot-separated-one-empty-part",
    "dot-separated-two-empty-parts",
    "dot-separated-one-part",
    "dot-separated-unchecked",
    "dot-separated-parsed",
    "dot-separated-parsed-empty",
    "dot-separated-escaped",
    "other",
    "other-parsed",
    "other-escaped",
    "other-cjk",
    "other-empty",
    "other-unchecked",
    "version-semver",
    "version-semver-rc-meta",
    "version-dot-separated",
    "version-dot-separated-empty",
    "version-other",
    "version-other-escaped",
    "version-of-version",
    "version-parsed",
]


@pytest.mark.parametrize("make, text, debug", FORMS, ids=FORM_IDS)
def test_forms(make, text, debug):
    value = make()
    assert str(value) == text
    assert repr(value) == debug
    assert type(str(value)) is str and type(repr(value)) is str


@pytest.mark.parametrize(
    "make",
    [
        lambda: semver(1, 2, 3, ["rc", "1"], ["b"]),
        lambda: semver(0, 0, 0, []),
        lambda: DotSeparated(parts=["x", "y"]),
        lambda: Other(value='a"b'),
    ],
    ids=["semver", "semver-empty-rc", "dot-separated", "other"],
)
def test_version_forms_follow_the_held_value(make):
    held = make()
    v = Version(held)
    assert str(v) == str(held)
    assert repr(v) == "Version::" + repr(held)


# --- escapes of the debug form ---------------------------------------------------------------

# character, how the debug form writes it inside a quoted text
ESCAPES = [
    ("\\", "\\\\"),
    ('"', '\\"'),
    ("\t", "\\t"),
    ("\r", "\\r"),
    ("\n", "\\n"),
    ("\0", "\\0"),
    ("\x01", "\\u{1}"),
    ("\x08", "\\u{8}"),
    ("\x0b", "\\u{b}"),
    ("\x0c", "\\u{c}"),
    ("\x1b", "\\u{1b}"),
    ("\x1f", "\\u{1f}"),
    ("\x7f", "\\u{7f}"),
    ("\u0301", "\\u{301}"),
    ("\u0085", "\\u{85}"),
    ("\u00a0", "\\u{a0}"),
    ("\u00ad", "\\u{ad}"),
    ("\u200b", "\\u{200b}"),
    ("\u2028", "\\u{2028}"),
    ("\u2029", "\\u{2029}"),
    ("\u3000", "\\u{3000}"),
    ("\ue000", "\\u{e000}"),
    ("\ufeff", "\\u{feff}"),
    ("\U000f0000", "\\u{f0000}"),
    # Written unchanged.
    ("'", "'"),
    (" ", " "),
    ("~", "~"),
    ("a", "a"),
    ("é", "é"),
    ("ä", "ä"),
    ("Ж", "Ж"),
    ("日本", "日本"),
    ("ع", "ع"),
    ("€", "€"),
    ("😀", "😀"),
    ("𐍈", "𐍈"),
]


@pytest.mark.parametrize(
    "char, escaped", ESCAPES, ids=[f"U+{ord(c[0]):04X}" for c, _ in ESCAPES]
)
def test_debug_form_escapes(char, escaped):
    text = f"<{char}>"
    other = Other(value=text)
    assert repr(other) == f'Other {{ value: "<{escaped}>" }}'
    assert str(other) == text
    dotted = DotSeparated(parts=[text, "x"])
    assert repr(dotted) == f'DotSeparated {{ parts: ["<{escaped}>", "x"] }}'
    assert str(dotted) == text + ".x"


def test_combining_mark_after_a_letter_is_escaped():
    assert repr(Other(value="e\u0301")) == 'Other { value: "e\\u{301}" }'


def test_escapes_in_semver_lists_and_inside_version():
    s = semver(1, 2, 3, ['a"b', "\\"], ["\t\n", "\x1b[0m"])
    debug = (
        "SemVer { major: 1, minor: 2, patch: 3, "
        'rc: Some(["a\\"b", "\\\\"]), meta: Some(["\\t\\n", "\\u{1b}[0m"]) }'
    )
    assert repr(s) == debug
    assert str(s) == '1.2.3-a"b.\\+\t\n.\x1b[0m'
    assert repr(Version(s)) == "Version::" + debug


def test_many_escapes_in_one_text():
    value = 'x\\"\t\r\n\0\x7f\'y'
    assert repr(Other(value=value)) == "Other { value: \"x\\\\\\\"\\t\\r\\n\\0\\u{7f}'y\" }"
    assert str(Other(value=value)) == value


def test_forms_of_a_long_value():
    parts = [str(i) for i in range(10000)]
    d = DotSeparated(parts=parts)
    assert str(d) == ".".join(parts)
    assert repr(d) == "DotSeparated { parts: [" + ", ".join(f'"{p}"' for p in parts) + "] }"
