"""Properties that hold for every text and every value, checked on generated cases.

The grammars are compared with small reference models written as regular expressions; ordering
is compared with sort keys built from the fields, texts compared as UTF-8 bytes.
"""

import re

from hypothesis import given, settings
from hypothesis import strategies as st

from support import DotSeparated, Other, SemVer, Version, check_order, three_way

LIMIT = 4294967295
PART = r"[0-9A-Za-z-]+"
LIST = rf"(?:{PART}(?:\.{PART})*)?"
SEMVER_MODEL = re.compile(rf"v?([0-9]+)\.([0-9]+)\.([0-9]+)(?:-({LIST}))?(?:\+({LIST}))?", re.ASCII)
DOTTED_MODEL = re.compile(LIST, re.ASCII)

# Characters that matter to the grammars, a few that do not, and some of every UTF-8 length.
ALPHABET = st.sampled_from(list("0123456789abvV.-+_ \t\n\r") + ["ä", "·", "日", "\u0301", "😀", "\x00", "\u00a0"])
texts = st.text(ALPHABET, max_size=24) | st.text(max_size=12).filter(
    lambda t: not any(0xD800 <= ord(c) <= 0xDFFF for c in t)
)
numbers = st.integers(0, LIMIT)
number_texts = st.integers(0, 10**11).map(str) | st.from_regex(r"0{1,3}[0-9]{1,3}", fullmatch=True)
parts = st.from_regex(rf"{PART}", fullmatch=True).filter(lambda p: p.isascii() and "\n" not in p)
part_lists = st.lists(parts, max_size=4)
free_texts = st.text(max_size=6)


def semver_model(text):
    match = SEMVER_MODEL.fullmatch(text)
    if not match or any(int(match.group(i)) > LIMIT for i in (1, 2, 3)):
        return None
    lists = [None if g is None else (g.split(".") if g else []) for g in match.group(4, 5)]
    return [int(match.group(i)) for i in (1, 2, 3)] + lists


def fields(s):
    return [s.major, s.minor, s.patch, s.rc, s.meta]


def refuses(cls, text):
    try:
        cls(text)
    except RuntimeError as error:
        message = str(error)
        assert message.startswith("Error: \n   ╭─[ vedra::package::version::")
        assert message.endswith("───╯\n")
        column = int(message.splitlines()[1].rsplit(":", 1)[1].split()[0])
        assert 1 <= column <= len(text) + 1
        return True
    return False


@settings(max_examples=400)
@given(texts)
def test_semver_grammar_agrees_with_its_model(text):
    expected = semver_model(text)
    if expected is None:
        assert refuses(SemVer, text)
    else:
        assert fields(SemVer(text)) == expected


@settings(max_examples=400)
@given(texts)
def test_dot_separated_grammar_agrees_with_its_model(text):
    if DOTTED_MODEL.fullmatch(text):
        assert DotSeparated(text).parts == (text.split(".") if text else [])
    else:
        assert refuses(DotSeparated, text)


@settings(max_examples=400)
@given(texts)
def test_version_takes_the_first_kind_that_accepts_the_whole_text(text):
    if semver_model(text) is not None:
        expected = Version(SemVer(text))
    elif DOTTED_MODEL.fullmatch(text):
        expected = Version(DotSeparated(text))
    elif not refuses(Other, text):
        expected = Version(Other(text))
    else:
        assert refuses(Version, text)
        return
    assert repr(Version(text)) == repr(expected)


@given(st.text(ALPHABET, max_size=24))
def test_accepted_text_forms_parse_back_to_equal_values(text):
    for cls in (SemVer, DotSeparated, Other, Version):
        try:
            value = cls(text)
        except RuntimeError:
            continue
        again = cls(str(value))
        assert again == value and repr(again) == repr(value)


@st.composite
def semvers(draw):
    rc = draw(st.none() | part_lists)
    meta = draw(st.none() | part_lists)
    return SemVer(major=draw(numbers), minor=draw(numbers), patch=draw(numbers), rc=rc, meta=meta)


def semver_key(s):
    rc = s.rc
    return (s.major, s.minor, s.patch, rc is None, [p.encode() for p in rc or []])


def bytes_key(texts_):
    return [t.encode() for t in texts_]


values = st.one_of(
    semvers().map(lambda s: (s, (0, semver_key(s)))),
    st.lists(free_texts, max_size=4).map(lambda p: (DotSeparated(parts=p), (1, bytes_key(p)))),
    free_texts.map(lambda v: (Other(value=v), (2, v.encode()))),
)


@given(values, values)
def test_version_order_follows_kind_then_fields(left, right):
    (a, key_a), (b, key_b) = left, right
    check_order(Version(a), Version(b), three_way(key_a, key_b))
    if key_a[0] == key_b[0]:
        check_order(a, b, three_way(key_a[1], key_b[1]))


@given(semvers(), st.lists(free_texts, max_size=3), st.lists(free_texts, max_size=3))
def test_semver_build_list_takes_no_part_in_order(s, meta_a, meta_b):
    a, b = SemVer(s), SemVer(s)
    a.meta, b.meta = meta_a, meta_b
    assert a == b and a <= b and a >= b and not a < b


@given(st.lists(free_texts, max_size=5), free_texts)
def test_lists_and_texts_read_back_as_set(items, text):
    s = SemVer(major=0, minor=0, patch=0)
    s.rc, s.meta = items, tuple(items)
    assert s.rc == items and s.meta == items
    d = DotSeparated(parts=items)
    assert d.parts == items and str(d) == ".".join(items)
    o = Other(value=text)
    assert o.value == text and str(o) == text


@given(semvers())
def test_semver_text_form_follows_its_fields(s):
    text = f"{s.major}.{s.minor}.{s.patch}"
    if s.rc is not None:
        text += "-" + ".".join(s.rc)
    if s.meta is not None:
        text += "+" + ".".join(s.meta)
    assert str(s) == text
    assert SemVer(text) == s and fields(SemVer(text)) == fields(s)
