"""The constructor rules that the four classes share: the shape of the call, the keyword form, the
single argument (text, an instance, a Version, anything else), and copies."""

import pytest

import vedra
from support import (
    DotSeparated, Other, Outer, SemVer, Sequence, Text, Version, case_id, cpython_only,
    index_error_message, internal_fault, semver,
)


CLASSES = [Version, SemVer, DotSeparated, Other]
KINDS = [SemVer, DotSeparated, Other]  # the classes with a keyword form
NOT_BOTH = "Constructor expects *args or **kwargs, but not both"
OUT_OF_RANGE = "out of range integral type conversion attempted"
NOT_A_VEC = "Can't extract `str` to `Vec`"


def name_of(cls):
    return cls.__name__


def forward(cls, *args, **kwargs):
    """A wrapper that forwards what it is given, as decorators and factories do: `**kwargs` is
    passed on even when it holds nothing."""
    return cls(*args, **kwargs)


def base(**extra):
    return dict(major=1, minor=2, patch=3, **extra)


class Index:
    """An object with `__index__`: still not a text."""

    def __index__(self):
        return 1


class Spelled(str):
    """A keyword whose str() differs from how the caller spelled it."""

    def __str__(self):
        return "OVERRIDDEN"


# --- refused calls: a table per rule, checked by one test -------------------------------------------

# class, positional arguments, keywords, exception class, message
CALL_SHAPES = [
    # No argument; a keyword mapping without entries counts as none.
    *[(cls, (), {}, ValueError, f"{cls.__name__}() requires arguments") for cls in CLASSES],
    # Keywords together with positional arguments.
    (SemVer, ("1.2.3",), {"major": 1}, TypeError, NOT_BOTH),
    (SemVer, (1, 2, 3), {"major": 1}, TypeError, NOT_BOTH),
    (SemVer, ("x",), {"bogus": 1}, TypeError, NOT_BOTH),
    (DotSeparated, ("1.2",), {"parts": ["1"]}, TypeError, NOT_BOTH),
    (DotSeparated, ("1.2",), {"extra": 1}, TypeError, NOT_BOTH),
    (DotSeparated, ("1", "2"), {"parts": ["1"]}, TypeError, NOT_BOTH),
    (Other, ("abc",), {"value": "abc"}, TypeError, NOT_BOTH),
    (Other, ("a",), {"extra": 1}, TypeError, NOT_BOTH),
    # Version refuses any keyword first, whatever the argument count; then counts to one.
    (Version, (), {"text": "1.2.3"}, TypeError,
     "Version.__new__() got an unexpected keyword argument 'text'"),
    (Version, ("1.2.3",), {"text": "x"}, TypeError,
     "Version.__new__() got an unexpected keyword argument 'text'"),
    (Version, ("1", "2"), {"text": "x"}, TypeError,
     "Version.__new__() got an unexpected keyword argument 'text'"),
    (Version, (), {"b": 1, "a": 2}, TypeError,
     "Version.__new__() got an unexpected keyword argument 'b'"),
    (Version, (SemVer("1.2.3"),), {"version": 1}, TypeError,
     "Version.__new__() got an unexpected keyword argument 'version'"),
    (Version, ("1.2.3", "4"), {}, ValueError, "Version() requires arguments"),
    (Version, ("1", "2", "3"), {}, ValueError, "Version() requires arguments"),
    # An unknown keyword is named as the caller spelled it, not by its str().
    (SemVer, (), {**base(), Spelled("bogus"): 1}, ValueError,
     "'bogus' is an invalid keyword argument for SemVer()"),
    (DotSeparated, (), {"parts": ["1"], Spelled("bogus"): 1}, ValueError,
     "'bogus' is an invalid keyword argument for DotSeparated()"),
    (Other, (), {"value": "x", Spelled("bogus"): 1}, ValueError,
     "'bogus' is an invalid keyword argument for Other()"),
]

# class, keywords, exception class, message (None: not checked). Each keyword is read and
# converted in the class's order, so an earlier keyword's error hides a later one, and a missing
# keyword hides an unknown one; unknown keys are looked for last, in the mapping's order.
KEYWORD_REFUSED = [
    # SemVer
    (SemVer, dict(minor=2, patch=3), TypeError, "Missing required keyword argument 'major'"),
    (SemVer, dict(major=1, patch=3), TypeError, "Missing required keyword argument 'minor'"),
    (SemVer, dict(major=1, minor=2), TypeError, "Missing required keyword argument 'patch'"),
    (SemVer, dict(bogus=1), TypeError, "Missing required keyword argument 'major'"),
    (SemVer, dict(major=1, bogus=2), TypeError, "Missing required keyword argument 'minor'"),
    (SemVer, dict(MAJOR=1, minor=2, patch=3), TypeError, "Missing required keyword argument 'major'"),
    (SemVer, dict(major=1, minor=2, rc="x"), TypeError, "Missing required keyword argument 'patch'"),
    (SemVer, base(bogus=2), ValueError, "'bogus' is an invalid keyword argument for SemVer()"),
    (SemVer, base(MAJOR=1), ValueError, "'MAJOR' is an invalid keyword argument for SemVer()"),
    (SemVer, base(pre=["a"]), ValueError, "'pre' is an invalid keyword argument for SemVer()"),
    (SemVer, dict(zz=1, major=1, minor=2, patch=3, aa=2), ValueError,
    "'zz' is an invalid keyword argument for SemVer()"),
    (SemVer, dict(major=-1, minor=0, patch=0, bogus=1), OverflowError, OUT_OF_RANGE),
    (SemVer, base(rc="x", bogus=1), TypeError, NOT_A_VEC),
    (SemVer, dict(major=-1, minor=2**32), OverflowError, OUT_OF_RANGE),
    (SemVer, dict(major=1, minor=-1, patch=2**32), OverflowError, OUT_OF_RANGE),
    (SemVer, base(rc=1, meta="x"), TypeError, "'int' object cannot be converted to 'Sequence'"),
    (SemVer, base(meta="x"), TypeError, NOT_A_VEC),
    (SemVer, dict(major="x", minor=2), TypeError, index_error_message("x")),
    # DotSeparated
    (DotSeparated, {"parts": "1.2"}, TypeError, "Can't extract `str` to `Vec`"),
    (DotSeparated, {"parts": Text("1.2")}, TypeError, "Can't extract `str` to `Vec`"),
    (DotSeparated, {"parts": None}, TypeError, "'NoneType' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": 5}, TypeError, "'int' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": {"a"}}, TypeError, "'set' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": {"a": 1}}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": (p for p in "ab")}, TypeError, "'generator' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": [1, 2]}, TypeError, "'int' object cannot be converted to 'PyString'"),
    (DotSeparated, {"parts": ["a", None]}, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    (DotSeparated, {"parts": b"ab"}, TypeError, "'int' object cannot be converted to 'PyString'"),
    (DotSeparated, {"parts": ["a", b"b"]}, TypeError, "'bytes' object cannot be converted to 'PyString'"),
    (DotSeparated, {"parts": [Outer.Inner()]}, TypeError, "'Outer.Inner' object cannot be converted to 'PyString'"),
    (DotSeparated, {"parts": Outer.Inner()}, TypeError, "'Outer.Inner' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"part": ["1"]}, ValueError, "invalid input to argument 'parts'"),
    (DotSeparated, {"Parts": ["1"]}, ValueError, "invalid input to argument 'parts'"),
    (DotSeparated, {"extra": 1}, ValueError, "invalid input to argument 'parts'"),
    (DotSeparated, {"parts": ["1"], "extra": 1}, ValueError, "'extra' is an invalid keyword argument for DotSeparated()"),
    (DotSeparated, {"extra": 1, "parts": ["1"]}, ValueError, "'extra' is an invalid keyword argument for DotSeparated()"),
    (DotSeparated, {"parts": ["1"], "b": 1, "a": 2}, ValueError, "'b' is an invalid keyword argument for DotSeparated()"),
    # The conversion runs before the keys are examined.
    (DotSeparated, {"parts": 5, "extra": 1}, TypeError, "'int' object cannot be converted to 'Sequence'"),
    (DotSeparated, {"parts": Sequence("ok", item_error=KeyError("k")), "extra": 1}, KeyError, "'k'"),
    (DotSeparated, {"parts": ["a", "\udc80"]}, UnicodeEncodeError, None),
    # Other
    (Other, {"value": 5}, TypeError, "'int' object cannot be converted to 'PyString'"),
    (Other, {"value": None}, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    (Other, {"value": b"x"}, TypeError, "'bytes' object cannot be converted to 'PyString'"),
    (Other, {"value": ["a"]}, TypeError, "'list' object cannot be converted to 'PyString'"),
    (Other, {"value": Outer.Inner()}, TypeError, "'Outer.Inner' object cannot be converted to 'PyString'"),
    (Other, {"extra": 1}, ValueError, "invalid input to argument 'value'"),
    (Other, {"Value": "x"}, ValueError, "invalid input to argument 'value'"),
    (Other, {"value": "x", "extra": 1}, ValueError, "'extra' is an invalid keyword argument for Other()"),
    (Other, {"extra": 1, "value": "x"}, ValueError, "'extra' is an invalid keyword argument for Other()"),
    (Other, {"value": "x", "b": 1, "a": 1}, ValueError, "'b' is an invalid keyword argument for Other()"),
    (Other, {"value": 5, "extra": 1}, TypeError, "'int' object cannot be converted to 'PyString'"),
    (Other, {"value": "\ud800"}, UnicodeEncodeError, None),
]


# class, argument, the type name in the message
FOREIGN = [
    (Version, 42, "int"),
    (Version, 1.5, "float"),
    (Version, ["1", "2"], "list"),
    (Version, None, "NoneType"),
    (Version, b"1.2.3", "bytes"),
    (Version, Outer.Inner(), "Inner"),
    (Version, Version, "type"),
    (SemVer, None, "NoneType"),
    (SemVer, b"1.2.3", "bytes"),
    (SemVer, bytearray(b"1.2.3"), "bytearray"),
    (SemVer, 1, "int"),
    (SemVer, 1.5, "float"),
    (SemVer, [1, 2, 3], "list"),
    (SemVer, ("1", "2", "3"), "tuple"),
    (SemVer, {"major": 1}, "dict"),
    (SemVer, Outer.Inner(), "Inner"),
    (SemVer, DotSeparated(parts=["1", "2", "3"]), "DotSeparated"),
    (SemVer, Other(value="x"), "Other"),
    (DotSeparated, ["1", "2"], "list"),
    (DotSeparated, ("1", "2"), "tuple"),
    (DotSeparated, None, "NoneType"),
    (DotSeparated, 12, "int"),
    (DotSeparated, 1.2, "float"),
    (DotSeparated, b"1.2", "bytes"),
    (DotSeparated, Outer.Inner(), "Inner"),
    (DotSeparated, SemVer("1.2.3"), "SemVer"),
    (DotSeparated, Other("abc"), "Other"),
    (Other, SemVer("1.2.3"), "SemVer"),
    (Other, DotSeparated("1.2"), "DotSeparated"),
    (Other, None, "NoneType"),
    (Other, 5, "int"),
    (Other, b"abc", "bytes"),
    (Other, ["abc"], "list"),
    (Other, Outer.Inner(), "Inner"),
]


# class, the Version it is given (of another kind)
WRONG_KIND = [
    (SemVer, Version("1.2")),
    (SemVer, Version("foo_bar")),
    (SemVer, Version("4294967296.0.0")),
    (SemVer, Version(DotSeparated(parts=["1", "2"]))),
    (SemVer, Version(Other(value="x"))),
    (DotSeparated, Version("1.2.3")),
    (DotSeparated, Version("v1.2.3-rc+b")),
    (DotSeparated, Version("foo_bar")),
    (DotSeparated, Version("x_")),
    (DotSeparated, Version("ä")),
    (Other, Version("abc")),
    (Other, Version("1.2.3")),
    (Other, Version("")),
    (Other, Version("1.2")),
]


SURROGATES = [
    (SemVer, "\ud800"),
    (SemVer, "1.2.3-\udc80"),
    (SemVer, "\udfff1.2.3"),
    (DotSeparated, "1.\ud800"),
    (Version, "1.2.\udcff"),
]

REFUSED_CALLS = [
    *CALL_SHAPES,
    *[(cls, (), keywords, error, message) for cls, keywords, error, message in KEYWORD_REFUSED],
    *[(cls, (argument,), {}, TypeError, f"Cannot construct {cls.__name__} from type '{name}'")
      for cls, argument, name in FOREIGN],
    *[(cls, (version,), {}, TypeError, f"Expected {cls.__name__}; found {version!r}")
      for cls, version in WRONG_KIND],
    *[(cls, (text,), {}, UnicodeEncodeError, None) for cls, text in SURROGATES],
]


# The ways a call reaches a class: a call (its vectorcall entry; a wrapper's `**kwargs` becomes
# names and values on the way), and `type.__call__` or `__new__` itself (a tuple and a mapping).
CALL_PATHS = {
    "call": forward,
    "type.__call__": lambda cls, *args, **keywords: type.__call__(cls, *args, **keywords),
    "__new__": lambda cls, *args, **keywords: cls.__new__(cls, *args, **keywords),
}


@pytest.fixture(params=list(CALL_PATHS), ids=list(CALL_PATHS))
def make(request):
    return CALL_PATHS[request.param]


@pytest.mark.parametrize(
    "cls, args, keywords, error, message",
    REFUSED_CALLS,
    ids=[f"{c.__name__}{case_id(a)}{case_id(k)}" for c, a, k, _, _ in REFUSED_CALLS],
)
def test_refused_call(make, cls, args, keywords, error, message):
    with pytest.raises(error) as caught:
        make(cls, *args, **keywords)
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value) == message


# class, positional arguments, keywords: calls that make an instance, by every form.
ACCEPTED_CALLS = [
    (SemVer, ("v1.2.3-rc.1+b.2",), {}),
    (SemVer, (SemVer("1.2.3-a"),), {}),
    (SemVer, (Version("1.2.3+b"),), {}),
    (SemVer, (), base()),
    (SemVer, (), base(rc=("a", "1"), meta=None)),
    (SemVer, (), {"patch": 3, "meta": ["m"], "minor": 2, "major": 1}),
    (DotSeparated, ("1.2.3.4",), {}),
    (DotSeparated, ("",), {}),
    (DotSeparated, (Version("1.2"),), {}),
    (DotSeparated, (), {"parts": ["x y", ""]}),
    (Other, ("ab_c",), {}),
    (Other, (Version("x_"),), {}),
    (Other, (), {"value": ""}),
    (Version, ("1.2.3.4",), {}),
    (Version, ("1.2.3",), {}),
    (Version, ("ab_c",), {}),
    (Version, (SemVer("1.2.3"),), {}),
    (Version, (DotSeparated(parts=["a"]),), {}),
    (Version, (Version("1.2"),), {}),
]


@pytest.mark.parametrize(
    "cls, args, keywords",
    ACCEPTED_CALLS,
    ids=[f"{c.__name__}{case_id(a)}{case_id(k)}" for c, a, k in ACCEPTED_CALLS],
)
def test_every_call_path_makes_the_same_instance(make, cls, args, keywords):
    made = make(cls, *args, **keywords)
    assert type(made) is cls
    assert repr(made) == repr(cls(*args, **keywords))


def test_keywords_are_matched_by_text_when_not_interned():
    # Names built at run time are not interned: they still name the fields.
    names = ["".join(reversed(name)) for name in ("rojam", "ronim", "hctap", "cr")]
    made = SemVer(**dict(zip(names, (1, 2, 3, ["a"]))))
    assert repr(made) == repr(SemVer("1.2.3-a"))


ACCEPTED_TEXTS = [(Version, "1.2.3"), (SemVer, "1.2.3"), (DotSeparated, "1.2"), (Other, "abc")]


@pytest.mark.parametrize("cls, text", ACCEPTED_TEXTS, ids=[c.__name__ for c, _ in ACCEPTED_TEXTS])
def test_an_empty_keyword_mapping_is_no_keywords(cls, text):
    # Wrappers forward `**kwargs` whether or not they hold anything.
    assert repr(forward(cls, text)) == repr(cls(text))
    assert repr(cls(text, **{})) == repr(cls(text))
    assert repr(forward(cls, cls(text))) == repr(cls(text))
    refused = pytest.raises(RuntimeError, cls, "x y")
    assert str(refused.value).startswith("Error: \n")


@pytest.mark.parametrize(
    "cls, version, message",
    [
        (SemVer, Version("1.2"),
         'Expected SemVer; found Version::DotSeparated { parts: ["1", "2"] }'),
        (SemVer, Version("foo_bar"),
         'Expected SemVer; found Version::Other { value: "foo_bar" }'),
        (SemVer, Version(DotSeparated(parts=['a"b'])),
         'Expected SemVer; found Version::DotSeparated { parts: ["a\\"b"] }'),
        (DotSeparated, Version("1.2.3"),
         "Expected DotSeparated; found "
         "Version::SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }"),
        (Other, Version(""), "Expected Other; found Version::DotSeparated { parts: [] }"),
        (Other, Version("abc"),
         'Expected Other; found Version::DotSeparated { parts: ["abc"] }'),
    ],
    ids=["semver-dot", "semver-other", "semver-escaped", "dot-semver", "other-empty-dot",
         "other-dot"],
)
def test_wrong_kind_messages_spelled_out(cls, version, message):
    # The rows of WRONG_KIND take the message from repr(); here it is written out.
    with pytest.raises(TypeError) as caught:
        cls(version)
    assert str(caught.value) == message



# Calls that only the C API can make: keyword mappings with a key that is not a `str`. Class,
# positional arguments and keywords, as Python expressions for the child process.
NON_STR_KEYS = [
    ("SemVer", "()", '{"major": 1, "minor": 2, "patch": 3, 3.5: 5}'),
    ("SemVer", "()", '{3.5: 5, "major": 1, "minor": 2, "patch": 3}'),
    ("SemVer", '("1.2.3",)', "{None: 1}"),
    ("DotSeparated", "()", '{"parts": ["1"], (1, 2): 1}'),
    ("Other", "()", '{"value": "x", object(): 1}'),
    ("Version", '("1.2.3",)', "{3.5: 1}"),
    ("Version", "()", '{b"text": 1}'),
]


@cpython_only("only a call through the C API passes such keys")
def test_a_keyword_that_is_not_a_str_is_refused(run_child):
    # Such a key once crashed the process while its message was made: so in a child process.
    code = """
        import ctypes
        call = ctypes.pythonapi.PyObject_Call
        call.restype = ctypes.py_object
        call.argtypes = (ctypes.py_object, ctypes.py_object, ctypes.py_object)
        for name, args, keywords in CASES:
            try:
                call(getattr(V, name), eval(args), eval(keywords))
            except BaseException as error:
                out.append([type(error).__name__, str(error)])
            else:
                out.append(None)
    """
    result = run_child(code, prelude=f"CASES = {NON_STR_KEYS!r}\n")
    assert result.out == [["TypeError", "keywords must be strings"]] * len(NON_STR_KEYS)

# The keyword mapping that `__new__` receives belongs to the caller, and a conversion's Python code
# can reach it (here through the garbage collector) and change it: the construction works on the
# keywords as they were at the call. Each change is made by `major`'s `__index__`, before the other
# keywords are read.
MAPPING_CHANGES = {
    "bytes-key": "d[b'major'] = 0",
    "int-key": "d[5] = 0",
    "cleared": "d.clear()",
    "values-replaced": "d['patch'] = 'x'; d['rc'] = None; d['meta'] = 5",
    "unknown-added": "d['bogus'] = 1",
    "keys-removed": "del d['minor'], d['rc']",
}


def test_keyword_mapping_changed_during_conversion(run_child):
    # A key that is not a `str` once was read as one (a crash): so in a child process.
    code = """
        import gc
        class Changes:
            def __init__(self, change):
                self.change = change
            def __index__(self):
                for d in gc.get_referrers(self):
                    if isinstance(d, dict) and "major" in d:
                        exec(self.change, {"d": d})
                return 7
        for change in CHANGES:
            try:
                # The lists are referenced by the mapping alone.
                made = V.SemVer.__new__(V.SemVer, major=Changes(change), minor=1, patch=2,
                                        rc=["rc" + str(1)], meta=["m" + str(2)])
            except BaseException as error:
                out.append([type(error).__name__, str(error)])
            else:
                out.append(repr(made))
    """
    result = run_child(code, prelude=f"CHANGES = {list(MAPPING_CHANGES.values())!r}\n")
    assert result.out == [repr(SemVer("7.1.2-rc1+m2"))] * len(MAPPING_CHANGES)


# --- the internal fault of several positional arguments --------------------------------------


SEVERAL = [
    (SemVer, (1, 2, 3)),
    (SemVer, ("1", "2")),
    (SemVer, ("1.2.3", "1.2.3")),
    (DotSeparated, ("a", "b")),
    (DotSeparated, ("1.2", "3", "4")),
    (DotSeparated, (None, None)),
    (Other, ("a", "b")),
    (Other, ("a", "b", "c")),
]


@pytest.mark.parametrize(
    "cls, args", SEVERAL, ids=[f"{c.__name__}{a}" for c, a in SEVERAL]
)
def test_several_positional_arguments_are_an_internal_fault(capfd, cls, args):
    capfd.readouterr()
    fault = internal_fault(lambda: cls(*args))
    assert str(fault) == "not yet implemented"
    assert fault.args == ("not yet implemented",)
    assert "not yet implemented" in capfd.readouterr().err


@pytest.mark.parametrize("cls", KINDS, ids=name_of)
def test_internal_fault_passes_through_except_exception(cls):
    reached = []
    with pytest.raises(BaseException) as caught:
        try:
            cls("1", "2")
        except Exception:  # noqa: BLE001 - the fault must not land here
            reached.append("caught")
    assert reached == []
    assert type(caught.value).__name__ == "InternalFault"


def test_internal_fault_is_one_class_and_not_exported():
    classes = set()
    for cls in KINDS:
        try:
            cls("1", "2")
        except BaseException as fault:  # noqa: BLE001
            classes.add(type(fault))
    assert len(classes) == 1
    fault_class = classes.pop()
    assert "BaseException" in (fault_class.__doc__ or "")
    for module in (vedra, vedra.package, vedra.package.version):
        assert not hasattr(module, "InternalFault")
        assert fault_class not in vars(module).values()


# --- values that the constructors take -------------------------------------------------------


# class, keywords, the property that holds the keyword's value, what it reads back
KEYWORD_ACCEPTED = [
    (DotSeparated, {"parts": ["1", "2", "beta"]}, "parts", ["1", "2", "beta"]),
    (DotSeparated, {"parts": ()}, "parts", []),
    (DotSeparated, {"parts": []}, "parts", []),
    (DotSeparated, {"parts": ("a", "b")}, "parts", ["a", "b"]),
    (DotSeparated, {"parts": ["a b", "", "x.y", "ü\n"]}, "parts", ["a b", "", "x.y", "ü\n"]),
    (DotSeparated, {"parts": [Text("t")]}, "parts", ["t"]),
    (Other, {"value": "anything at all"}, "value", "anything at all"),
    (Other, {"value": ""}, "value", ""),
    (Other, {"value": "1.2.3"}, "value", "1.2.3"),
    (Other, {"value": "a\nb"}, "value", "a\nb"),
    (Other, {"value": Text("sub")}, "value", "sub"),
]


@pytest.mark.parametrize(
    "cls, keywords, name, stored",
    KEYWORD_ACCEPTED,
    ids=[f"{c.__name__}-{case_id(k)}" for c, k, _, _ in KEYWORD_ACCEPTED],
)
def test_keyword_form_stores_values_unchecked(cls, keywords, name, stored):
    value = cls(**keywords)
    read = getattr(value, name)
    assert read == stored
    assert all(type(item) is str for item in (read if isinstance(read, list) else [read]))
    assert str(value) == (".".join(stored) if isinstance(stored, list) else stored)


STR_SUBCLASS = [(Version, "1.2.3"), (SemVer, "1.2.3-a"), (DotSeparated, "1.2"), (Other, "abc")]


@pytest.mark.parametrize("cls, text", STR_SUBCLASS, ids=[c.__name__ for c, _ in STR_SUBCLASS])
def test_str_subclass_is_parsed_by_its_text(cls, text):
    value = cls(Text(text))
    assert type(value) is cls
    assert repr(value) == repr(cls(text))
    assert str(value) == text
    if cls is Other:
        assert type(value.value) is str


def test_str_subclass_failure_reports_its_text():
    with pytest.raises(RuntimeError) as caught:
        SemVer(Text("1.x.3"))
    assert " 1 │ 1.x.3\n" in str(caught.value)


def test_failed_construction_leaves_no_object_behind():
    # Refusals raise before any instance exists; a new object afterwards is unaffected.
    for call in (lambda: SemVer("1.x"), lambda: SemVer(major=-1, minor=0, patch=0)):
        with pytest.raises((RuntimeError, OverflowError)):
            call()
    assert str(SemVer("1.2.3")) == "1.2.3"


# --- copies of an instance of the class -------------------------------------------------------------

# class, text, a property and a value to set it to
OWN_COPIES = [
    (SemVer, "1.2.3-a+b", "major", 9),
    (SemVer, "1.2.3-a+b", "rc", ["z"]),
    (SemVer, "1.2.3-a+b", "meta", None),
    (DotSeparated, "1.2.3", "parts", ["9"]),
    (Other, "abc", "value", "changed"),
]


@pytest.mark.parametrize(
    "cls, text, field, value", OWN_COPIES, ids=[f"{c.__name__}-{f}" for c, _, f, _ in OWN_COPIES]
)
def test_copy_of_an_instance_is_equal_and_independent(cls, text, field, value):
    a = cls(text)
    b = cls(a)
    assert type(b) is cls
    assert b == a and b is not a
    assert repr(b) == repr(a) and str(b) == text
    setattr(b, field, value)
    assert str(a) == text
    c = cls(a)
    setattr(a, field, value)
    assert str(c) == text


def test_copy_of_a_version_is_equal_and_distinct():
    v = Version("1.2.3-a")
    w = Version(v)
    assert w == v and w is not v
    assert repr(w) == repr(v)


@pytest.mark.parametrize(
    "source",
    [lambda: DotSeparated(parts=["a b", ""]), lambda: Other(value="a b"), lambda: semver(1, 2, 3, ["a b"])],
    ids=["DotSeparated", "Other", "SemVer"],
)
def test_copy_keeps_contents_the_grammar_would_refuse(source):
    a = source()
    assert repr(type(a)(a)) == repr(a)


# --- a Version holding the class's kind, and Version from any instance ----------------------------

# class, text that Version reads as that class's kind, a property and a value to set it to
FROM_VERSION = [
    (SemVer, "1.2.3", "major", 9),
    (SemVer, "1.2.3-a+b", "rc", ["z"]),
    (DotSeparated, "1.2", "parts", ["changed"]),
    (DotSeparated, "", "parts", ["changed"]),
    (DotSeparated, "abc", "parts", ["changed"]),
    (DotSeparated, "1.2.3.4", "parts", ["changed"]),
    (Other, "foo_bar", "value", "changed"),
    (Other, "_", "value", "changed"),
    (Other, "ä", "value", "changed"),
    (Other, "日本", "value", "changed"),
]


@pytest.mark.parametrize(
    "cls, text, field, value",
    FROM_VERSION,
    ids=[f"{c.__name__}-{t!r}" for c, t, _, _ in FROM_VERSION],
)
def test_from_a_version_holding_its_kind(cls, text, field, value):
    v = Version(text)
    x = cls(v)
    assert type(x) is cls
    assert x == cls(text) and repr(x) == repr(cls(text))
    setattr(x, field, value)
    assert str(v) == text
    assert repr(cls(v)) == repr(cls(text))


# the source of a Version, and a change to the source that the Version must not see
VERSION_SOURCES = [
    (lambda: SemVer("1.2.3-rc.1+b"), lambda s: setattr(s, "rc", None)),
    (lambda: SemVer("1.2.3-a"), lambda s: setattr(s, "major", 2)),
    (lambda: DotSeparated("1.2"), lambda d: setattr(d, "parts", ["c"])),
    (lambda: DotSeparated(""), lambda d: setattr(d, "parts", ["c"])),
    (lambda: Other("foo_bar"), lambda o: setattr(o, "value", "changed")),
    (lambda: Version("1.2.3"), None),
    (lambda: Version("abc"), None),
    (lambda: Version("ä"), None),
]


@pytest.mark.parametrize(
    "make, change",
    VERSION_SOURCES,
    ids=["SemVer", "SemVer-rc", "DotSeparated", "DotSeparated-empty", "Other", "Version-SemVer",
         "Version-DotSeparated", "Version-Other"],
)
def test_version_from_an_instance_of_each_class(make, change):
    source = make()
    text, debug = str(source), repr(source)
    v = Version(source)
    assert v == Version(text)
    assert str(v) == text
    assert repr(v) == (debug if debug.startswith("Version::") else "Version::" + debug)
    back = type(source)(v)
    assert back == source and repr(back) == debug
    if change is not None:
        change(source)
        assert str(v) == text and repr(Version(v)) == repr(v)
        assert type(source)(v) == make()


# a value no grammar gives, its text and its debug form inside a Version
UNPARSABLE_SOURCES = [
    (lambda: DotSeparated(parts=["a b"]), "a b", 'DotSeparated { parts: ["a b"] }'),
    (lambda: DotSeparated(parts=[]), "", "DotSeparated { parts: [] }"),
    (lambda: Other(value=""), "", 'Other { value: "" }'),
    (lambda: Other(value="1.2.3"), "1.2.3", 'Other { value: "1.2.3" }'),
    (lambda: semver(1, 2, 3, ["a.b"]), "1.2.3-a.b",
     'SemVer { major: 1, minor: 2, patch: 3, rc: Some(["a.b"]), meta: None }'),
    (lambda: semver(1, 2, 3, ["not valid"]), "1.2.3-not valid",
     'SemVer { major: 1, minor: 2, patch: 3, rc: Some(["not valid"]), meta: None }'),
]


@pytest.mark.parametrize(
    "make, text, debug",
    UNPARSABLE_SOURCES,
    ids=["spaced-part", "no-parts", "empty-other", "other-looking-like-semver", "dotted-rc",
         "spaced-rc"],
)
def test_values_the_grammar_would_refuse_are_copied_unchanged(make, text, debug):
    source = make()
    v = Version(source)
    assert str(v) == text
    assert repr(v) == "Version::" + debug
    back = type(source)(v)
    assert repr(back) == debug and str(back) == text
    # The Version is a copy: a change to its source does not reach it.
    if isinstance(source, SemVer):
        source.rc = ["c"]
    elif isinstance(source, DotSeparated):
        source.parts = ["c"]
    else:
        source.value = "c"
    assert str(v) == text and repr(v) == "Version::" + debug
