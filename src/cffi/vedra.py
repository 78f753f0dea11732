"""The module on interpreters that call native code through cffi (PyPy), where crossing the
C API's emulation would cost more than the work itself. The grammars, the failure records, the
reports and the text and debug forms are the C++ core's, reached through vedra_cffi.h; this file
is the layer between Python and it: the module tree, the classes with their constructor rules,
conversions and properties, their order, and the two module functions, word for word as the
extension module behaves on CPython (src/python)."""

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
_PARSED = _ffi.typeof("int64_t[]")

# The module's fixed texts, from the one table the extension module uses too. The formats are
# PyErr_Format's; here `%` formats them, which gives str() of an argument for %s.
_TEXT = {}


def _text(name):
    text = _TEXT.get(name)
    if text is None:
        pointer = _lib.vedra_text(name.encode())
        text = _ffi.string(pointer).decode()
        for code in ("%U", "%S"):
            text = text.replace(code, "%s")
        text = _TEXT[name] = text.replace("%zd", "%d")
    return text


_SEMVER, _DOT_SEPARATED, _OTHER, _VERSION = 0, 1, 2, 3
_U32_MAX = 0xFFFFFFFF
_LONG_MIN, _LONG_MAX = -(2**63), 2**63 - 1
_object_new = object.__new__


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


def _form(fields, texts, debug):
    """A form of a value from its fields and texts (vedra_cffi.h)."""
    data = [text.encode() for text in texts]
    pointer = _ffi.new(_MESSAGE)
    size = _ffi.new(_SIZE)
    result = _lib.vedra_form(fields + [len(item) for item in data], b"".join(data), debug,
                             pointer, size)
    if result != _lib.VEDRA_ACCEPTED:
        _failed(result)
    return _taken(pointer, size).decode()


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
    """A field number: an int (read as it is) or any object with __index__, 0 to 4294967295."""
    if type(value) is int:
        number = value
    elif isinstance(value, int):
        number = int.__index__(value)
    else:
        number = operator.index(value)
    if not _LONG_MIN <= number <= _LONG_MAX:
        raise OverflowError("Python int too large to convert to C long")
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
    if type(value) is list or type(value) is tuple:
        return tuple([_string(item) for item in value])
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


# --- the classes -------------------------------------------------------------------------------


# The signatures of the classes, which `__text_signature__` gives.
_SIGNATURES = {}


class _Final(type):
    """The classes' type: final (no subclass) and immutable, and named as builtins."""

    def __new__(meta, name, bases, namespace):
        for base in bases:
            if isinstance(base, _Final):
                raise TypeError("type '%s' is not an acceptable base type" % base.__name__)
        return type.__new__(meta, name, bases, namespace)

    def __setattr__(cls, name, value):
        raise TypeError(
            "cannot set '%s' attribute of immutable type '%s'" % (name, cls.__name__))

    def __delattr__(cls, name):
        raise TypeError(
            "cannot delete '%s' attribute of immutable type '%s'" % (name, cls.__name__))

    def __repr__(cls):
        return "<class 'builtins.%s'>" % type.__getattribute__(cls, "__name__")

    @property
    def __text_signature__(cls):
        return _SIGNATURES.get(cls)


# An object's type is "type", whatever it is made by.
type.__setattr__(_Final, "__name__", "type")
type.__setattr__(_Final, "__qualname__", "type")
type.__setattr__(_Final, "__module__", "builtins")


def _make_class(name, doc, fields, members):
    """One of the four classes: its docstring (after its signature) from the table, the value's
    `fields` as slots, what the classes share and its own `members`."""
    signature, _, text = _text(doc).partition("\n--\n\n")
    namespace = {
        **_SHARED,
        "__module__": "builtins",
        "__qualname__": name,
        "__doc__": text,
        "__slots__": fields,
        "__hash__": None,
        **members,
    }
    cls = _Final(name, (), namespace)
    _SIGNATURES[cls] = signature[len(name):]
    return cls


def _no_copy(self, *args):
    raise TypeError("cannot pickle '%s' object" % type(self).__name__)


def _eq(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ == other.__key__


def _ne(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ != other.__key__


def _lt(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ < other.__key__


def _le(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ <= other.__key__


def _gt(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ > other.__key__


def _ge(self, other):
    if type(other) is not type(self):
        return NotImplemented
    return self.__key__ >= other.__key__


# What the four classes share: their forms, order and refusals.
_SHARED = {
    "__str__": lambda self: _form(*self._fields(), 0),
    "__repr__": lambda self: _form(*self._fields(), 1),
    "__reduce_ex__": _no_copy,
    "__reduce__": _no_copy,
    "__copy__": _no_copy,
    "__deepcopy__": _no_copy,
    "__eq__": _eq,
    "__ne__": _ne,
    "__lt__": _lt,
    "__le__": _le,
    "__gt__": _gt,
    "__ge__": _ge,
}


def _construct(cls, kind, args, kwargs, from_keywords):
    """A new instance for a call of `cls` (not Version), by the constructor rules."""
    if kwargs:
        if args:
            raise TypeError(_text("keywords_with_positional"))
        # Everything is read from the keywords before a conversion's Python code, which may change
        # any mapping it can reach, runs: the values by `from_keywords`, the first unknown name here.
        keywords = _by_text(kwargs)
        unknown = _first_unknown(keywords, cls._keywords)
        value = from_keywords(keywords)
        if unknown is not None:
            raise ValueError(_text("invalid_keyword") % (unknown, cls.__name__))
        return value
    if len(args) == 1:
        return _from_one(cls, kind, args[0])
    if not args:
        raise ValueError(_text("requires_arguments") % cls.__name__)
    _fault(_text("not_yet_implemented"))


def _by_text(kwargs):
    """The call's keywords by their text (a key of a subclass of str counts as its text), in their
    order; of two with the same text, the first."""
    keywords = {}
    for key, value in kwargs.items():
        if type(key) is not str and isinstance(key, str):
            key = str.__str__(key)
        if key not in keywords:
            keywords[key] = value
    return keywords


def _keyword(keywords, name):
    """The value of keyword `name` among the call's `keywords` (of `_by_text`), or `_absent`."""
    return keywords.get(name, _absent)


def _first_unknown(keywords, names):
    """The text of the first keyword that names no field, or None."""
    for key in keywords:
        if key not in names:
            return str.__str__(key)
    return None


_absent = object()


def _from_one(cls, kind, argument):
    if _is_str(argument):
        return _from_text(cls, kind, argument)
    if type(argument) is cls:
        return argument._copy()
    if type(argument) is Version:
        held = argument.__held__
        if type(held) is cls:
            return held._copy()
        raise TypeError(_text("expected_kind") % (cls.__name__, repr(argument)))
    raise TypeError(_text("cannot_construct") % (cls.__name__, type(argument).__name__))


# The output arrays of `vedra_parse`, kept for the next parse: a call takes one and gives it back
# once it has read it, so that a parse run meanwhile (a signal handler's, another thread's) has
# its own.
_parsed = []


def _from_text(cls, kind, text):
    if type(text) is not str:
        text = str.__str__(text)
    data = text.encode()
    out = _parsed.pop() if _parsed else _ffi.new(_PARSED, _lib.VEDRA_PARSED)
    result = _lib.vedra_parse(kind, data, len(data), out)
    if result != _lib.VEDRA_ACCEPTED:
        _parsed.append(out)
        if result == _lib.VEDRA_REFUSED:
            _refuse(kind, data)
        _failed(result)
    held = out[0]
    if held == _SEMVER:
        major, minor, patch = out[1], out[2], out[3]
        rc = None if out[4] < 0 else _texts_in(text, data, out[4], out[6], out[7])
        meta = None if out[5] < 0 else _texts_in(text, data, out[5], out[8], out[9])
        _parsed.append(out)
        value = _object_new(SemVer)
        _set_semver_key(value, major, minor, patch, rc)
        value.__meta__ = meta
    else:
        count = out[4]
        start, end = out[6], out[7]
        _parsed.append(out)
        value = _dot_separated(_texts_in(text, data, count, start, end)) \
            if held == _DOT_SEPARATED else _other(text)
    return _version(held, value) if cls is Version else value


def _version(kind, held):
    """A Version holding `held`, a value of `kind` that nothing else holds."""
    version = _object_new(Version)
    version.__held__ = held
    version.__key__ = (kind, held.__key__)
    return version


def _texts_in(text, data, count, start, end):
    """The `count` texts joined by dots in `data[start:end]`, the bytes of `text`."""
    if count == 0:
        return ()
    if len(data) == len(text):
        return tuple(text[start:end].split("."))
    return tuple(data[start:end].decode().split("."))


def _set_semver_key(value, major, minor, patch, rc):
    """Sets what a SemVer compares by: its numbers, then its pre-release list, an absent one last (its
    build list takes no part); and, where its numbers are small enough, the same order packed into one
    int that fits a machine word, which most comparisons of a sort settle alone."""
    value.__key__ = (major, minor, patch, 1, None) if rc is None else (major, minor, patch, 0, rc)
    if major < 1 << 26 and minor < 1 << 18 and patch < 1 << 18:
        value.__order__ = (((major << 18 | minor) << 18 | patch) << 1) | (rc is None)
    else:
        value.__order__ = -1


def _semver(major, minor, patch, rc, meta):
    value = _object_new(SemVer)
    _set_semver_key(value, major, minor, patch, rc)
    value.__meta__ = meta
    return value


def _dot_separated(parts):
    value = _object_new(DotSeparated)
    value.__key__ = parts
    return value


def _other(text):
    value = _object_new(Other)
    value.__key__ = text
    return value


def _property(name, read, write, convert, doc):
    def get(self):
        return read(self)

    def set(self, value):
        write(self, _prefixed(name, convert, value))

    def delete(self):
        raise AttributeError(_text("cannot_delete"))

    return property(get, set, delete, _text(doc))


def _list_or_none(texts):
    return None if texts is None else list(texts)


def _constructor(kind, from_keywords):
    """The `__new__` of the class of `kind` (not Version); the classes are final, so `cls` is the
    class itself."""

    def new(cls, *args, **kwargs):
        # The usual call, Class(text), straight to the grammar.
        if not kwargs and len(args) == 1 and type(args[0]) is str:
            return _from_text(cls, kind, args[0])
        return _construct(cls, kind, args, kwargs, from_keywords)

    return new


def _semver_from_keywords(keywords):
    # Every value read first, then converted field by field, in their order (written out: PyPy's JIT
    # runs a loop this short slower than its body unrolled).
    get = keywords.get
    major, minor, patch = get("major", _absent), get("minor", _absent), get("patch", _absent)
    rc, meta = get("rc"), get("meta")
    major = _number_keyword(major, "major")
    minor = _number_keyword(minor, "minor")
    patch = _number_keyword(patch, "patch")
    return _semver(major, minor, patch, _optional_texts(rc), _optional_texts(meta))


def _number_keyword(value, name):
    if value is _absent:
        raise TypeError(_text("missing_keyword") % name)
    return _number(value)


def _build_classes():
    """The four classes, made once per process."""
    global SemVer, DotSeparated, Other, Version

    def number_property(name, index, doc):
        def read(self):
            return self.__key__[index]

        def write(self, number):
            key = list(self.__key__)
            key[index] = number
            _set_semver_key(self, key[0], key[1], key[2], key[4])

        return _property(name, read, write, _number, doc)

    def read_rc(self):
        return _list_or_none(self.__key__[4])

    def write_rc(self, rc):
        major, minor, patch = self.__key__[:3]
        _set_semver_key(self, major, minor, patch, rc)

    def write_meta(self, meta):
        self.__meta__ = meta

    def semver_fields(self):
        rc, meta = self.__key__[4], self.__meta__
        texts = (rc or ()) + (meta or ())
        return [_SEMVER, *self.__key__[:3], -1 if rc is None else len(rc),
                -1 if meta is None else len(meta)], texts

    def semver_copy(self):
        value = _object_new(SemVer)
        value.__key__ = self.__key__
        value.__order__ = self.__order__
        value.__meta__ = self.__meta__
        return value

    def semver_lt(self, other):
        # What sorting asks: most comparisons end at the packed numbers, and most of the rest are of
        # equal numbers (a registry names one version many times); the others go field by field.
        if type(other) is not SemVer:
            return NotImplemented
        x = self.__order__
        y = other.__order__
        if x >= 0 and y >= 0:
            if x != y:
                return x < y
            if x & 1:  # the same numbers, neither with a pre-release
                return False
            return self.__key__[4] < other.__key__[4]
        a = self.__key__
        b = other.__key__
        if a[0] != b[0]:
            return a[0] < b[0]
        if a[1] != b[1]:
            return a[1] < b[1]
        if a[2] != b[2]:
            return a[2] < b[2]
        if a[3] != b[3]:
            return a[3] < b[3]
        return a[3] == 0 and a[4] < b[4]

    SemVer = _make_class("SemVer", "semver_doc", ("__key__", "__order__", "__meta__"), dict(
        __new__=_constructor(_SEMVER, _semver_from_keywords),
        __lt__=semver_lt,
        major=number_property("major", 0, "major_doc"),
        minor=number_property("minor", 1, "minor_doc"),
        patch=number_property("patch", 2, "patch_doc"),
        rc=_property("rc", read_rc, write_rc, _optional_texts, "rc_doc"),
        meta=_property("meta", lambda self: _list_or_none(self.__meta__), write_meta,
                       _optional_texts, "meta_doc"),
        _fields=semver_fields,
        _copy=semver_copy,
        _keywords=("major", "minor", "patch", "rc", "meta"),
    ))

    def single_field_keywords(name, convert, make):
        # The keyword form of a class with one field, whose keyword must be given.
        def from_keywords(keywords):
            value = _keyword(keywords, name)
            if value is _absent:
                raise ValueError(_text("invalid_input") % name)
            return make(convert(value))

        return from_keywords

    def write_key(self, value):
        self.__key__ = value

    DotSeparated = _make_class("DotSeparated", "dot_separated_doc", ("__key__",), dict(
        __new__=_constructor(_DOT_SEPARATED,
                             single_field_keywords("parts", _texts, _dot_separated)),
        parts=_property("parts", lambda self: list(self.__key__), write_key, _texts, "parts_doc"),
        _fields=lambda self: ([_DOT_SEPARATED, 0, 0, 0, len(self.__key__), -1], self.__key__),
        _copy=lambda self: _dot_separated(self.__key__),
        _keywords=("parts",),
    ))

    Other = _make_class("Other", "other_doc", ("__key__",), dict(
        __new__=_constructor(_OTHER, single_field_keywords("value", _string, _other)),
        value=_property("value", lambda self: self.__key__, write_key, _string, "value_doc"),
        _fields=lambda self: ([_OTHER, 0, 0, 0, 1, -1], (self.__key__,)),
        _copy=lambda self: _other(self.__key__),
        _keywords=("value",),
    ))

    def version_new(cls, *args, **kwargs):
        if kwargs:
            raise TypeError(_text("unexpected_keyword") % ("Version", next(iter(kwargs))))
        if len(args) != 1:
            raise ValueError(_text("requires_arguments") % "Version")
        argument = args[0]
        if _is_str(argument):
            return _from_text(Version, _VERSION, argument)
        if type(argument) is Version:
            held = argument.__held__._copy()
        elif type(argument) in (SemVer, DotSeparated, Other):
            held = argument._copy()
        else:
            raise TypeError(_text("cannot_construct") % ("Version", type(argument).__name__))
        return _version(_KINDS[type(held)], held)

    Version = _make_class("Version", "version_doc", ("__held__", "__key__"), dict(
        __new__=version_new,
        __repr__=lambda self: _form(*self.__held__._fields(), 2),
        _fields=lambda self: self.__held__._fields(),
    ))
    _KINDS.update({SemVer: _SEMVER, DotSeparated: _DOT_SEPARATED, Other: _OTHER})


_KINDS = {}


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
    if kwargs:
        raise TypeError("init_tracing() takes no keyword arguments")
    if args:
        raise TypeError("init_tracing() takes no arguments (%d given)" % len(args))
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
    module = types.ModuleType(__name__, _text("module_doc"))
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
