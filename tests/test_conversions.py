"""The value conversions that keywords and property setters share, and the setter protocol."""

import array

import pytest

from support import (
    LIST_PROPERTIES, MAKE, DotSeparated, Other, Outer, SemVer, Sequence, Text, case_id,
    index_error_message, semver,
)


OUT_OF_RANGE = "out of range integral type conversion attempted"
NOT_A_VEC = "Can't extract `str` to `Vec`"


def interpreter_long_overflow():
    """The running interpreter's own OverflowError for an int outside a C long, which a number
    passes through on its way to a field ("Python int too large to convert to C long" on CPython)."""
    try:
        array.array("l", [2**63])
    except OverflowError as error:
        return str(error)
    raise AssertionError("a C long held 2**63")


LONG_OVERFLOW = interpreter_long_overflow()


def base(**extra):
    return dict(major=1, minor=2, patch=3, **extra)


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def caused_type_error():
    """A TypeError whose cause is another error."""
    try:
        raise TypeError("inner") from ValueError("root")
    except TypeError as error:
        return error


# --- unsigned 32-bit numbers ----------------------------------------------------------------------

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


# --- lists of texts ---------------------------------------------------------------------------------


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


class ListOfTexts(list):
    """A list subclass: not read in place like a list, but iterated."""


class CountedIteration(Sequence):
    """A sequence that counts how often it is iterated."""

    iterations = 0

    def __iter__(self):
        CountedIteration.iterations += 1
        return iter(self.items)


# Lists of every length around the eight texts kept inline, through each kind of sequence; the
# texts are read before the list is made, from objects that must still be alive then.
LONG_LISTS = [[f"p{i}" * (1 + i % 3) for i in range(count)] for count in (1, 7, 8, 9, 64)]
SEQUENCE_KINDS = {
    "list": list,
    "tuple": tuple,
    "list subclass": ListOfTexts,
    "sequence": lambda texts: Sequence(*texts),
    "str subclasses": lambda texts: [Text(text) for text in texts],
    "made on the fly": lambda texts: Sequence(*(f"{text}" for text in texts)),
}


@pytest.mark.parametrize("kind", list(SEQUENCE_KINDS))
@pytest.mark.parametrize("texts", LONG_LISTS, ids=[f"{len(t)} texts" for t in LONG_LISTS])
def test_lists_of_any_length_round_trip(kind, texts):
    s = SemVer(**base(rc=SEQUENCE_KINDS[kind](texts)))
    assert s.rc == texts
    d = DotSeparated(parts=["x"])
    d.parts = SEQUENCE_KINDS[kind](texts)
    assert d.parts == texts
    assert DotSeparated(".".join(texts)).parts == texts


def test_a_sequence_is_iterated_once():
    CountedIteration.iterations = 0
    SemVer(**base(rc=CountedIteration(*"abcdefghij")))
    assert CountedIteration.iterations == 1


# value for `rc`, exception class, message
LISTS_REFUSED = [
    ("alpha", TypeError, NOT_A_VEC),
    ("", TypeError, NOT_A_VEC),
    (Text("1.2.3"), TypeError, NOT_A_VEC),
    (["alpha", 1], TypeError, "'int' object cannot be converted to 'PyString'"),
    ([None], TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ([b"a"], TypeError, "'bytes' object cannot be converted to 'PyString'"),
    ([Outer.Inner()], TypeError, "'Outer.Inner' object cannot be converted to 'PyString'"),
    (b"ab", TypeError, "'int' object cannot be converted to 'PyString'"),
    (bytearray(b"a"), TypeError, "'int' object cannot be converted to 'PyString'"),
    (range(2), TypeError, "'int' object cannot be converted to 'PyString'"),
    ({"a"}, TypeError, "'set' object cannot be converted to 'Sequence'"),
    ({"a": "b"}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    (1, TypeError, "'int' object cannot be converted to 'Sequence'"),
    (generator(), TypeError, "'generator' object cannot be converted to 'Sequence'"),
    (Outer.Inner(), TypeError, "'Outer.Inner' object cannot be converted to 'Sequence'"),
    (Sequence("a", item_error=KeyError("boom")), KeyError, "'boom'"),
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
    error = caused_type_error()
    with pytest.raises(TypeError) as caught:
        SemVer(**base(rc=Sequence(item_error=error)))
    assert caught.value is error
    assert str(caught.value) == "inner"
    assert type(caught.value.__cause__) is ValueError


# Every way a list of texts reaches an object: a keyword, or a setter.
LIST_PATHS = {
    "SemVer(rc=...)": lambda value: SemVer(**base(rc=value)).rc,
    "DotSeparated(parts=...)": lambda value: DotSeparated(parts=value).parts,
    "SemVer.meta = ...": lambda value: assign(semver(1, 2, 3), "meta", value),
    "DotSeparated.parts = ...": lambda value: assign(DotSeparated("1.2"), "parts", value),
}


def assign(target, name, value):
    setattr(target, name, value)
    return getattr(target, name)


class Interrupt(BaseException):
    """An exception that, like KeyboardInterrupt, is no Exception."""


# what `len()` raises, and whether the conversion drops it (it reads the sequence all the same)
LENGTH_ERRORS = [
    (ValueError("no length"), True),
    (RuntimeError("no length"), True),
    (TypeError("no length"), True),
    (KeyboardInterrupt(), False),
    (SystemExit(3), False),
    (Interrupt(), False),
]


@pytest.mark.parametrize("path", LIST_PATHS)
@pytest.mark.parametrize("error, dropped", LENGTH_ERRORS, ids=[repr(e) for e, _ in LENGTH_ERRORS])
def test_a_failing_length(path, error, dropped):
    # The length only sizes the result, so an ordinary error there is dropped; an interrupt or an
    # exit must reach the caller, as it does from list().
    value = Sequence("p0", "p1", length_error=error)
    if dropped:
        assert LIST_PATHS[path](value) == ["p0", "p1"]
    else:
        with pytest.raises(type(error)) as caught:
            LIST_PATHS[path](value)
        assert caught.value is error


class Changing:
    """A sequence whose reads change it: `__getitem__` runs `change(items, index)` first. Its
    length is only what `len()` said when it was asked."""

    def __init__(self, items, change):
        self.items = list(items)
        self.change = change

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        self.change(self.items, index)
        return self.items[index]


# Sequences that change while the conversion reads them; each gives what list() gives.
CHANGING = {
    "grows": lambda: Changing(["p0"], lambda items, i: len(items) < 5 and items.append(f"p{i + 1}")),
    "shrinks": lambda: Changing(["p0", "p1", "p2", "p3"], lambda items, i: items.pop()),
    "emptied": lambda: Changing(["p0", "p1"], lambda items, i: i == 1 and items.clear()),
    # Each text is made afresh and replaced at once: only the conversion keeps it alive.
    "replaced": lambda: Changing(["p0", "p1", "p2"], lambda items, i: items.__setitem__(
        i, "".join(["q", str(i)]))),
}


@pytest.mark.parametrize("path", LIST_PATHS)
@pytest.mark.parametrize("change", CHANGING)
def test_a_sequence_that_changes_while_it_is_read(path, change):
    assert LIST_PATHS[path](CHANGING[change]()) == list(CHANGING[change]())


# --- the setter protocol ----------------------------------------------------------------------------

PROPERTIES = {
    SemVer: ["major", "minor", "patch", "rc", "meta"],
    DotSeparated: ["parts"],
    Other: ["value"],
}


def snapshot(value):
    return {name: getattr(value, name) for name in PROPERTIES[type(value)]}


# class, property, value, what the property reads back
SETTER_ACCEPTS = [
    (SemVer, "major", 7, 7),
    (SemVer, "minor", 0, 0),
    (SemVer, "patch", 4294967295, 4294967295),
    (SemVer, "major", True, 1),
    (SemVer, "rc", ["alpha"], ["alpha"]),
    (SemVer, "rc", ("alpha", "1"), ["alpha", "1"]),
    (SemVer, "rc", [], []),
    (SemVer, "rc", None, None),
    (SemVer, "meta", ["x-y", "z"], ["x-y", "z"]),
    (SemVer, "meta", None, None),
    (SemVer, "meta", [], []),
    (DotSeparated, "parts", ["3", "4"], ["3", "4"]),
    (DotSeparated, "parts", ("a",), ["a"]),
    (DotSeparated, "parts", [], []),
    (DotSeparated, "parts", ["", "x y"], ["", "x y"]),
    (Other, "value", "y", "y"),
    (Other, "value", "", ""),
    (Other, "value", "1.2 x", "1.2 x"),
    (Other, "value", Text("s"), "s"),
]


@pytest.mark.parametrize(
    "cls, name, value, stored",
    SETTER_ACCEPTS,
    ids=[f"{c.__name__}.{n}={case_id(v)}" for c, n, v, _ in SETTER_ACCEPTS],
)
def test_setter_replaces_only_its_field(cls, name, value, stored):
    target = MAKE[cls]()
    before = snapshot(target)
    setattr(target, name, value)
    after = snapshot(target)
    assert after.pop(name) == stored
    before.pop(name)
    assert after == before
    read = getattr(target, name)
    for item in read if isinstance(read, list) else [read]:
        assert type(item) in (int, str, type(None))


# class, property, value, exception class, message ("{index}": the interpreter's message for a
# value that is not an integer; None: not checked)
SETTER_REFUSED = [
    (SemVer, "major", -1, OverflowError, OUT_OF_RANGE),
    (SemVer, "minor", 2**32, OverflowError, OUT_OF_RANGE),
    (SemVer, "patch", 2**40, OverflowError, OUT_OF_RANGE),
    (SemVer, "major", 2**70, OverflowError, LONG_OVERFLOW),
    (SemVer, "major", "3", TypeError, "argument 'new_major': {index}"),
    (SemVer, "minor", 1.5, TypeError, "argument 'new_minor': {index}"),
    (SemVer, "patch", None, TypeError, "argument 'new_patch': {index}"),
    (SemVer, "rc", "alpha", TypeError, "argument 'new_rc': " + NOT_A_VEC),
    (SemVer, "meta", "alpha", TypeError, "argument 'new_meta': " + NOT_A_VEC),
    (SemVer, "rc", ["alpha", 1], TypeError,
     "argument 'new_rc': 'int' object cannot be converted to 'PyString'"),
    (SemVer, "meta", {"a"}, TypeError,
     "argument 'new_meta': 'set' object cannot be converted to 'Sequence'"),
    (SemVer, "rc", 5, TypeError, "argument 'new_rc': 'int' object cannot be converted to 'Sequence'"),
    (SemVer, "meta", [Outer.Inner()], TypeError,
     "argument 'new_meta': 'Outer.Inner' object cannot be converted to 'PyString'"),
    (SemVer, "rc", Sequence("a", item_error=KeyError("boom")), KeyError, "'boom'"),
    (SemVer, "meta", ["\udc80"], UnicodeEncodeError, None),
    (DotSeparated, "parts", "3.4", TypeError, "argument 'new_parts': " + NOT_A_VEC),
    (DotSeparated, "parts", None, TypeError,
     "argument 'new_parts': 'NoneType' object cannot be converted to 'Sequence'"),
    (DotSeparated, "parts", 7, TypeError,
     "argument 'new_parts': 'int' object cannot be converted to 'Sequence'"),
    (DotSeparated, "parts", [1], TypeError,
     "argument 'new_parts': 'int' object cannot be converted to 'PyString'"),
    (DotSeparated, "parts", ["a", Outer.Inner()], TypeError,
     "argument 'new_parts': 'Outer.Inner' object cannot be converted to 'PyString'"),
    (DotSeparated, "parts", Sequence("ok", item_error=TypeError("bad item")), TypeError,
     "argument 'new_parts': bad item"),
    (DotSeparated, "parts", Sequence("ok", item_error=KeyError("k")), KeyError, "'k'"),
    (DotSeparated, "parts", ["\ud800"], UnicodeEncodeError, None),
    (Other, "value", 5, TypeError,
     "argument 'new_value': 'int' object cannot be converted to 'PyString'"),
    (Other, "value", None, TypeError,
     "argument 'new_value': 'NoneType' object cannot be converted to 'PyString'"),
    (Other, "value", ["a"], TypeError,
     "argument 'new_value': 'list' object cannot be converted to 'PyString'"),
    (Other, "value", Outer.Inner(), TypeError,
     "argument 'new_value': 'Outer.Inner' object cannot be converted to 'PyString'"),
    (Other, "value", "\ud800", UnicodeEncodeError, None),
]


@pytest.mark.parametrize(
    "cls, name, value, error, message",
    SETTER_REFUSED,
    ids=[f"{c.__name__}.{n}={case_id(v)}" for c, n, v, _, _ in SETTER_REFUSED],
)
def test_failed_setter_keeps_the_old_value(cls, name, value, error, message):
    target = MAKE[cls]()
    before = snapshot(target)
    with pytest.raises(error) as caught:
        setattr(target, name, value)
    assert type(caught.value) is error
    if message is not None and "{index}" in message:
        message = message.replace("{index}", index_error_message(value))
    if message is not None:
        assert str(caught.value) == message
    assert snapshot(target) == before


@pytest.mark.parametrize(
    "cls, name, value",
    [(SemVer, "major", "3"), (DotSeparated, "parts", "x"), (Other, "value", 5)],
    ids=["SemVer", "DotSeparated", "Other"],
)
def test_setter_type_error_is_replaced_not_chained(cls, name, value):
    with pytest.raises(TypeError) as caught:
        setattr(MAKE[cls](), name, value)
    assert str(caught.value).startswith(f"argument 'new_{name}': ")
    assert caught.value.__cause__ is None
    assert caught.value.__context__ is None


@pytest.mark.parametrize("cls, name", [(SemVer, "rc"), (DotSeparated, "parts")])
def test_setter_type_error_keeps_the_cause_of_the_conversion_error(cls, name):
    inner = caused_type_error()
    target = MAKE[cls]()
    before = snapshot(target)
    with pytest.raises(TypeError) as caught:
        setattr(target, name, Sequence(item_error=inner))
    assert str(caught.value) == f"argument 'new_{name}': inner"
    assert caught.value is not inner
    assert caught.value.__cause__ is inner.__cause__
    assert snapshot(target) == before


ALL_PROPERTIES = [(cls, name) for cls, names in PROPERTIES.items() for name in names]


@pytest.mark.parametrize(
    "cls, name", ALL_PROPERTIES, ids=[f"{c.__name__}.{n}" for c, n in ALL_PROPERTIES]
)
def test_delete_is_refused(cls, name):
    target = MAKE[cls]()
    before = snapshot(target)
    with pytest.raises(AttributeError) as caught:
        delattr(target, name)
    assert str(caught.value) == "can't delete attribute"
    assert snapshot(target) == before


def test_none_empties_optional_lists_only():
    s = MAKE[SemVer]()
    s.rc = None
    s.meta = None
    assert (s.rc, s.meta) == (None, None)
    assert str(s) == "1.2.3"


def test_setters_do_not_apply_the_grammar():
    s = MAKE[SemVer]()
    s.rc = ["a b", ""]
    s.meta = ["x.y"]
    assert str(s) == "1.2.3-a b.+x.y"
    assert s.rc == ["a b", ""]


@pytest.mark.parametrize(
    "cls, name", LIST_PROPERTIES, ids=[f"{c.__name__}.{n}" for c, n in LIST_PROPERTIES]
)
def test_lists_in_and_out_are_copies(cls, name):
    target = MAKE[cls]()
    stored = getattr(target, name)
    got = getattr(target, name)
    assert got == stored and got is not stored
    got.append("x")
    got[0] = "changed"
    got.clear()
    assert getattr(target, name) == stored
    given = ["a", "b"]
    setattr(target, name, given)
    given.append("c")
    assert getattr(target, name) == ["a", "b"]
