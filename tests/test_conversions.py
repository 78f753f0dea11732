"""Constructor dispatch, value conversions and the setter protocol, mostly through SemVer."""

import operator
import os
import re

import pytest

import vedra
from support import SANITIZED, internal_fault

version = vedra.package.version
Version = version.Version
SemVer = version.SemVer
DotSeparated = version.DotSeparated
Other = version.Other

OUT_OF_RANGE = "out of range integral type conversion attempted"
NOT_BOTH = "Constructor expects *args or **kwargs, but not both"
NOT_A_VEC = "Can't extract `str` to `Vec`"
LONG_OVERFLOW = "Python int too large to convert to C long"


def case_id(value):
    """A test id for a parameter: its repr without the memory address that changes every run."""
    return re.sub(r" (object )?at 0x[0-9a-f]+", "", repr(value))


class Holder:
    """Gives a class whose qualified name differs from its name."""

    class Item:
        pass


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Text(str):
    def __str__(self):
        return "9.9.9"


def index_error_message(value):
    """The interpreter's own TypeError message for an object that is not an integer."""
    with pytest.raises(TypeError) as caught:
        operator.index(value)
    return str(caught.value)


def base(**extra):
    return dict(major=1, minor=2, patch=3, **extra)


# --- dispatch by the shape of the call ---------------------------------------------------------


@pytest.mark.parametrize(
    "cls, message",
    [
        (SemVer, "SemVer() requires arguments"),
        (DotSeparated, "DotSeparated() requires arguments"),
        (Other, "Other() requires arguments"),
    ],
    ids=["SemVer", "DotSeparated", "Other"],
)
def test_no_arguments(cls, message):
    with pytest.raises(ValueError) as caught:
        cls()
    assert type(caught.value) is ValueError
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "call",
    [
        lambda: SemVer("1.2.3", major=1),
        lambda: SemVer("1.2.3", **{}),
        lambda: SemVer(1, 2, 3, major=1),
        lambda: SemVer("x", bogus=1),
        lambda: DotSeparated("1.2", parts=["1"]),
        lambda: DotSeparated("1.2", **{}),
        lambda: Other("abc", value="abc"),
        lambda: Other("abc", **{}),
    ],
    ids=[
        "semver",
        "semver-empty-mapping",
        "semver-several",
        "semver-unknown-keyword",
        "dot-separated",
        "dot-separated-empty-mapping",
        "other",
        "other-empty-mapping",
    ],
)
def test_keywords_and_positional_arguments_together(call):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == NOT_BOTH


def test_empty_mapping_alone_takes_the_keyword_form():
    with pytest.raises(TypeError, match="^Missing required keyword argument 'major'$"):
        SemVer(**{})


@pytest.mark.parametrize(
    "call",
    [
        lambda: SemVer(1, 2, 3),
        lambda: SemVer("1", "2"),
        lambda: SemVer("1.2.3", "1.2.3"),
        lambda: DotSeparated("a", "b"),
        lambda: Other("a", "b"),
    ],
    ids=["semver-numbers", "semver-texts", "semver-valid-texts", "dot-separated", "other"],
)
def test_several_positional_arguments_are_an_internal_fault(capfd, call):
    capfd.readouterr()
    fault = internal_fault(call)
    assert str(fault) == "not yet implemented"
    assert fault.args == ("not yet implemented",)
    err = capfd.readouterr().err
    assert "not yet implemented" in err


def test_internal_fault_passes_through_except_exception():
    reached = []
    with pytest.raises(BaseException) as caught:
        try:
            SemVer(1, 2, 3)
        except Exception:
            reached.append("caught")
    assert reached == []
    assert type(caught.value).__name__ == "InternalFault"


def test_internal_fault_is_one_class_and_not_exported():
    classes = set()
    for call in (lambda: SemVer(1, 2, 3), lambda: Other("a", "b")):
        try:
            call()
        except BaseException as fault:
            classes.add(type(fault))
    assert len(classes) == 1
    fault_class = classes.pop()
    assert "BaseException" in (fault_class.__doc__ or "")
    for module in (vedra, vedra.package, vedra.package.version):
        assert not hasattr(module, "InternalFault")
        assert fault_class not in vars(module).values()


# --- the keyword form of SemVer ------------------------------------------------------------------

# keywords, exception class, message (None: the interpreter's own message, checked elsewhere)
KEYWORD_ERRORS = [
    (dict(minor=2, patch=3), TypeError, "Missing required keyword argument 'major'"),
    (dict(major=1, patch=3), TypeError, "Missing required keyword argument 'minor'"),
    (dict(major=1, minor=2), TypeError, "Missing required keyword argument 'patch'"),
    (dict(bogus=1), TypeError, "Missing required keyword argument 'major'"),
    (dict(major=1, bogus=2), TypeError, "Missing required keyword argument 'minor'"),
    (dict(MAJOR=1, minor=2, patch=3), TypeError, "Missing required keyword argument 'major'"),
    (dict(major=1, minor=2, rc="x"), TypeError, "Missing required keyword argument 'patch'"),
    (base(bogus=2), ValueError, "'bogus' is an invalid keyword argument for SemVer()"),
    (base(MAJOR=1), ValueError, "'MAJOR' is an invalid keyword argument for SemVer()"),
    (base(pre=["a"]), ValueError, "'pre' is an invalid keyword argument for SemVer()"),
    (dict(zz=1, major=1, minor=2, patch=3, aa=2), ValueError,
     "'zz' is an invalid keyword argument for SemVer()"),
    (dict(major=-1, minor=0, patch=0, bogus=1), OverflowError, OUT_OF_RANGE),
    (base(rc="x", bogus=1), TypeError, NOT_A_VEC),
    (dict(major=-1, minor=2**32), OverflowError, OUT_OF_RANGE),
    (dict(major=1, minor=-1, patch=2**32), OverflowError, OUT_OF_RANGE),
    (base(rc=1, meta="x"), TypeError, "'int' object cannot be converted to 'Sequence'"),
    (base(meta="x"), TypeError, NOT_A_VEC),
]


@pytest.mark.parametrize(
    "keywords, error, message",
    KEYWORD_ERRORS,
    ids=[",".join(f"{k}={case_id(v)}" for k, v in row[0].items()) for row in KEYWORD_ERRORS],
)
def test_keyword_errors_in_order_of_precedence(keywords, error, message):
    with pytest.raises(error) as caught:
        SemVer(**keywords)
    assert type(caught.value) is error
    assert str(caught.value) == message


class Spelled(str):
    """A keyword whose str() differs from how the caller spelled it."""

    def __str__(self):
        return "OVERRIDDEN"


@pytest.mark.parametrize(
    "cls, keywords",
    [
        (SemVer, dict(major=1, minor=2, patch=3)),
        (DotSeparated, dict(parts=["1"])),
        (Other, dict(value="x")),
    ],
    ids=["SemVer", "DotSeparated", "Other"],
)
def test_unknown_keyword_is_named_as_spelled(cls, keywords):
    with pytest.raises(ValueError) as caught:
        cls(**keywords, **{Spelled("bogus"): 1})
    assert str(caught.value) == f"'bogus' is an invalid keyword argument for {cls.__name__}()"


def test_conversion_error_of_an_earlier_keyword_comes_first():
    with pytest.raises(TypeError) as caught:
        SemVer(major="x", minor=2)
    assert str(caught.value) == index_error_message("x")


# value for `major`, and the value read back
NUMBERS_ACCEPTED = [
    (0, 0),
    (1, 1),
    (4294967295, 4294967295),
    (True, 1),
    (False, 0),
    (Index(7), 7),
    (Index(4294967295), 4294967295),
]


@pytest.mark.parametrize(
    "value, stored", NUMBERS_ACCEPTED, ids=[case_id(v) for v, _ in NUMBERS_ACCEPTED]
)
@pytest.mark.parametrize("field", ["major", "minor", "patch"])
def test_number_conversion_accepts(field, value, stored):
    fields = base()
    fields[field] = value
    s = SemVer(**fields)
    assert getattr(s, field) == stored
    assert type(getattr(s, field)) is int


# value, exception class, message (None: the interpreter's TypeError for a non-integer)
NUMBERS_REFUSED = [
    (-1, OverflowError, OUT_OF_RANGE),
    (-(2**31), OverflowError, OUT_OF_RANGE),
    (2**32, OverflowError, OUT_OF_RANGE),
    (2**40, OverflowError, OUT_OF_RANGE),
    (2**63 - 1, OverflowError, OUT_OF_RANGE),
    (-(2**63), OverflowError, OUT_OF_RANGE),
    (Index(-1), OverflowError, OUT_OF_RANGE),
    (Index(2**32), OverflowError, OUT_OF_RANGE),
    (2**63, OverflowError, LONG_OVERFLOW),
    (2**70, OverflowError, LONG_OVERFLOW),
    (-(2**70), OverflowError, LONG_OVERFLOW),
    (1.5, TypeError, None),
    (1.0, TypeError, None),
    ("1", TypeError, None),
    (None, TypeError, None),
    (b"1", TypeError, None),
    ([1], TypeError, None),
]


@pytest.mark.parametrize(
    "value, error, message", NUMBERS_REFUSED, ids=[case_id(row[0]) for row in NUMBERS_REFUSED]
)
def test_number_conversion_refuses(value, error, message):
    with pytest.raises(error) as caught:
        SemVer(major=value, minor=0, patch=0)
    assert type(caught.value) is error
    assert str(caught.value) == (message or index_error_message(value))


class Sequence:
    """A sequence without a usable length: the conversion must still iterate it."""

    def __init__(self, *items):
        self.items = items

    def __len__(self):
        raise RuntimeError("no length")

    def __getitem__(self, index):
        return self.items[index]


class CausedTypeError:
    """A sequence whose iteration raises a TypeError that has a cause."""

    root = ValueError("root")

    def __len__(self):
        return 1

    def __getitem__(self, index):
        raise TypeError("inner") from self.root


class Failing:
    def __len__(self):
        return 2

    def __getitem__(self, index):
        if index == 0:
            return "a"
        raise KeyError("boom")


def generator():
    yield "a"


# value for `rc`, the list read back
LISTS_ACCEPTED = [
    (["alpha", "1"], ["alpha", "1"]),
    (("alpha", "1"), ["alpha", "1"]),
    ([], []),
    ((), []),
    (range(0), []),
    ([Text("x")], ["x"]),
    (["", "a b", "é"], ["", "a b", "é"]),
    (["a\0b", "\0"], ["a\0b", "\0"]),
    (Sequence("a", "b"), ["a", "b"]),
]


@pytest.mark.parametrize(
    "value, stored", LISTS_ACCEPTED, ids=[case_id(v) for v, _ in LISTS_ACCEPTED]
)
@pytest.mark.parametrize("field", ["rc", "meta"])
def test_list_conversion_accepts(field, value, stored):
    s = SemVer(**base(**{field: value}))
    assert getattr(s, field) == stored
    assert all(type(item) is str for item in getattr(s, field))


# value for `rc`, exception class, message
LISTS_REFUSED = [
    ("alpha", TypeError, NOT_A_VEC),
    ("", TypeError, NOT_A_VEC),
    (Text("1.2.3"), TypeError, NOT_A_VEC),
    (["alpha", 1], TypeError, "'int' object cannot be converted to 'PyString'"),
    ([None], TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ([b"a"], TypeError, "'bytes' object cannot be converted to 'PyString'"),
    ([Holder.Item()], TypeError, "'Holder.Item' object cannot be converted to 'PyString'"),
    (b"ab", TypeError, "'int' object cannot be converted to 'PyString'"),
    (bytearray(b"a"), TypeError, "'int' object cannot be converted to 'PyString'"),
    (range(2), TypeError, "'int' object cannot be converted to 'PyString'"),
    ({"a"}, TypeError, "'set' object cannot be converted to 'Sequence'"),
    ({"a": "b"}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    (1, TypeError, "'int' object cannot be converted to 'Sequence'"),
    (generator(), TypeError, "'generator' object cannot be converted to 'Sequence'"),
    (Holder.Item(), TypeError, "'Holder.Item' object cannot be converted to 'Sequence'"),
    (Failing(), KeyError, "'boom'"),
    (["\ud800"], UnicodeEncodeError, None),
]


@pytest.mark.parametrize(
    "value, error, message", LISTS_REFUSED, ids=[case_id(row[0]) for row in LISTS_REFUSED]
)
@pytest.mark.parametrize("field", ["rc", "meta"])
def test_list_conversion_refuses(field, value, error, message):
    with pytest.raises(error) as caught:
        SemVer(**base(**{field: value}))
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value) == message


def test_list_conversion_error_keeps_its_cause():
    with pytest.raises(TypeError) as caught:
        SemVer(**base(rc=CausedTypeError()))
    assert str(caught.value) == "inner"
    assert caught.value.__cause__ is CausedTypeError.root


# --- single positional argument -------------------------------------------------------------------

FOREIGN_ARGUMENTS = [
    (None, "NoneType"),
    (b"1.2.3", "bytes"),
    (bytearray(b"1.2.3"), "bytearray"),
    (1, "int"),
    (1.5, "float"),
    ([1, 2, 3], "list"),
    (("1", "2", "3"), "tuple"),
    ({"major": 1}, "dict"),
    (Holder.Item(), "Item"),
    (Index(1), "Index"),
]


@pytest.mark.parametrize(
    "value, type_name", FOREIGN_ARGUMENTS, ids=[name for _, name in FOREIGN_ARGUMENTS]
)
def test_foreign_argument(value, type_name):
    with pytest.raises(TypeError) as caught:
        SemVer(value)
    assert str(caught.value) == f"Cannot construct SemVer from type '{type_name}'"


@pytest.mark.parametrize(
    "make, type_name",
    [
        (lambda: DotSeparated(parts=["1", "2", "3"]), "DotSeparated"),
        (lambda: Other(value="x"), "Other"),
    ],
    ids=["DotSeparated", "Other"],
)
def test_instance_of_another_class(make, type_name):
    with pytest.raises(TypeError) as caught:
        SemVer(make())
    assert str(caught.value) == f"Cannot construct SemVer from type '{type_name}'"


def test_str_subclass_is_parsed_by_its_text():
    s = SemVer(Text("1.2.3-a"))
    assert (s.major, s.minor, s.patch, s.rc) == (1, 2, 3, ["a"])
    assert type(s) is SemVer


def test_str_subclass_failure_reports_its_text():
    with pytest.raises(RuntimeError) as caught:
        SemVer(Text("1.x.3"))
    assert " 1 │ 1.x.3\n" in str(caught.value)


@pytest.mark.parametrize("text", ["\ud800", "1.2.3-\udc80", "\udfff1.2.3"])
def test_lone_surrogate(text):
    with pytest.raises(UnicodeEncodeError):
        SemVer(text)


def test_failed_construction_leaves_no_object_behind():
    # Refusals raise before any instance exists; a new object afterwards is unaffected.
    for call in (lambda: SemVer("1.x"), lambda: SemVer(major=-1, minor=0, patch=0)):
        with pytest.raises((RuntimeError, OverflowError)):
            call()
    assert str(SemVer("1.2.3")) == "1.2.3"


# --- the setter protocol ------------------------------------------------------------------------


@pytest.fixture
def s():
    return SemVer("1.2.3-rc.1+build.5")


FIELDS = ["major", "minor", "patch", "rc", "meta"]


def snapshot(value):
    return [getattr(value, field) for field in FIELDS]


# property, value, exception class, message
SETTER_ERRORS = [
    ("major", -1, OverflowError, OUT_OF_RANGE),
    ("minor", 2**32, OverflowError, OUT_OF_RANGE),
    ("patch", 2**40, OverflowError, OUT_OF_RANGE),
    ("major", 2**70, OverflowError, LONG_OVERFLOW),
    ("major", "3", TypeError, "argument 'new_major': " + "{index}"),
    ("minor", 1.5, TypeError, "argument 'new_minor': " + "{index}"),
    ("patch", None, TypeError, "argument 'new_patch': " + "{index}"),
    ("rc", "alpha", TypeError, "argument 'new_rc': " + NOT_A_VEC),
    ("meta", "alpha", TypeError, "argument 'new_meta': " + NOT_A_VEC),
    ("rc", ["alpha", 1], TypeError, "argument 'new_rc': 'int' object cannot be converted to 'PyString'"),
    ("meta", {"a"}, TypeError, "argument 'new_meta': 'set' object cannot be converted to 'Sequence'"),
    ("rc", 5, TypeError, "argument 'new_rc': 'int' object cannot be converted to 'Sequence'"),
    ("meta", [Holder.Item()], TypeError,
     "argument 'new_meta': 'Holder.Item' object cannot be converted to 'PyString'"),
    ("rc", Failing(), KeyError, "'boom'"),
    ("meta", ["\udc80"], UnicodeEncodeError, None),
]


@pytest.mark.parametrize(
    "name, value, error, message",
    SETTER_ERRORS,
    ids=[f"{row[0]}={case_id(row[1])}" for row in SETTER_ERRORS],
)
def test_failed_setter_keeps_the_old_value(s, name, value, error, message):
    before = snapshot(s)
    with pytest.raises(error) as caught:
        setattr(s, name, value)
    assert type(caught.value) is error
    if message is not None:
        if "{index}" in message:
            message = message.replace("{index}", index_error_message(value))
        assert str(caught.value) == message
    assert snapshot(s) == before


def test_setter_type_error_is_replaced_not_chained(s):
    with pytest.raises(TypeError) as caught:
        s.major = "3"
    assert str(caught.value) == "argument 'new_major': " + index_error_message("3")
    assert caught.value.__cause__ is None
    assert caught.value.__context__ is None


def test_setter_type_error_keeps_the_cause_of_the_conversion_error(s):
    with pytest.raises(TypeError) as caught:
        s.rc = CausedTypeError()
    assert str(caught.value) == "argument 'new_rc': inner"
    assert caught.value.__cause__ is CausedTypeError.root
    assert s.rc == ["rc", "1"]


@pytest.mark.parametrize("name", FIELDS)
def test_delete_is_refused(s, name):
    before = snapshot(s)
    with pytest.raises(AttributeError) as caught:
        delattr(s, name)
    assert str(caught.value) == "can't delete attribute"
    assert snapshot(s) == before


def test_none_empties_optional_lists_only(s):
    s.rc = None
    s.meta = None
    assert (s.rc, s.meta) == (None, None)
    assert str(s) == "1.2.3"


def test_setters_do_not_apply_the_grammar(s):
    s.rc = ["a b", ""]
    s.meta = ["x.y"]
    assert str(s) == "1.2.3-a b.+x.y"
    assert s.rc == ["a b", ""]


# --- copies ---------------------------------------------------------------------------------------


def test_copies_are_independent():
    a = SemVer(major=1, minor=2, patch=3, rc=["a"], meta=["m"])
    b = SemVer(a)
    c = SemVer(Version(a))
    b.rc = ["b"]
    c.meta = None
    a.major = 7
    assert str(a) == "7.2.3-a+m"
    assert str(b) == "1.2.3-b+m"
    assert str(c) == "1.2.3-a"


def test_version_is_a_snapshot_of_its_source():
    a = SemVer("1.2.3-a")
    v = Version(a)
    a.rc = None
    a.major = 2
    assert str(v) == "1.2.3-a"
    assert repr(Version(v)) == repr(v)


# --- no leaks on any path ------------------------------------------------------------------------


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


LONG = "a" * 500
TARGET = SemVer(major=1, minor=2, patch=3, rc=[LONG])

REPEATED_CALLS = [
    ("parsed", lambda: SemVer(f"1.2.3-{LONG}+{LONG}")),
    ("keywords", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG, LONG], meta=[LONG])),
    ("forms", lambda: (str(TARGET), repr(TARGET), repr(Version(TARGET)))),
    ("getters", lambda: (TARGET.rc, TARGET.meta, TARGET.major)),
    ("setter", lambda: setattr(TARGET, "meta", [LONG])),
    ("copy", lambda: SemVer(Version(SemVer(TARGET)))),
    ("compare", lambda: (TARGET == SemVer(TARGET), TARGET < SemVer(TARGET), TARGET == 1)),
    ("report", lambda: SemVer(f"1.2.3-{LONG}_")),
    ("overflow-report", lambda: SemVer("9" * 500)),
    ("bad-item", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG, LONG, 1])),
    ("bad-keyword", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG], bogus=1)),
    ("bad-number", lambda: SemVer(major=1, minor=2, patch=-1, rc=[LONG])),
    ("bad-setter", lambda: setattr(TARGET, "rc", [LONG, LONG, None])),
    ("wrong-kind", lambda: SemVer(Version(Other(value=LONG)))),
    ("foreign", lambda: SemVer(LONG.encode())),
]


@pytest.mark.skipif(SANITIZED, reason="the address sanitizer holds freed memory in quarantine")
@pytest.mark.parametrize("call", [c for _, c in REPEATED_CALLS], ids=[n for n, _ in REPEATED_CALLS])
def test_repeated_calls_do_not_grow_memory(call):
    def run(times):
        for _ in range(times):
            try:
                call()
            except (RuntimeError, TypeError, ValueError, OverflowError):
                pass

    run(2000)
    before = resident_bytes()
    run(20000)
    # A leak of the 500-character texts involved would be 10 MB or more.
    assert resident_bytes() - before < 4 * 1024 * 1024
