"""The module on interpreters that call native code through cffi (PyPy), where crossing the
C API's emulation would cost more than the work itself. The grammars, the failure records, the
reports, the text and debug forms, the fixed texts and the table of the classes and their fields
are the C++ core's, reached through vedra_cffi.h; this file is the layer between Python and it.

From the table it builds what every class shares: the classes themselves (final, immutable, their
docstrings and signatures), their properties with the conversions of each field's type, and the
keyword form (the fields' order, what an absent keyword does, the first unknown key). What is its
own is how each kind of value is held here and ordered (`_SemVerModel` and the others): the layer
compares values itself, since a comparison through the C interface would cost more than it does.
Errors that the interpreter's own operations raise come from the running interpreter.
"""

import array
import operator
import os
import sys
import threading
import types

from cffi import FFI

_LIBS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vedra.libs")
_ffi = FFI()
with open(os.path.join(_LIBS, "vedra_cffi.h"), encoding="utf-8") as _header:
    _ffi.cdef(_header.read())
_lib = _ffi.dlopen(os.path.join(_LIBS, "libvedra_cffi.so"))
# The types that calls allocate, named once: cffi reads a type's name under a lock of its own,
# which a signal handler that makes a value could not take again.
_MESSAGE = _ffi.typeof("char **")
_SIZE = _ffi.typeof("size_t *")
_VALUE = _ffi.typeof("vedra_value *")
_SIZES = _ffi.typeof("int64_t[]")

_SEMVER, _DOT_SEPARATED, _OTHER, _VERSION = (
    _lib.VEDRA_SEMVER, _lib.VEDRA_DOT_SEPARATED, _lib.VEDRA_OTHER, _lib.VEDRA_VERSION)
_U32_MAX = 0xFFFFFFFF
# The range of the interpreter's C long, which a number passes through on its way to a field.
_LONG_MAX = 2 ** (8 * array.array("l").itemsize - 1) - 1
_LONG_MIN = -_LONG_MAX - 1
_MODULE_NAME = "vedra"  # the module's name, whatever name this file is imported under
_object_new = object.__new__
_object_setattr = object.__setattr__
_object_delattr = object.__delattr__


def _string_of(pointer):
    return _ffi.string(pointer).decode()


# The module's fixed texts, from the one table the extension module uses too. The formats are
# PyErr_Format's; here `%` formats them, which gives str() of an argument for %s.
_TEXT = {}


def _text(name):
    text = _TEXT.get(name)
    if text is None:
        text = _string_of(_lib.vedra_text(name.encode()))
        for code in ("%U", "%S"):
            text = text.replace(code, "%s")
        text = _TEXT[name] = text.replace("%zd", "%d")
    return text


# --- the interpreter's own errors ---------------------------------------------------------------


def _interpreter_error(operation, stand_in, name):
    """The error that the interpreter's own `operation` raises, on an object of its own that
    stands in for one of the module's: the interpreter's class and words, with the stand-in's
    name `stand_in` (its last mention) replaced by `name`."""
    try:
        operation()
    except Exception as error:
        before, found, after = str(error).rpartition(stand_in)
        return type(error)(before + name + after if found else after)
    raise AssertionError("the interpreter accepted what it refuses for its own objects")


def _as_str(name):
    """An attribute name as the interpreter reads it: its text, even for a subclass of str."""
    return str.__str__(name) if isinstance(name, str) else name


# --- the core's results ------------------------------------------------------------------------


class InternalFault(BaseException):
    pass


InternalFault.__module__ = "builtins"
InternalFault.__doc__ = _text("internal_fault_doc")


def _taken(pointer, size):
    """The bytes the core handed out, freed."""
    try:
        return _ffi.unpack(pointer[0], size[0])
    finally:
        _lib.vedra_release(pointer[0])


def _failed(result):
    """Raises the error of a core result that is neither accepted nor refused."""
    if result == _lib.VEDRA_NO_MEMORY:
        raise MemoryError
    pointer = _ffi.new(_MESSAGE)
    size = _ffi.new(_SIZE)
    if _lib.vedra_take_fault(pointer, size) != _lib.VEDRA_ACCEPTED:
        raise MemoryError
    raise InternalFault(_taken(pointer, size).decode("utf-8", "replace"))


def _fault(message):
    """Raises the internal fault `message`, its notice written to standard error by the core."""
    _failed(_lib.vedra_fault(message.encode("utf-8", "surrogatepass")))


def _refuse(kind, data):
    """Raises the report of `data`, refused as `kind`."""
    pointer = _ffi.new(_MESSAGE)
    size = _ffi.new(_SIZE)
    result = _lib.vedra_refusal(kind, data, len(data), pointer, size)
    if result != _lib.VEDRA_ACCEPTED:
        _failed(result)
    raise RuntimeError(_taken(pointer, size).decode())


# --- the table of the classes ---------------------------------------------------------------------


class _Field:
    """A field of a class, from the core's table: a property and, in the keyword form, a keyword,
    both under `name`."""

    def __init__(self, entry):
        self.name = _string_of(entry.name)
        self.type = entry.type
        self.absent = entry.absent
        self.doc = _string_of(entry.doc)


class _ClassEntry:
    """A class of the core's table: its name, kind, docstring and fields."""

    def __init__(self, entry):
        self.name = _string_of(entry.name)
        self.kind = entry.kind
        self.doc = _string_of(entry.doc)
        self.fields = tuple(_Field(entry.fields[i]) for i in range(entry.field_count))


_TABLE = [_ClassEntry(_lib.vedra_classes()[kind]) for kind in (_SEMVER, _DOT_SEPARATED, _OTHER, _VERSION)]


# --- conversions -------------------------------------------------------------------------------


def _type_name(value):
    """The qualified name of the type of `value`."""
    try:
        return type(value).__qualname__
    except Exception:
        return _text("unknown_type_name")


def _is_str(value):
    return type(value) is str or issubclass(type(value), str)


def _not_convertible(value, target):
    return TypeError(_text("not_convertible") % (_type_name(value), _text(target)))


def _number(value):
    """A field number: an int (read as it is) or any object with __index__, through the
    interpreter's C long, 0 to 4294967295."""
    if type(value) is int:
        number = value
    elif isinstance(value, int):
        number = int.__index__(value)
    else:
        number = operator.index(value)
    if not _LONG_MIN <= number <= _LONG_MAX:
        array.array("l", (number,))  # the interpreter's own OverflowError for a C long
    if number < 0 or number > _U32_MAX:
        raise OverflowError(_text("out_of_range"))
    return number


def _string(value):
    """A text field: a str, or a subclass whose own text is taken."""
    if type(value) is str:
        value.encode()  # the text must be UTF-8: no lone surrogates
        return value
    if not _is_str(value):
        raise _not_convertible(value, "text_target")
    text = str.__str__(value)
    text.encode()
    return text


def _texts(value):
    """A list of texts: any sequence of str, but not a str itself; a tuple of the texts."""
    if _is_str(value):
        raise TypeError(_text("str_is_not_a_list"))
    if type(value) is tuple:
        return tuple([_string(item) for item in value])
    if type(value) is list:
        # Read from a copy, made in one step: another thread may be changing the list meanwhile.
        return tuple([_string(item) for item in tuple(value)])
    if isinstance(value, dict) or not hasattr(type(value), "__getitem__"):
        raise _not_convertible(value, "sequence_target")
    try:
        len(value)  # sizes the result only: an ordinary error is dropped
    except Exception:
        pass
    items = []
    for item in value:
        items.append(_string(item))
    return tuple(items)


def _optional_texts(value):
    return None if value is None else _texts(value)


def _list_or_none(texts):
    return None if texts is None else list(texts)


def _same(value):
    return value


# By a field's type: its conversion from Python, and the Python object of what it holds.
_CONVERT = {
    _lib.VEDRA_NUMBER: _number,
    _lib.VEDRA_TEXT: _string,
    _lib.VEDRA_TEXT_LIST: _texts,
    _lib.VEDRA_OPTIONAL_TEXT_LIST: _optional_texts,
}
_EMPTY = {  # what a field left empty holds
    _lib.VEDRA_NUMBER: 0,
    _lib.VEDRA_TEXT: "",
    _lib.VEDRA_TEXT_LIST: (),
    _lib.VEDRA_OPTIONAL_TEXT_LIST: None,
}
_TO_PYTHON = {
    _lib.VEDRA_NUMBER: _same,
    _lib.VEDRA_TEXT: _same,
    _lib.VEDRA_TEXT_LIST: list,
    _lib.VEDRA_OPTIONAL_TEXT_LIST: _list_or_none,
}


def _prefixed(name, convert, value):
    """`convert(value)` for the setter of `name`: a TypeError is raised again with the prefix
    "argument 'new_<name>': " and the original's cause."""
    try:
        return convert(value)
    except TypeError as error:
        failure = error
    replacement = TypeError(_text("setter_argument") % (name, str(failure)))
    if failure.__cause__ is not None:
        replacement.__cause__ = failure.__cause__
    failure = None
    raise replacement


# --- how each kind of value is held and ordered -------------------------------------------------
#
# A model names the slots an instance keeps, gives its fields' values in the order of the table
# (`state`), writes them into an instance (`build`) and copies one instance's slots into another
# (`copy`). The classes refuse any assignment but a property's, so a model writes a slot past that
# refusal, with object.__setattr__, which PyPy's JIT makes a plain write.


class _SemVerModel:
    """A SemVer compares by `__key__`: its numbers, then its pre-release list, an absent one last
    (its build list takes no part); and, where its numbers are small enough, by `__order__`, the same
    order packed into one int that fits a machine word, which most comparisons of a sort settle
    alone (-1 where they do not fit)."""

    slots = ("__key__", "__order__", "__meta__")

    @staticmethod
    def state(value):
        key = value.__key__
        return (key[0], key[1], key[2], key[4], value.__meta__)

    @staticmethod
    def build(value, major, minor, patch, rc, meta):
        _object_setattr(value, "__key__",
                        (major, minor, patch, 1, None) if rc is None else (major, minor, patch, 0, rc))
        if major < 1 << 26 and minor < 1 << 18 and patch < 1 << 18:
            _object_setattr(value, "__order__", (((major << 18 | minor) << 18 | patch) << 1) | (rc is None))
        else:
            _object_setattr(value, "__order__", -1)
        _object_setattr(value, "__meta__", meta)

    @staticmethod
    def copy(made, value):
        _object_setattr(made, "__key__", value.__key__)
        _object_setattr(made, "__order__", value.__order__)
        _object_setattr(made, "__meta__", value.__meta__)

    @staticmethod
    def less(self, other):
        # What sorting asks: most comparisons end at the packed numbers, and most of the rest are of
        # equal numbers (a registry names one version many times). A value is read once for each
        # of its slots, and never compared with itself: another thread may be changing it.
        if type(other) is not SemVer:
            return NotImplemented
        if self is other:
            return False
        x = self.__order__
        y = other.__order__
        if x >= 0 and y >= 0:
            if x != y:
                return x < y
            if x & 1:  # the same numbers, neither with a pre-release
                return False
        return self.__key__ < other.__key__


class _KeyModel:
    """A value of one field, which it compares by: DotSeparated's parts, Other's text."""

    slots = ("__key__",)

    @staticmethod
    def state(value):
        return (value.__key__,)

    @staticmethod
    def build(value, key):
        _object_setattr(value, "__key__", key)

    @staticmethod
    def copy(made, value):
        _object_setattr(made, "__key__", value.__key__)

    less = None


class _VersionModel:
    """A Version holds a value of one kind (`__held__`, which nothing else holds) and compares by
    its kind, then by that value."""

    slots = ("__held__", "__key__")

    @staticmethod
    def state(value):
        return ()

    @staticmethod
    def build(value, held, kind):
        _object_setattr(value, "__held__", held)
        _object_setattr(value, "__key__", (kind, held.__key__))

    less = None


# --- the classes -------------------------------------------------------------------------------


class _Final(type):
    """The classes' type: final (no subclass) and immutable, named as builtins, and showing the
    names that the module's classes show."""

    def __new__(meta, name, bases, namespace):
        for base in bases:
            if isinstance(base, _Final):
                raise _interpreter_error(lambda: type("Derived", (bool,), {}), "'bool'",
                                         "'%s'" % base.__name__)
        return type.__new__(meta, name, bases, namespace)

    def __setattr__(cls, name, value):
        raise _interpreter_error(lambda: setattr(int, name, value), "'int'", "'%s'" % cls.__name__)

    def __delattr__(cls, name):
        raise _interpreter_error(lambda: delattr(int, name), "'int'", "'%s'" % cls.__name__)

    def __repr__(cls):
        return "<class 'builtins.%s'>" % type.__getattribute__(cls, "__name__")

    def __dir__(cls):
        return [name for name in type.__dir__(cls) if name not in _PRIVATE]

    @property
    def __text_signature__(cls):
        return _SIGNATURES.get(cls)


# An object's type is "type", whatever it is made by.
type.__setattr__(_Final, "__name__", "type")
type.__setattr__(_Final, "__qualname__", "type")
type.__setattr__(_Final, "__module__", "builtins")

_SIGNATURES = {}    # class -> what `__text_signature__` gives
_MODELS = {}        # class -> its model
_STAND_INS = {}     # class -> an object of the interpreter's own that stands in for its instances
_PROPERTIES = {}    # class -> the names of its properties
_KIND_OF = {}       # class -> its kind
_KEYWORD_FORMS = [None] * 4  # kind -> the keyword form of its class
_PRIVATE = set()    # the names of the slots, which only this file uses


def _setattr(self, name, value):
    """Assigns a property; any other name is refused as the interpreter refuses it for an object
    without that attribute."""
    name = _as_str(name)
    if name in _PROPERTIES[type(self)]:
        _object_setattr(self, name, value)
    elif name == "__class__":
        _object_setattr(0, name, value)  # as for any instance of an immutable type
    else:
        _object_setattr(_STAND_INS[type(self)], name, value)


def _delattr(self, name):
    name = _as_str(name)
    if name in _PROPERTIES[type(self)]:
        _object_delattr(self, name)
    else:
        _object_delattr(_STAND_INS[type(self)], name)


def _dir(self):
    return [name for name in object.__dir__(self) if name not in _PRIVATE]


def _no_copy(self, *args):
    # The standard library's words (copyreg) for an object that gives no way to copy it.
    raise TypeError("cannot pickle %r object" % type(self).__name__)


# The order of values by their keys; a value is never compared with itself, which another thread
# may be changing between two reads of it.
def _eq(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return True
    return self.__key__ == other.__key__


def _ne(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return False
    return self.__key__ != other.__key__


def _lt(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return False
    return self.__key__ < other.__key__


def _le(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return True
    return self.__key__ <= other.__key__


def _gt(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return False
    return self.__key__ > other.__key__


def _ge(self, other):
    if type(other) is not type(self):
        return NotImplemented
    if self is other:
        return True
    return self.__key__ >= other.__key__


def _property(cls, index, field):
    """The property of the table's `field`, the `index`th of `cls`."""
    model = _MODELS[cls]
    to_python = _TO_PYTHON[field.type]

    def get(self):
        return to_python(model.state(self)[index])

    def delete(self):
        raise AttributeError(_text("cannot_delete"))

    return property(get, _setter(cls, index, field), delete, field.doc)


def _compiled(name, lines, used):
    """The function that `lines` define, compiled in a module of its own called `name` whose
    globals are `used`: PyPy's JIT reads a module's globals as constants, where it would look the
    names of a plain namespace up at every call."""
    code = types.ModuleType(f"{_MODULE_NAME}.{name}")
    vars(code).update(used)
    exec("\n".join(lines), vars(code))
    return vars(code)[lines[0].partition("def ")[2].partition("(")[0]]


def _setter(cls, index, field):
    """The setter of the table's `field`, the `index`th of `cls`, as straight code (which PyPy's
    JIT runs faster than a list of the fields): the value converted, then every field written
    again, the others as they were."""
    fields = [f"field{i}" for i in range(len(_TABLE[_KIND_OF[cls]].fields))]
    kept = list(fields)
    kept[index] = "_"
    fields[index] = "value"
    used = {"_prefixed": _prefixed, "name": field.name, "convert": _CONVERT[field.type],
            "state": _MODELS[cls].state, "build": _MODELS[cls].build}
    lines = ["def set(self, value):",
             "    value = _prefixed(name, convert, value)",
             f"    {', '.join(kept)}, = state(self)",
             f"    build(self, {', '.join(fields)})"]
    return _compiled(f"{cls.__name__}.{field.name}", lines, used)


def _copy(value):
    """An instance equal to `value` that shares nothing with it that could change."""
    cls = type(value)
    if cls is Version:
        held = value.__held__
        return _version(_copy(held), _KIND_OF[type(held)])
    made = _object_new(cls)
    _MODELS[cls].copy(made, value)
    return made


def _version(held, kind):
    """A Version holding `held`, a value of `kind` that nothing else holds."""
    version = _object_new(Version)
    _VersionModel.build(version, held, kind)
    return version


def _make_class(entry, model, new):
    """One of the four classes, from its entry in the table: its docstring after its signature, its
    properties, its model's slots, what the classes share, and its constructor `new`."""
    signature, _, text = entry.doc.partition("\n--\n\n")
    namespace = {
        "__module__": "builtins",
        "__qualname__": entry.name,
        "__doc__": text,
        "__slots__": model.slots,
        "__hash__": None,
        "__new__": new,
        "__setattr__": _setattr,
        "__delattr__": _delattr,
        "__dir__": _dir,
        "__reduce_ex__": _no_copy,
        "__reduce__": _no_copy,
        "__eq__": _eq,
        "__ne__": _ne,
        "__lt__": model.less or _lt,
        "__le__": _le,
        "__gt__": _gt,
        "__ge__": _ge,
    }
    cls = _Final(entry.name, (), namespace)
    type.__delattr__(cls, "__slots__")
    _SIGNATURES[cls] = signature[len(entry.name):]
    _MODELS[cls] = model
    _KIND_OF[cls] = entry.kind
    # The interpreter's own refusals of an attribute name an instance does not have are made on an
    # object with no attributes of a class of the same name and documentation.
    _STAND_INS[cls] = type(entry.name, (), {"__slots__": (), "__doc__": text, "__module__": "builtins"})()
    _PRIVATE.update(model.slots)
    _PROPERTIES[cls] = frozenset(field.name for field in entry.fields)
    for index, field in enumerate(entry.fields):
        type.__setattr__(cls, field.name, _property(cls, index, field))
    if entry.fields:
        _KEYWORD_FORMS[entry.kind] = _keyword_form(cls, entry)
    return cls


# --- the constructors ----------------------------------------------------------------------------


def _construct(cls, kind, args, kwargs):
    """A new instance for a call of `cls` (not Version), by the constructor rules."""
    if kwargs:
        if args:
            raise TypeError(_text("keywords_with_positional"))
        return _KEYWORD_FORMS[kind](_by_text(kwargs))
    if len(args) == 1:
        return _from_one(cls, kind, args[0])
    if not args:
        raise ValueError(_text("requires_arguments") % cls.__name__)
    _fault(_text("not_yet_implemented"))


def _by_text(kwargs):
    """The call's keywords by their text (a key of a subclass of str counts as its text), in their
    order; of two with the same text, the first. Everything is read from the call's mapping before
    a conversion's Python code, which may change any mapping it can reach, runs."""
    keywords = {}
    for key, value in kwargs.items():
        if type(key) is not str and isinstance(key, str):
            key = str.__str__(key)
        if key not in keywords:
            keywords[key] = value
    return keywords


_absent = object()


def _keyword_form(cls, entry):
    """The keyword form of `cls`, made from its entry in the table as straight code (which PyPy's
    JIT runs faster than a loop over the fields): each field's keyword in the order of the table,
    converted as it is read (an absent one as the table says); then the first key that names no
    field is refused. Every value and that key are read first: a conversion's Python code can
    reach the mapping of keywords too."""
    fields = entry.fields
    names = tuple(field.name for field in fields)
    used = {"_absent": _absent, "_first_unknown": _first_unknown, "_text": _text,
            "_object_new": _object_new, "names": names, "name": entry.name, "cls": cls,
            "build": _MODELS[cls].build,
            **{f"convert{i}": _CONVERT[field.type] for i, field in enumerate(fields)}}
    lines = ["def from_keywords(keywords):", "    get = keywords.get"]
    lines += [f"    value{i} = get({field.name!r}, _absent)" for i, field in enumerate(fields)]
    # The keys are distinct, so some key names no field exactly when there are more keys than
    # fields found.
    found = " + ".join(f"(value{i} is not _absent)" for i in range(len(fields)))
    lines += [f"    unknown = _first_unknown(keywords, names) if len(keywords) > {found} else None"]
    for i, field in enumerate(fields):
        absent = {
            _lib.VEDRA_MISSING_REQUIRED: f"raise TypeError(_text('missing_keyword') % {field.name!r})",
            _lib.VEDRA_INVALID_INPUT: f"raise ValueError(_text('invalid_input') % {field.name!r})",
            _lib.VEDRA_LEFT_EMPTY: f"value{i} = {_EMPTY[field.type]!r}",
        }[field.absent]
        lines += [f"    if value{i} is _absent:", f"        {absent}",
                  "    else:", f"        value{i} = convert{i}(value{i})"]
    lines += ["    if unknown is not None:",
              "        raise ValueError(_text('invalid_keyword') % (unknown, name))",
              "    value = _object_new(cls)",
              f"    build(value, {', '.join(f'value{i}' for i in range(len(fields)))})",
              "    return value"]
    return _compiled(f"{entry.name}.keyword_form", lines, used)


def _first_unknown(keywords, names):
    """The first of `keywords` that names no field, or None."""
    for key in keywords:
        if key not in names:
            return key
    return None


def _from_one(cls, kind, argument):
    if _is_str(argument):
        return _from_text(cls, kind, argument)
    if type(argument) is cls:
        return _copy(argument)
    if type(argument) is Version:
        held = argument.__held__
        if type(held) is cls:
            return _copy(held)
        raise TypeError(_text("expected_kind") % (cls.__name__, repr(argument)))
    raise TypeError(_text("cannot_construct") % (cls.__name__, type(argument).__name__))


# The values that `vedra_parse` fills, kept for the next parse: a call takes one and gives it back
# once it has read it, so that a parse run meanwhile (a signal handler's, another thread's) has
# its own.
_parsed = []


def _from_text(cls, kind, text):
    if type(text) is not str:
        text = str.__str__(text)
    data = text.encode()
    out = _parsed.pop() if _parsed else _ffi.new(_VALUE)
    result = _lib.vedra_parse(kind, data, len(data), out)
    if result != _lib.VEDRA_ACCEPTED:
        _parsed.append(out)
        if result == _lib.VEDRA_REFUSED:
            _refuse(kind, data)
        _failed(result)
    held = out.kind
    if held == _SEMVER:
        parsed = out.semver
        major, minor, patch, rc, meta = parsed.major, parsed.minor, parsed.patch, parsed.rc, parsed.meta
        rc = None if rc.count < 0 else _texts_in(text, data, rc)
        meta = None if meta.count < 0 else _texts_in(text, data, meta)
        _parsed.append(out)
        value = _object_new(SemVer)
        _SemVerModel.build(value, major, minor, patch, rc, meta)
    elif held == _DOT_SEPARATED:
        parts = _texts_in(text, data, out.dot_separated.parts)
        _parsed.append(out)
        value = _object_new(DotSeparated)
        _object_setattr(value, "__key__", parts)
    else:
        _parsed.append(out)
        value = _object_new(Other)
        _object_setattr(value, "__key__", text)
    return _version(value, held) if cls is Version else value


def _texts_in(text, data, texts):
    """The texts of the list `texts`, joined by dots in `data` (the bytes of `text`)."""
    if texts.count == 0:
        return ()
    if len(data) == len(text):
        return tuple(text[texts.start:texts.end].split("."))
    return tuple(data[texts.start:texts.end].decode().split("."))


def _constructor(kind):
    """The `__new__` of the class of `kind` (not Version); the classes are final, so `cls` is the
    class itself."""

    def new(cls, *args, **kwargs):
        # The usual call, Class(text), straight to the grammar.
        if not kwargs and len(args) == 1 and type(args[0]) is str:
            return _from_text(cls, kind, args[0])
        return _construct(cls, kind, args, kwargs)

    return new


def _version_new(cls, *args, **kwargs):
    if kwargs:
        raise TypeError(_text("unexpected_keyword") % ("Version", next(iter(kwargs))))
    if len(args) != 1:
        raise ValueError(_text("requires_arguments") % "Version")
    argument = args[0]
    if _is_str(argument):
        return _from_text(Version, _VERSION, argument)
    if type(argument) is Version:
        return _copy(argument)
    if type(argument) in (SemVer, DotSeparated, Other):
        return _version(_copy(argument), _KIND_OF[type(argument)])
    raise TypeError(_text("cannot_construct") % ("Version", type(argument).__name__))


# --- the text and debug forms --------------------------------------------------------------------


def _form(value, form):
    """The text form (0), the debug form (1) or the debug form as a Version holds it (2) of
    `value`, made by the core from its fields, which cross by name."""
    cls = type(value)
    if cls is Version:
        return _form(value.__held__, 2 if form == 1 else form)
    entry = _TABLE[_KIND_OF[cls]]
    given = _ffi.new(_VALUE)
    given.kind = entry.kind
    fields = getattr(given, _STRUCT_MEMBER[entry.kind])
    texts = []
    for field, held in zip(entry.fields, _MODELS[cls].state(value)):
        if field.type == _lib.VEDRA_NUMBER:
            setattr(fields, field.name, held)
        elif field.type == _lib.VEDRA_TEXT:
            getattr(fields, field.name).count = 1
            texts.append(held)
        else:
            getattr(fields, field.name).count = -1 if held is None else len(held)
            texts.extend(held or ())
    data = [text.encode() for text in texts]
    pointer = _ffi.new(_MESSAGE)
    size = _ffi.new(_SIZE)
    result = _lib.vedra_form(given, _ffi.new(_SIZES, [len(item) for item in data]), b"".join(data),
                             form, pointer, size)
    if result != _lib.VEDRA_ACCEPTED:
        _failed(result)
    return _taken(pointer, size).decode()


_STRUCT_MEMBER = {_SEMVER: "semver", _DOT_SEPARATED: "dot_separated", _OTHER: "other"}


def _str(self):
    return _form(self, 0)


def _repr(self):
    return _form(self, 1)


def _build_classes():
    """The four classes, made once per process."""
    global SemVer, DotSeparated, Other, Version
    SemVer = _make_class(_TABLE[_SEMVER], _SemVerModel, _constructor(_SEMVER))
    DotSeparated = _make_class(_TABLE[_DOT_SEPARATED], _KeyModel, _constructor(_DOT_SEPARATED))
    Other = _make_class(_TABLE[_OTHER], _KeyModel, _constructor(_OTHER))
    Version = _make_class(_TABLE[_VERSION], _VersionModel, _version_new)
    for cls in (SemVer, DotSeparated, Other, Version):
        type.__setattr__(cls, "__str__", _str)
        type.__setattr__(cls, "__repr__", _repr)


# --- the module functions ----------------------------------------------------------------------

# The lock of the lines that test_function writes on the process's standard output, so that the
# lines of concurrent callers never mix; re-entrant, for a signal handler that writes a line of its
# own while one is being written.
_line_lock = threading.RLock()


def _new_line_lock():
    global _line_lock
    _line_lock = threading.RLock()


os.register_at_fork(after_in_child=_new_line_lock)


def test_function(*args, **kwargs):
    if len(args) > 1:
        raise TypeError(_text("too_many_positional") % len(args))
    version = args[0] if args else _absent
    for key, value in kwargs.items():
        if not _is_str(key) or not str.__eq__(key, "version"):
            raise TypeError(_text("unexpected_function_keyword") % (key,))
        if version is not _absent:
            raise TypeError(_text("version_given_twice"))
        version = value
    if version is _absent:
        raise TypeError(_text("version_missing"))
    if type(version) is not Version:
        raise TypeError(_text("not_a_version") % _type_name(version))
    line = (_text("got_version") + str(version) + "\n").encode()
    with _line_lock:
        while line:
            try:
                written = os.write(1, line)
            except InterruptedError:
                continue
            except OSError as error:
                _fault(_text("failed_printing") + os.strerror(error.errno))
            line = line[written:]


_tracing_installed = False


def init_tracing(*args, **kwargs):
    global _tracing_installed
    if args or kwargs:
        # What the interpreter says of a built-in function of no arguments called with some.
        error = _interpreter_error(lambda: os.getpid(*args, **kwargs), "getpid", "init_tracing")
        raise type(error)(str(error).replace(os.getpid.__module__ + ".init_tracing",
                                             _MODULE_NAME + ".init_tracing"))
    if _tracing_installed:
        raise RuntimeError(_text("trace_dispatcher_already_set"))
    _tracing_installed = True


# --- the module tree, once per process -----------------------------------------------------------


def _builtin(function, signature):
    """`function` as a built-in function of the module, where the interpreter can make one."""
    try:
        from __pypy__ import builtinify
    except ImportError:
        return function
    function = builtinify(function)
    function.__text_signature__ = signature
    return function


def _build_module():
    """The public module: what `import vedra` gives; this file's own namespace stays private."""
    _build_classes()
    here = sys.modules[__name__]
    module = types.ModuleType(_MODULE_NAME, _text("module_doc"))
    for name in ("__file__", "__spec__", "__loader__", "__package__"):
        setattr(module, name, getattr(here, name, None))
    version = types.ModuleType("version")
    version.__doc__ = None
    version.__all__ = ["Version", "SemVer", "DotSeparated", "Other"]
    for name in version.__all__:
        setattr(version, name, globals()[name])
    package = types.ModuleType("package")
    package.__doc__ = None
    package.__all__ = ["version"]
    package.version = version
    module.package = package
    module.test_function = _builtin(test_function, "(version)")
    module.init_tracing = _builtin(init_tracing, "()")
    module.__all__ = ["package", "test_function", "init_tracing"]
    return module


# The module is made once per process and kept by the core: importing it again (after
# `del sys.modules['vedra']`) gives the same objects. The import system hands out what this file
# leaves in sys.modules.
_kept = _lib.vedra_keep(_ffi.NULL)
if _kept == _ffi.NULL:
    _handle = _ffi.new_handle(_build_module())
    _kept = _lib.vedra_keep(_handle)
sys.modules[__name__] = _ffi.from_handle(_kept)
