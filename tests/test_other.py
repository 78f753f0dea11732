"""Other: the identifier grammar, its parse reports, and the Python class."""

import pytest

import vedra
from reports import plain_report, refusal
from support import Outer, Text, internal_fault

V = vedra.package.version
Other = V.Other


# --- grammar: accepted identifiers -------------------------------------------------------------

ACCEPTED = [
    ("abc", "ascii"),
    ("_", "low-line"),
    ("__", "two-low-lines"),
    ("_x1", "low-line-start"),
    ("_1", "low-line-digit"),
    ("foo_bar", "foo_bar"),
    ("x_y_Z9", "mixed"),
    ("A", "upper"),
    ("ä", "a-umlaut"),
    ("µ", "micro-sign"),
    ("日本", "cjk"),
    ("a·b", "middle-dot-continues"),
    ("a\u200c", "zwnj-second"),
    ("a\u200cb", "zwnj-inside"),
    ("a\u200db", "zwj-inside"),
    ("x\u0301", "combining-acute-continues"),
    ("a\u0e33", "thai-sara-am-continues"),
    ("a\u0661", "arabic-indic-digit-continues"),
    ("a\uff9e", "halfwidth-voiced-mark-continues"),
    ("\u216b", "roman-numeral-letter"),
    ("\u01c5x", "titlecase"),
    ("\u00aab", "feminine-ordinal"),
    ("\u1c89", "cyrillic-tje-unicode-16"),
    ("\U00016d43\U00016d44", "kirat-rai-unicode-16"),
    ("Ω" * 10_000, "long"),
]


@pytest.mark.parametrize("text", [t for t, _ in ACCEPTED], ids=[i for _, i in ACCEPTED])
def test_accepted_identifiers_keep_the_whole_text(text):
    o = Other(text)
    assert o.value == text
    assert str(o) == text


def test_no_normalisation():
    decomposed, composed = "e\u0301", "\u00e9"
    assert Other(decomposed).value == decomposed
    assert Other(composed).value == composed
    assert Other(decomposed) != Other(composed)


def test_str_subclass_is_parsed_and_read_back_as_str():
    o = Other(Text("abc"))
    assert o.value == "abc" and type(o.value) is str


# --- grammar: refused texts, checked through the whole report -----------------------------------

REFUSED = [
    ("", 0, 0, "found end of input expected identifier"),
    ("1a", 0, 1, "found '1' expected identifier"),
    (" a", 0, 1, "found ' ' expected identifier"),
    ("·a", 0, 1, "found '·' expected identifier"),
    ("$a", 0, 1, "found '$' expected identifier"),
    ("-", 0, 1, "found '-' expected identifier"),
    ("\u037a", 0, 1, "found '\u037a' expected identifier"),
    ("\U0001F600", 0, 1, "found '\U0001F600' expected identifier"),
    ("a-b", 1, 2, "found '-' expected identifier, or end of input"),
    ("a.b", 1, 2, "found '.' expected identifier, or end of input"),
    ("a b", 1, 2, "found ' ' expected identifier, or end of input"),
    ("ab ", 2, 3, "found ' ' expected identifier, or end of input"),
    ("a\U0001F600", 1, 2, "found '\U0001F600' expected identifier, or end of input"),
    ("é-", 1, 2, "found '-' expected identifier, or end of input"),
    ("日本 x", 2, 3, "found ' ' expected identifier, or end of input"),
    ("a\u309b", 1, 2, "found '\u309b' expected identifier, or end of input"),
    ("a\x00", 1, 2, "found '\x00' expected identifier, or end of input"),
    ("a\tb", 1, 2, "found '\t' expected identifier, or end of input"),
]


@pytest.mark.parametrize(
    "text, start, end, message", REFUSED, ids=[ascii(r[0]) for r in REFUSED]
)
def test_refused_texts_raise_the_report(text, start, end, message):
    assert refusal(Other, text) == plain_report("Other", text, start, end, message)


def test_emoji_after_a_letter_exact_report():
    # The emoji takes four bytes and two columns; the reference names character column 2.
    assert refusal(Other, "a\U0001F600") == (
        "Error: \n"
        "   ╭─[ vedra::package::version::other::Other:1:2 ]\n"
        "   │\n"
        " 1 │ a\U0001F600\n"
        "   │  ┬─  \n"
        "   │  ╰─── found '\U0001F600' expected identifier, or end of input\n"
        "───╯\n"
    )


@pytest.mark.parametrize("text", ["\u200ca", "\u200da", "\u0e33", "\uff9e", "\u0301a"], ids=ascii)
def test_continue_only_characters_cannot_start(text):
    report = refusal(Other, text)
    assert report.startswith("Error: \n   ╭─[ vedra::package::version::other::Other:1:1 ]\n")
    assert f" found '{text[0]}' expected identifier\n" in report


# --- class: keyword form -----------------------------------------------------------------------

@pytest.mark.parametrize(
    "value", ["anything at all", "", "1.2.3", "a\nb", Text("sub")], ids=repr
)
def test_keyword_form_stores_the_text_unchecked(value):
    o = Other(value=value)
    assert o.value == value and type(o.value) is str
    assert str(o) == value


KEYWORD_REFUSED = [
    ({"value": 5}, TypeError, "'int' object cannot be converted to 'PyString'"),
    ({"value": None}, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ({"value": b"x"}, TypeError, "'bytes' object cannot be converted to 'PyString'"),
    ({"value": ["a"]}, TypeError, "'list' object cannot be converted to 'PyString'"),
    ({"value": Outer.Inner()}, TypeError, "'Outer.Inner' object cannot be converted to 'PyString'"),
    ({"extra": 1}, ValueError, "invalid input to argument 'value'"),
    ({"Value": "x"}, ValueError, "invalid input to argument 'value'"),
    ({"value": "x", "extra": 1}, ValueError, "'extra' is an invalid keyword argument for Other()"),
    ({"extra": 1, "value": "x"}, ValueError, "'extra' is an invalid keyword argument for Other()"),
    ({"value": "x", "b": 1, "a": 1}, ValueError, "'b' is an invalid keyword argument for Other()"),
    ({"value": 5, "extra": 1}, TypeError, "'int' object cannot be converted to 'PyString'"),
]


@pytest.mark.parametrize(
    "kwargs, error, message", KEYWORD_REFUSED,
    ids=[f"{sorted(k)}-{m[:40]}" for k, _, m in KEYWORD_REFUSED],
)
def test_keyword_form_refusals(kwargs, error, message):
    with pytest.raises(error) as info:
        Other(**kwargs)
    assert type(info.value) is error
    assert str(info.value) == message


def test_keyword_form_passes_encoding_errors_through():
    with pytest.raises(UnicodeEncodeError):
        Other(value="\ud800")


# --- class: the single-argument and argument-count rules ----------------------------------------

def test_no_arguments():
    with pytest.raises(ValueError) as info:
        Other()
    assert str(info.value) == "Other() requires arguments"


@pytest.mark.parametrize("args", [("a", "b"), ("a", "b", "c")], ids=repr)
def test_several_positional_arguments_are_an_internal_fault(args, capfd):
    fault = internal_fault(lambda: Other(*args))
    assert str(fault) == "not yet implemented"
    assert "not yet implemented" in capfd.readouterr().err


@pytest.mark.parametrize(
    "args, kwargs", [(("a",), {"value": "b"}), (("a",), {"extra": 1})], ids=["value", "unknown"]
)
def test_positional_and_keywords_together(args, kwargs):
    with pytest.raises(TypeError) as info:
        Other(*args, **kwargs)
    assert str(info.value) == "Constructor expects *args or **kwargs, but not both"


FOREIGN = [
    (V.SemVer("1.2.3"), "SemVer"),
    (V.DotSeparated("1.2"), "DotSeparated"),
    (None, "NoneType"),
    (5, "int"),
    (b"abc", "bytes"),
    (["abc"], "list"),
    (Outer.Inner(), "Inner"),
]


@pytest.mark.parametrize("arg, name", FOREIGN, ids=[n for _, n in FOREIGN])
def test_foreign_argument_types(arg, name):
    with pytest.raises(TypeError) as info:
        Other(arg)
    assert str(info.value) == f"Cannot construct Other from type '{name}'"


def test_copy_of_another_instance_is_independent():
    a = Other("abc")
    b = Other(a)
    assert b == a and b is not a
    b.value = "changed"
    assert a.value == "abc"
    a.value = "again"
    assert b.value == "changed"


def test_copy_keeps_unparsable_contents():
    assert Other(Other(value="a b")).value == "a b"


@pytest.mark.parametrize("text", ["foo_bar", "_", "ä", "日本"])
def test_from_a_version_holding_an_other(text):
    v = V.Version(text)
    o = Other(v)
    assert o.value == text
    o.value = "changed"
    assert str(v) == text


@pytest.mark.parametrize("text", ["abc", "1.2.3", "", "1.2"], ids=repr)
def test_from_a_version_of_another_kind(text):
    v = V.Version(text)
    with pytest.raises(TypeError) as info:
        Other(v)
    assert str(info.value) == "Expected Other; found " + repr(v)


def test_from_a_version_of_another_kind_names_its_debug_form():
    with pytest.raises(TypeError) as info:
        Other(V.Version("abc"))
    assert str(info.value) == 'Expected Other; found Version::DotSeparated { parts: ["abc"] }'


# --- class: the value property -----------------------------------------------------------------

@pytest.mark.parametrize("value", ["y", "", "1.2 x", Text("s")], ids=repr)
def test_setter_replaces_the_text(value):
    o = Other("abc")
    o.value = value
    assert o.value == value and type(o.value) is str


SETTER_REFUSED = [
    (5, TypeError, "argument 'new_value': 'int' object cannot be converted to 'PyString'"),
    (None, TypeError, "argument 'new_value': 'NoneType' object cannot be converted to 'PyString'"),
    (["a"], TypeError, "argument 'new_value': 'list' object cannot be converted to 'PyString'"),
    (Outer.Inner(), TypeError,
     "argument 'new_value': 'Outer.Inner' object cannot be converted to 'PyString'"),
    ("\ud800", UnicodeEncodeError, None),
]


@pytest.mark.parametrize(
    "value, error, message", SETTER_REFUSED, ids=["int", "None", "list", "qualname", "surrogate"]
)
def test_setter_refusals_leave_the_text(value, error, message):
    o = Other("abc")
    with pytest.raises(error) as info:
        o.value = value
    assert type(info.value) is error
    if message is not None:
        assert str(info.value) == message
        assert info.value.__cause__ is None
    assert o.value == "abc"


def test_delete_is_refused():
    o = Other("abc")
    with pytest.raises(AttributeError) as info:
        del o.value
    assert str(info.value) == "can't delete attribute"
    assert o.value == "abc"


def test_text_and_debug_forms():
    assert str(Other("abc")) == "abc"
    assert repr(Other("abc")) == 'Other { value: "abc" }'
    assert repr(Other(value="")) == 'Other { value: "" }'
    o = Other(value='q"b\\s\tt\n')
    assert str(o) == 'q"b\\s\tt\n'
    assert repr(o) == 'Other { value: "q\\"b\\\\s\\tt\\n" }'
    assert repr(Other("日本")) == 'Other { value: "日本" }'
