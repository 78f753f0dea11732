"""DotSeparated: the dot-separated grammar, its parse reports, and the Python class."""

import pytest

import vedra
from reports import plain_report, refusal
from support import Outer, Text, internal_fault

V = vedra.package.version
DotSeparated = V.DotSeparated


# --- grammar: accepted texts -------------------------------------------------------------------

ACCEPTED = [
    ("1.2.3", ["1", "2", "3"]),
    ("1.2.3.4.5", ["1", "2", "3", "4", "5"]),
    ("a", ["a"]),
    ("x-1.B-2", ["x-1", "B-2"]),
    ("-", ["-"]),
    ("--.-a.a-", ["--", "-a", "a-"]),
    ("", []),
    ("01.1.007", ["01", "1", "007"]),
    ("2024.05", ["2024", "05"]),
    ("r1.beta-2", ["r1", "beta-2"]),
    ("V1.2.3", ["V1", "2", "3"]),
    ("4294967296.99999999999999999999", ["4294967296", "99999999999999999999"]),
    ("ABCxyz.0123456789", ["ABCxyz", "0123456789"]),
]


@pytest.mark.parametrize(
    "text, parts", ACCEPTED, ids=[repr(t) for t, _ in ACCEPTED]
)
def test_accepted_texts_give_their_parts(text, parts):
    d = DotSeparated(text)
    assert d.parts == parts
    assert str(d) == text
    assert all(type(p) is str for p in d.parts)


def test_many_parts_and_long_parts():
    text = ".".join(["7"] * 100_000)
    assert len(DotSeparated(text).parts) == 100_000
    long_part = "a-" * 200_000
    assert DotSeparated(long_part).parts == [long_part]


def test_str_subclass_is_parsed_as_text():
    assert DotSeparated(Text("1.2")).parts == ["1", "2"]


# --- grammar: refused texts, checked through the whole report -----------------------------------

# text, first character of the span, end of the span (characters), label message
REFUSED = [
    ("1..2", 2, 3, "found '.' expected alphanumeric or '-'"),
    ("1.", 2, 2, "found end of input expected alphanumeric or '-'"),
    ("1.2.", 4, 4, "found end of input expected alphanumeric or '-'"),
    (".1", 0, 1, "found '.' expected dot-separated list, or end of input"),
    (".", 0, 1, "found '.' expected dot-separated list, or end of input"),
    (" a", 0, 1, "found ' ' expected dot-separated list, or end of input"),
    ("a b", 1, 2, "found ' ' expected alphanumeric or '-', '.', or end of input"),
    ("a_b", 1, 2, "found '_' expected alphanumeric or '-', '.', or end of input"),
    ("a.b_c", 3, 4, "found '_' expected alphanumeric or '-', '.', or end of input"),
    ("_", 0, 1, "found '_' expected dot-separated list, or end of input"),
    ("1.2+3", 3, 4, "found '+' expected alphanumeric or '-', '.', or end of input"),
    ("1,2", 1, 2, "found ',' expected alphanumeric or '-', '.', or end of input"),
    ("1.2.3 ", 5, 6, "found ' ' expected alphanumeric or '-', '.', or end of input"),
    ("ä", 0, 1, "found 'ä' expected dot-separated list, or end of input"),
    ("1.ä", 2, 3, "found 'ä' expected alphanumeric or '-'"),
    ("aä", 1, 2, "found 'ä' expected alphanumeric or '-', '.', or end of input"),
    ("\u0661", 0, 1, "found '\u0661' expected dot-separated list, or end of input"),
    ("a日", 1, 2, "found '日' expected alphanumeric or '-', '.', or end of input"),
    ("a\tb", 1, 2, "found '\t' expected alphanumeric or '-', '.', or end of input"),
    ("1.2.3\u00a0", 5, 6, "found '\u00a0' expected alphanumeric or '-', '.', or end of input"),
]


@pytest.mark.parametrize(
    "text, start, end, message", REFUSED, ids=[repr(r[0]) for r in REFUSED]
)
def test_refused_texts_raise_the_report(text, start, end, message):
    assert refusal(DotSeparated, text) == plain_report("DotSeparated", text, start, end, message)


def test_refused_empty_part_report_exactly():
    # Spelled out once in full, independent of plain_report.
    assert refusal(DotSeparated, "1..2") == (
        "Error: \n"
        "   ╭─[ vedra::package::version::dot_separated::DotSeparated:1:3 ]\n"
        "   │\n"
        " 1 │ 1..2\n"
        "   │   ┬  \n"
        "   │   ╰── found '.' expected alphanumeric or '-'\n"
        "───╯\n"
    )


def test_refused_lone_surrogate_is_an_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        DotSeparated("1.\ud800")


# --- class: keyword form -----------------------------------------------------------------------

KEYWORD_ACCEPTED = [
    ({"parts": ["1", "2", "beta"]}, ["1", "2", "beta"]),
    ({"parts": ()}, []),
    ({"parts": []}, []),
    ({"parts": ("a", "b")}, ["a", "b"]),
    ({"parts": ["a b", "", "x.y", "ü\n"]}, ["a b", "", "x.y", "ü\n"]),
    ({"parts": [Text("t")]}, ["t"]),
    ({"parts": "a b".split()}, ["a", "b"]),
]


@pytest.mark.parametrize(
    "kwargs, parts", KEYWORD_ACCEPTED, ids=[repr(k["parts"]) for k, _ in KEYWORD_ACCEPTED]
)
def test_keyword_form_stores_parts_unchecked(kwargs, parts):
    d = DotSeparated(**kwargs)
    assert d.parts == parts
    assert all(type(p) is str for p in d.parts)
    assert str(d) == ".".join(parts)


class LengthFails:
    """A sequence whose length cannot be had; iteration still works."""

    def __len__(self):
        raise ValueError("no length")

    def __getitem__(self, index):
        if index < 2:
            return "p" + str(index)
        raise IndexError(index)


class IterationFails:
    def __init__(self, error):
        self.error = error

    def __len__(self):
        return 3

    def __getitem__(self, index):
        if index == 0:
            return "ok"
        raise self.error


def test_keyword_form_ignores_a_failing_length():
    assert DotSeparated(parts=LengthFails()).parts == ["p0", "p1"]


KEYWORD_REFUSED = [
    ({"parts": "1.2"}, TypeError, "Can't extract `str` to `Vec`"),
    ({"parts": Text("1.2")}, TypeError, "Can't extract `str` to `Vec`"),
    ({"parts": None}, TypeError, "'NoneType' object cannot be converted to 'Sequence'"),
    ({"parts": 5}, TypeError, "'int' object cannot be converted to 'Sequence'"),
    ({"parts": {"a"}}, TypeError, "'set' object cannot be converted to 'Sequence'"),
    ({"parts": {"a": 1}}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    ({"parts": (p for p in "ab")}, TypeError, "'generator' object cannot be converted to 'Sequence'"),
    ({"parts": [1, 2]}, TypeError, "'int' object cannot be converted to 'PyString'"),
    ({"parts": ["a", None]}, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ({"parts": b"ab"}, TypeError, "'int' object cannot be converted to 'PyString'"),
    ({"parts": ["a", b"b"]}, TypeError, "'bytes' object cannot be converted to 'PyString'"),
    ({"parts": [Outer.Inner()]}, TypeError, "'Outer.Inner' object cannot be converted to 'PyString'"),
    ({"parts": Outer.Inner()}, TypeError, "'Outer.Inner' object cannot be converted to 'Sequence'"),
    ({"part": ["1"]}, ValueError, "invalid input to argument 'parts'"),
    ({"Parts": ["1"]}, ValueError, "invalid input to argument 'parts'"),
    ({"extra": 1}, ValueError, "invalid input to argument 'parts'"),
    ({"parts": ["1"], "extra": 1}, ValueError, "'extra' is an invalid keyword argument for DotSeparated()"),
    ({"extra": 1, "parts": ["1"]}, ValueError, "'extra' is an invalid keyword argument for DotSeparated()"),
    ({"parts": ["1"], "b": 1, "a": 2}, ValueError, "'b' is an invalid keyword argument for DotSeparated()"),
    # The conversion runs before the keys are examined.
    ({"parts": 5, "extra": 1}, TypeError, "'int' object cannot be converted to 'Sequence'"),
    ({"parts": IterationFails(KeyError("k")), "extra": 1}, KeyError, "'k'"),
]


@pytest.mark.parametrize(
    "kwargs, error, message",
    KEYWORD_REFUSED,
    ids=[f"{sorted(k)}-{m[:40]}" for k, _, m in KEYWORD_REFUSED],
)
def test_keyword_form_refusals(kwargs, error, message):
    with pytest.raises(error) as info:
        DotSeparated(**kwargs)
    assert type(info.value) is error
    assert str(info.value) == message


def test_keyword_form_passes_iteration_errors_through():
    error = LookupError("gone")
    with pytest.raises(LookupError) as info:
        DotSeparated(parts=IterationFails(error))
    assert info.value is error


def test_keyword_form_passes_encoding_errors_through():
    with pytest.raises(UnicodeEncodeError):
        DotSeparated(parts=["a", "\udc80"])


# --- class: the single-argument and argument-count rules ----------------------------------------

def test_no_arguments():
    with pytest.raises(ValueError) as info:
        DotSeparated()
    assert str(info.value) == "DotSeparated() requires arguments"


@pytest.mark.parametrize("args", [("1", "2"), ("1.2", "3", "4"), (None, None)], ids=repr)
def test_several_positional_arguments_are_an_internal_fault(args, capfd):
    fault = internal_fault(lambda: DotSeparated(*args))
    assert str(fault) == "not yet implemented"
    assert "not yet implemented" in capfd.readouterr().err


def test_internal_fault_passes_except_exception():
    def call():
        try:
            DotSeparated("1", "2")
        except Exception:  # noqa: BLE001 - the fault must not land here
            pytest.fail("the internal fault was caught as an Exception")

    internal_fault(call)


@pytest.mark.parametrize(
    "args, kwargs",
    [(("1.2",), {"parts": ["1"]}), (("1.2",), {"extra": 1}), (("1", "2"), {"parts": ["1"]})],
    ids=["parts", "unknown-keyword", "two-positional"],
)
def test_positional_and_keywords_together(args, kwargs):
    with pytest.raises(TypeError) as info:
        DotSeparated(*args, **kwargs)
    assert str(info.value) == "Constructor expects *args or **kwargs, but not both"


FOREIGN = [
    (["1", "2"], "list"),
    (("1", "2"), "tuple"),
    (None, "NoneType"),
    (12, "int"),
    (1.2, "float"),
    (b"1.2", "bytes"),
    (Outer.Inner(), "Inner"),
    (V.SemVer("1.2.3"), "SemVer"),
    (V.Other("abc"), "Other"),
]


@pytest.mark.parametrize("arg, name", FOREIGN, ids=[n for _, n in FOREIGN])
def test_foreign_argument_types(arg, name):
    with pytest.raises(TypeError) as info:
        DotSeparated(arg)
    assert str(info.value) == f"Cannot construct DotSeparated from type '{name}'"


def test_copy_of_another_instance_is_independent():
    a = DotSeparated("1.2.3")
    b = DotSeparated(a)
    assert b == a and b is not a
    b.parts = ["9"]
    assert a.parts == ["1", "2", "3"]
    a.parts = ["x"]
    assert b.parts == ["9"]


def test_copy_keeps_unparsable_contents():
    a = DotSeparated(parts=["a b", ""])
    assert DotSeparated(a).parts == ["a b", ""]


@pytest.mark.parametrize(
    "text, parts", [("1.2", ["1", "2"]), ("", []), ("abc", ["abc"]), ("1.2.3.4", ["1", "2", "3", "4"])]
)
def test_from_a_version_holding_a_dot_separated(text, parts):
    v = V.Version(text)
    d = DotSeparated(v)
    assert d.parts == parts
    d.parts = ["changed"]
    assert str(v) == text


@pytest.mark.parametrize("text", ["1.2.3", "v1.2.3-rc+b", "foo_bar", "ä"])
def test_from_a_version_of_another_kind(text):
    v = V.Version(text)
    with pytest.raises(TypeError) as info:
        DotSeparated(v)
    assert str(info.value) == "Expected DotSeparated; found " + repr(v)


def test_from_a_version_of_another_kind_names_its_debug_form():
    with pytest.raises(TypeError) as info:
        DotSeparated(V.Version("1.2.3"))
    assert str(info.value) == (
        "Expected DotSeparated; found "
        "Version::SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }"
    )


# --- class: the parts property -----------------------------------------------------------------

@pytest.mark.parametrize(
    "value, parts",
    [(["3", "4"], ["3", "4"]), (("a",), ["a"]), ([], []), (["", "x y"], ["", "x y"]),
     (LengthFails(), ["p0", "p1"])],
    ids=["list", "tuple", "empty", "unchecked", "failing-length"],
)
def test_setter_replaces_the_whole_list(value, parts):
    d = DotSeparated("1.2")
    d.parts = value
    assert d.parts == parts
    assert str(d) == ".".join(parts)


SETTER_REFUSED = [
    ("3.4", TypeError, "argument 'new_parts': Can't extract `str` to `Vec`"),
    (None, TypeError, "argument 'new_parts': 'NoneType' object cannot be converted to 'Sequence'"),
    (7, TypeError, "argument 'new_parts': 'int' object cannot be converted to 'Sequence'"),
    ([1], TypeError, "argument 'new_parts': 'int' object cannot be converted to 'PyString'"),
    (["a", Outer.Inner()], TypeError,
     "argument 'new_parts': 'Outer.Inner' object cannot be converted to 'PyString'"),
    (IterationFails(TypeError("bad item")), TypeError, "argument 'new_parts': bad item"),
    (IterationFails(KeyError("k")), KeyError, "'k'"),
    (["\ud800"], UnicodeEncodeError, None),
]


@pytest.mark.parametrize(
    "value, error, message", SETTER_REFUSED,
    ids=["str", "None", "int", "int-item", "qualname-item", "iteration-typeerror",
         "iteration-keyerror", "surrogate"],
)
def test_setter_refusals_leave_the_list(value, error, message):
    d = DotSeparated("1.2")
    with pytest.raises(error) as info:
        d.parts = value
    assert type(info.value) is error
    if message is not None:
        assert str(info.value) == message
    assert d.parts == ["1", "2"]


def test_setter_type_error_keeps_the_cause_of_the_conversion_error():
    root = KeyError("root")
    try:
        raise TypeError("inner") from root
    except TypeError as e:
        inner = e

    d = DotSeparated("1")
    with pytest.raises(TypeError) as info:
        d.parts = IterationFails(inner)
    assert str(info.value) == "argument 'new_parts': inner"
    assert info.value is not inner
    assert info.value.__cause__ is root


def test_setter_prefix_for_a_plain_conversion_error_has_no_cause():
    d = DotSeparated("1")
    with pytest.raises(TypeError) as info:
        d.parts = "x"
    assert info.value.__cause__ is None


def test_delete_is_refused():
    d = DotSeparated("1.2")
    with pytest.raises(AttributeError) as info:
        del d.parts
    assert str(info.value) == "can't delete attribute"
    assert d.parts == ["1", "2"]


def test_getter_returns_a_fresh_list():
    d = DotSeparated("1.2")
    got = d.parts
    got.append("x")
    got[0] = "9"
    assert d.parts == ["1", "2"]
    assert d.parts is not d.parts


def test_text_and_debug_forms():
    assert str(DotSeparated("1.2.3")) == "1.2.3"
    assert repr(DotSeparated("1.2.3")) == 'DotSeparated { parts: ["1", "2", "3"] }'
    assert repr(DotSeparated("")) == "DotSeparated { parts: [] }"
    d = DotSeparated(parts=[""])
    assert str(d) == "" and repr(d) == 'DotSeparated { parts: [""] }'
    d = DotSeparated(parts=['a"b', "c\\d", "e\nf", "x.y"])
    assert str(d) == 'a"b.c\\d.e\nf.x.y'
    assert repr(d) == 'DotSeparated { parts: ["a\\"b", "c\\\\d", "e\\nf", "x.y"] }'


def test_parsed_and_keyword_values_compare_equal():
    assert DotSeparated("1.2.3") == DotSeparated(parts=["1", "2", "3"])
    assert DotSeparated("01") != DotSeparated("1")
