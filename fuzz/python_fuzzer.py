#!/usr/bin/env python3
"""The module's Python surface under atheris (libFuzzer driving Python, with the module built under
AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage: fuzz/run builds it).

The input's bytes choose a sequence of operations on a small pool of values: construct any class in
any of its call shapes (text, an instance, keywords, both, none, too many; called directly, through
`type.__call__` or `__new__`), read, write and delete every property, compare any two values with
every operator, `str`, `repr`, copy through `Version`, and `test_function` into a pipe. The
arguments come from a factory of hostile objects, also chosen by the bytes: ints of every size and
bools, texts with surrogates and controls, `str` subclasses, lists, tuples and sequences that grow,
shrink or raise while read, objects whose `__index__`, `__len__`, `__getitem__` or `__str__` raise,
return the wrong type or use the module again, finalizers that use the module whenever the
collector runs, and keyword mappings with odd keys or changed while they are read.

Besides the sanitizers' own checks, every operation is held to these:
- a refusal is one of the module's exceptions with one of its message forms, or exactly the
  exception that a hostile object raised (or the module's TypeError naming the setter's argument,
  around a TypeError that one raised);
- a property set to a plain value reads back as that value, and a constructor's keywords read back;
- `str()` of a value built from text parses back to an equal value of the same class (a `Version`
  also to the same kind);
- `Version(v)` holds an equal value and gives it back; `test_function` writes its line exactly;
- over the pool, each class's order is total and consistent (one of <, ==, > holds, the six
  operators agree, antisymmetric and transitive), and instances of different classes are unequal
  and not ordered.

    python fuzz/python_fuzzer.py [libFuzzer options] [corpus folders]
    python fuzz/python_fuzzer.py --replay FILES_OR_FOLDERS   each input once, without libFuzzer

Run under the module's fuzz build with atheris's sanitizer runtime preloaded, as fuzz/run does.
"""

import gc
import operator
import os
import re
import sys
import threading
import types
import warnings

if sys.version_info >= (3, 13):
    # atheris 3.0.0 refuses at import any interpreter newer than 3.12, for the sake of its
    # instrumentation of Python bytecode alone. This harness instruments no Python code (its
    # coverage is the module's native code), so that part is left empty.
    _bytecode_tables = types.ModuleType("atheris.version_dependent")
    _bytecode_tables.__getattr__ = lambda name: None
    sys.modules["atheris.version_dependent"] = _bytecode_tables

import atheris  # noqa: E402

import vedra  # noqa: E402

V = vedra.package.version
Version, SemVer, DotSeparated, Other = V.Version, V.SemVer, V.DotSeparated, V.Other
CLASSES = (SemVer, DotSeparated, Other, Version)
PROPERTIES = {SemVer: ("major", "minor", "patch", "rc", "meta"), DotSeparated: ("parts",),
              Other: ("value",), Version: ()}
KEYWORDS = {SemVer: ("major", "minor", "patch", "rc", "meta"), DotSeparated: ("parts",),
            Other: ("value",), Version: ("version", "text")}
NUMBER = ("major", "minor", "patch")
OPTIONAL_LIST = ("rc", "meta")
LIST = ("rc", "meta", "parts")


class Hostile(Exception):
    """What a hostile object raises: allowed out of an operation only if one did."""


class HostileInterrupt(BaseException):
    """A hostile object's exception that is no Exception, as KeyboardInterrupt."""


class Broken(AssertionError):
    """An oracle found the module wrong."""


class State:
    """What the operation running now has let loose."""

    raised = []      # exceptions that hostile objects raised
    dropped = []     # those of them that the module drops
    unstable = False  # whether a hostile object ran code that may change what was written
    depth = 0         # how deep in re-entrant operations
    failures = []     # oracle failures seen where they cannot propagate (finalizers)
    keys = set()      # the keywords given to constructors, as spelled
    finalizers = False  # whether a finalizer waits for the collector
    several = False   # whether a constructor was given several positional values alone
    tracing = False   # whether init_tracing was called in this operation


def choose(fdp, values):
    return values[fdp.ConsumeIntInRange(0, len(values) - 1)]


def hostile_error(kind):
    error = (Hostile("hostile"), TypeError("hostile"), HostileInterrupt("hostile"),
             ValueError("hostile"))[kind % 4]
    State.raised.append(error)
    return error


# --- the module's refusals ---------------------------------------------------------------------------

NAMES = r"(?:SemVer|DotSeparated|Other|Version)"
SETTER = r"(?:argument 'new_(?:major|minor|patch|rc|meta|parts|value)': )?"
MESSAGES = {
    TypeError: [
        r"Constructor expects \*args or \*\*kwargs, but not both",
        rf"Cannot construct {NAMES} from type '[^']*'",
        rf"Expected (?:SemVer|DotSeparated|Other); found Version::.*",
        r"Version\.__new__\(\) got an unexpected keyword argument '.*'",
        r"Missing required keyword argument '(?:major|minor|patch)'",
        rf"{SETTER}'[^']*' object cannot be converted to '(?:PyString|Sequence)'",
        rf"{SETTER}Can't extract `str` to `Vec`",
        rf"{SETTER}'[^']*' object cannot be interpreted as an integer",
        rf"{SETTER}__index__ returned non-int \(type [^)]*\)",
        r"keywords must be strings",
        r"'(?:<|<=|>|>=)' not supported between instances of '[^']*' and '[^']*'",
        r"test_function\(\) .*",
        r"argument 'version': '[^']*' object cannot be converted to 'Version'",
    ],
    ValueError: [
        rf"{NAMES}\(\) requires arguments",
        rf"'.*' is an invalid keyword argument for {NAMES}\(\)",
        r"invalid input to argument '(?:parts|value)'",
    ],
    OverflowError: [
        r"out of range integral type conversion attempted",
        r"Python int too large to convert to C long",
    ],
    UnicodeEncodeError: [r"'utf-8' codec can't encode characters? .* surrogates not allowed"],
    AttributeError: [r"can't delete attribute"],
    RuntimeError: [r"Error: \n.*"],  # the report of a refused text
}
TRACING_SET = "a global default trace dispatcher has already been set"
COMPILED = {kind: [re.compile(form, re.S) for form in forms] for kind, forms in MESSAGES.items()}


def check_refusal(error, text_given):
    """Raises Broken unless `error` is one the operation may raise."""
    if any(error is dropped for dropped in State.dropped):
        raise Broken(f"the error of a sequence's length reached the caller: {error!r}") from error
    if any(error is raised for raised in State.raised):
        return
    kind = type(error)
    message = str(error)
    if kind is TypeError and any(type(r) is TypeError for r in State.raised) and \
            re.fullmatch(rf"{SETTER}hostile", message):
        return  # a setter's TypeError around a hostile one
    if kind.__name__ == "InternalFault" and kind.__module__ == "builtins" and State.several \
            and message == "not yet implemented":
        return  # several positional values: a construction that does not exist yet
    if kind is RuntimeError and State.tracing and message == TRACING_SET:
        return
    if kind is RuntimeError and not text_given:
        raise Broken(f"a report without a text: {message!r}") from error
    named = re.fullmatch(rf"'(.*)' is an invalid keyword argument for {NAMES}\(\)", message, re.S)
    if kind is ValueError and named and named.group(1) not in State.keys:
        raise Broken(f"names a keyword not given: {message!r}") from error
    if kind not in COMPILED or not any(form.fullmatch(message) for form in COMPILED[kind]):
        raise Broken(f"unexpected {kind.__name__}: {message!r}") from error


# --- values, and what they are -----------------------------------------------------------------------

class Entry:
    """A value of the pool; `from_text`: built from text and never changed, so it round-trips."""

    __slots__ = ("value", "from_text")

    def __init__(self, value, from_text):
        self.value, self.from_text = value, from_text


POOL = []
POOL_SIZE = 8


def keep(value, from_text):
    if len(POOL) >= POOL_SIZE:
        POOL.pop(0)
    POOL.append(Entry(value, from_text))


def round_trips(value):
    cls = type(value)
    try:
        back = cls(str(value))
    except RuntimeError as error:
        raise Broken(f"{value!r} built from text prints {str(value)!r}, which is refused") from error
    if back != value or repr(back) != repr(value):
        raise Broken(f"{value!r} prints {str(value)!r}, which parses to {back!r}")
    if cls is Version and repr(back).split(" ")[0] != repr(value).split(" ")[0]:
        raise Broken(f"{value!r} parses back as another kind: {back!r}")


def same_value(a, b):
    return a == b and str(a) == str(b) and repr(a) == repr(b)


# --- the factory of arguments ------------------------------------------------------------------------

class Text(str):
    """A str subclass; its own str() says something else."""

    def __str__(self):
        return "OVERRIDDEN"


class HostileText(str):
    """A str subclass whose `__str__`, `__len__` and `__hash__` raise or use the module first."""

    fdp = None

    def _hostile(self):
        if self.fdp.ConsumeBool():
            raise hostile_error(self.fdp.ConsumeIntInRange(0, 3))
        reenter(self.fdp)

    def __str__(self):
        self._hostile()
        return "hostile"

    def __len__(self):
        self._hostile()
        return 1

    def __hash__(self):
        self._hostile()
        return 0


def hostile_text(fdp):
    made = HostileText(text(fdp))
    made.fdp = fdp
    return made


class Index:
    """An object with `__index__`, which returns `result`, raises, or uses the module first."""

    def __init__(self, fdp, result, mode):
        self.fdp, self.result, self.mode = fdp, result, mode

    def __index__(self):
        if self.mode == 1:
            raise hostile_error(self.fdp.ConsumeIntInRange(0, 3))
        if self.mode == 2:
            reenter(self.fdp)
        if self.mode == 3:
            return "seven"
        if self.mode == 4:
            return True  # an int subclass: deprecated, still a number
        return self.result


class Sequence:
    """A sequence of texts that may change, raise or use the module while it is read."""

    def __init__(self, fdp, items, mode):
        self.fdp, self.items, self.mode, self.reads = fdp, list(items), mode, 0

    def __len__(self):
        if self.mode == 1:  # only sizes the result: an Exception here is dropped
            error = hostile_error(self.fdp.ConsumeIntInRange(0, 3))
            if isinstance(error, Exception):
                State.dropped.append(error)
            raise error
        if self.mode == 5:
            reenter(self.fdp)
        if self.mode == 6:  # a length that cannot be one
            return choose(self.fdp, [-1, 10**30, "3"])
        return len(self.items)

    def __getitem__(self, index):
        self.reads += 1
        if self.mode == 2:  # grows
            if len(self.items) < 12:
                self.items.append(f"g{index}")
        elif self.mode == 3 and self.items:  # shrinks
            self.items.pop()
        elif self.mode == 4 and self.reads > 1:
            if self.fdp.ConsumeBool():
                return choose(self.fdp, [3, None, b"x", self])  # not a str
            raise hostile_error(self.fdp.ConsumeIntInRange(0, 3))
        elif self.mode == 5:
            reenter(self.fdp)
        elif self.mode == 7:  # replaced by a text only this conversion keeps alive
            if 0 <= index < len(self.items):
                self.items[index] = "".join(["r", str(index)])
        return self.items[index]


class Finalized:
    """A cycle whose finalizer uses the module whenever the collector runs."""

    def __init__(self, fdp):
        self.fdp = fdp
        self.me = self

    def __del__(self):
        try:
            reenter(self.fdp)
        except BaseException:  # noqa: B036 - a finalizer must not raise; failures are recorded
            pass


class Mutator:
    """An `__index__` that finds the mappings that hold it and changes them while they are read."""

    def __init__(self, fdp, result):
        self.fdp, self.result = fdp, result

    def __index__(self):
        State.unstable = True
        for holder in gc.get_referrers(self):
            if isinstance(holder, dict) and any(isinstance(k, str) and k in NUMBER for k in holder):
                choice = self.fdp.ConsumeIntInRange(0, 3)
                if choice == 0:
                    holder.clear()
                elif choice == 1:
                    for n in range(20):
                        holder[f"k{n}"] = n
                elif choice == 2:
                    holder.pop("rc", None)
                    holder["meta"] = ["m"]
        return self.result


def text(fdp):
    choice = fdp.ConsumeIntInRange(0, 5)
    if choice == 0:
        return fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 24))
    if choice == 1:
        return fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 24))  # may hold surrogates
    if choice == 2:  # something a grammar may take
        numbers = [str(fdp.ConsumeIntInRange(0, 2**33)) for _ in range(fdp.ConsumeIntInRange(1, 4))]
        tail = fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 8))
        return ".".join(numbers) + tail
    if choice == 3:
        return "".join(chr(fdp.ConsumeIntInRange(0, 0x20)) for _ in range(fdp.ConsumeIntInRange(0, 6)))
    if choice == 4:
        return fdp.ConsumeString(fdp.ConsumeIntInRange(0, 24))
    return choose(fdp, ["1.2.3", "v1.2.3-rc.1+b.7", "1.2", "", "nightly_build", "日本",
                                "4294967295.0.0", "4294967296.0.0", "1.2.3-", "a-b.c", "_"])


def number(fdp):
    choice = fdp.ConsumeIntInRange(0, 4)
    if choice == 0:
        return fdp.ConsumeIntInRange(0, 2**32 - 1)
    if choice == 1:
        return fdp.ConsumeInt(fdp.ConsumeIntInRange(1, 12))
    if choice == 2:
        return fdp.ConsumeBool()
    if choice == 3:
        return choose(fdp, [0, 2**32 - 1, 2**32, -1, 2**63 - 1, 2**63, -(2**63), 2**64, 2**100])
    return Index(fdp, fdp.ConsumeInt(5), fdp.ConsumeIntInRange(0, 4))


def texts(fdp):
    return [text(fdp) for _ in range(fdp.ConsumeIntInRange(0, 10))]


def argument(fdp, depth=0):
    """Any object at all; plain values more often."""
    choice = fdp.ConsumeIntInRange(0, 17)
    if choice <= 1:
        return number(fdp)
    if choice <= 3:
        return text(fdp)
    if choice == 4:
        return Text(text(fdp))
    if choice == 5:
        return texts(fdp)
    if choice == 6:
        return tuple(texts(fdp))
    if choice == 7:
        return Sequence(fdp, texts(fdp), fdp.ConsumeIntInRange(0, 7))
    if choice == 8:
        return [Text(t) for t in texts(fdp)]
    if choice == 9:  # items of the wrong type among texts
        return [argument(fdp, depth + 1) if depth < 2 and fdp.ConsumeBool() else text(fdp)
                for _ in range(fdp.ConsumeIntInRange(0, 4))]
    if choice == 10 and POOL:
        return choose(fdp, POOL).value
    if choice == 11:
        return None
    if choice == 12:
        return choose(fdp, [1.5, b"1.2.3", bytearray(b"1"), {"a"}, {"a": "b"}, object(),
                                    range(3), iter(["a"]), Version, vedra, Ellipsis])
    if choice == 13:
        return Mutator(fdp, fdp.ConsumeIntInRange(0, 9))
    if choice == 14:
        State.finalizers = True
        Finalized(fdp)  # garbage from now on, for the collector to find
        return number(fdp)
    if choice == 15:
        return Index(fdp, fdp.ConsumeIntInRange(0, 2**32 - 1), 0)
    if choice == 16:
        return hostile_text(fdp) if fdp.ConsumeBool() else [hostile_text(fdp), text(fdp)]
    return text(fdp)


def plain(value):
    """What a plain argument is when read back as the property; None where it cannot be foreseen."""
    if isinstance(value, bool) or type(value) is int:
        return ("number", int(value))
    if type(value) in (list, tuple) and all(type(t) is str for t in value):
        return ("list", list(value))
    if type(value) is str:
        return ("text", value)
    if value is None:
        return ("none", None)
    return None


def expected_read(name, value):
    """The value a property reads back after it was given `value`, or Ellipsis if not foreseen."""
    kind = plain(value)
    if kind is None:
        return Ellipsis
    if name in NUMBER and kind[0] == "number" and 0 <= kind[1] < 2**32:
        return kind[1]
    if name in LIST and kind[0] == "list" and not any(has_surrogate(t) for t in kind[1]):
        return kind[1]
    if name in OPTIONAL_LIST and kind[0] == "none":
        return None
    if name == "value" and kind[0] == "text" and not has_surrogate(kind[1]):
        return kind[1]
    return Ellipsis


def has_surrogate(t):
    return any(0xD800 <= ord(c) <= 0xDFFF for c in t)


# --- operations --------------------------------------------------------------------------------------

CALL_PATHS = (
    lambda cls, args, kwargs: cls(*args, **kwargs),
    lambda cls, args, kwargs: type.__call__(cls, *args, **kwargs),
    lambda cls, args, kwargs: cls.__new__(cls, *args, **kwargs),
)


def keywords(fdp, cls):
    """A keyword mapping for `cls`: its own names mostly, odd keys sometimes."""
    names = list(KEYWORDS[cls])
    mapping = {}
    for name in names:
        if fdp.ConsumeIntInRange(0, 5):
            mapping[name] = field_value(fdp, name)
    for _ in range(fdp.ConsumeIntInRange(0, 3) if fdp.ConsumeIntInRange(0, 3) == 0 else 0):
        key = choose(fdp, ["bogus", "MAJOR", "Parts", "", "\ud800", "é", "rc", "major"])
        mapping[Text(key) if fdp.ConsumeBool() else key] = argument(fdp)
    return mapping


def field_value(fdp, name):
    if fdp.ConsumeIntInRange(0, 3) == 0:
        return argument(fdp)
    if name in NUMBER:
        return number(fdp)
    if name in LIST:
        if name in OPTIONAL_LIST and fdp.ConsumeIntInRange(0, 4) == 0:
            return None
        return choose(fdp, [list, tuple, list])(texts(fdp))
    return text(fdp)


def construct(fdp):
    cls = choose(fdp, CLASSES)
    shape = fdp.ConsumeIntInRange(0, 6)
    args, kwargs, text_given = (), {}, False
    if shape <= 2:  # from text
        args = (text(fdp),)
        text_given = True
    elif shape == 3 and POOL:  # from an instance
        args = (choose(fdp, POOL).value,)
    elif shape == 4:
        kwargs = keywords(fdp, cls)
    elif shape == 5:  # anything at all, positional and keywords in any number
        args = tuple(argument(fdp) for _ in range(fdp.ConsumeIntInRange(0, 3)))
        text_given = any(isinstance(a, str) for a in args)
        if fdp.ConsumeBool():
            kwargs = keywords(fdp, cls)
    else:
        kwargs = keywords(fdp, cls)
        if fdp.ConsumeBool():
            kwargs[fdp.ConsumeIntInRange(0, 2)] = 1  # a key that is no str
    if len(args) >= 2 and not kwargs and cls is not Version:
        State.several = True
    State.keys.update(str.__str__(k) for k in kwargs if isinstance(k, str))
    written = {name: expected_read(name, value) for name, value in kwargs.items()
               if isinstance(name, str) and type(name) is str}
    path = choose(fdp, CALL_PATHS)
    made = path(cls, args, kwargs)
    if type(made) is not cls:
        raise Broken(f"{cls.__name__} made a {type(made).__name__}")
    from_instance = len(args) == 1 and type(args[0]) in CLASSES and not kwargs
    from_text = text_given and type(args[0]) is str and not kwargs
    if from_instance:
        source = args[0]
        inner = source if type(source) is not Version else None
        if cls is Version and type(source) is not Version and (
                str(made) != str(source) or repr(made) != "Version::" + repr(source)):
            raise Broken(f"Version({source!r}) is {made!r}")
        if cls is Version and type(source) is Version and not same_value(made, source):
            raise Broken(f"Version({source!r}) is {made!r}")
        if cls is not Version and inner is not None and not same_value(inner, made):
            raise Broken(f"{cls.__name__} copied {inner!r} as {made!r}")
        if cls is not Version and type(source) is Version and repr(source) != "Version::" + repr(made):
            raise Broken(f"{cls.__name__} took {made!r} out of {source!r}")
        # A Version of a value of another class holds the kind of that class, which its text
        # need not parse as first.
        from_text = any(e.value is source and e.from_text for e in POOL) and not (
            cls is Version and type(source) is not Version)
    if kwargs and not args and not State.unstable:
        for name, want in written.items():
            if want is not Ellipsis and name in PROPERTIES[cls] and getattr(made, name) != want:
                raise Broken(f"{cls.__name__}({name}={kwargs[name]!r}).{name} reads "
                             f"{getattr(made, name)!r}")
    if from_text:
        round_trips(made)
    keep(made, from_text)
    return text_given


def set_property(fdp):
    entry = pick(fdp)
    cls = type(entry.value)
    if cls is Version:
        return False
    name = choose(fdp, PROPERTIES[cls])
    value = field_value(fdp, name)
    want = expected_read(name, value)
    if fdp.ConsumeIntInRange(0, 15) == 0:
        delattr(entry.value, name)
        raise Broken(f"deleted {cls.__name__}.{name}")
    before = {n: getattr(entry.value, n) for n in PROPERTIES[cls]}
    try:
        setattr(entry.value, name, value)
    except BaseException:
        if not State.unstable and {n: getattr(entry.value, n) for n in PROPERTIES[cls]} != before:
            raise Broken(f"a refused {cls.__name__}.{name} = {value!r} changed the value")
        raise
    entry.from_text = False
    if not State.unstable:
        got = getattr(entry.value, name)
        if want is not Ellipsis and got != want:
            raise Broken(f"{cls.__name__}.{name} = {value!r} reads back {got!r}")
        for other in PROPERTIES[cls]:
            if other != name and getattr(entry.value, other) != before[other]:
                raise Broken(f"setting {cls.__name__}.{name} changed {other}")
    return False


def read(fdp):
    entry = pick(fdp)
    value = entry.value
    for name in PROPERTIES[type(value)]:
        first, second = getattr(value, name), getattr(value, name)
        if first != second or (isinstance(first, list) and first is second):
            raise Broken(f"{name} reads differently, or as one shared list")
        if isinstance(first, list) and not all(type(t) is str for t in first):
            raise Broken(f"{name} holds something other than str")
    s, r = str(value), repr(value)
    if type(s) is not str or type(r) is not str:
        raise Broken("str or repr is not a str")
    if entry.from_text:
        round_trips(value)
    return False


def copy_through_version(fdp):
    entry = pick(fdp)
    value = entry.value
    held = Version(value)
    if not same_value(held, Version(held)) or str(held) != str(value):
        raise Broken(f"Version({value!r}) is {held!r}")
    if type(value) is not Version:
        back = type(value)(held)
        if not same_value(back, value):
            raise Broken(f"{value!r} through Version comes back as {back!r}")
        if repr(held) != "Version::" + repr(value):
            raise Broken(f"Version({value!r}) prints {held!r}")
    keep(held, entry.from_text and type(value) is Version)
    return False


def compare(fdp):
    a, b = pick(fdp).value, argument(fdp) if fdp.ConsumeIntInRange(0, 4) == 0 else pick(fdp).value
    if type(a) is not type(b):
        if (a == b) or not (a != b):
            raise Broken(f"{a!r} == {b!r} across classes")
        for op, symbol in ((operator.lt, "<"), (operator.le, "<="), (operator.gt, ">"), (operator.ge, ">=")):
            try:
                op(a, b)
            except TypeError as error:
                if not str(error).startswith(f"'{symbol}' not supported between instances of"):
                    raise
            else:
                raise Broken(f"{a!r} {symbol} {b!r} is not refused")
        return False
    check_order(a, b)
    return False


def check_order(a, b):
    lt, le, eq, ne, gt, ge = a < b, a <= b, a == b, a != b, a > b, a >= b
    if [lt, eq, gt].count(True) != 1 or le != (lt or eq) or ge != (gt or eq) or ne == eq:
        raise Broken(f"inconsistent order of {a!r} and {b!r}: {lt, le, eq, ne, gt, ge}")
    if (b < a) != gt or (b == a) != eq:
        raise Broken(f"{a!r} and {b!r} compare differently each way round")


def order_over_pool(fdp):
    values = [e.value for e in POOL]
    for cls in CLASSES:
        same = [v for v in values if type(v) is cls]
        for a in same:
            for b in same:
                check_order(a, b)
        for a in same:
            for b in same:
                for c in same:
                    if a <= b and b <= c and not a <= c:
                        raise Broken(f"not transitive: {a!r} <= {b!r} <= {c!r}")
        if same and sorted(same) != sorted(sorted(same, reverse=True)):
            raise Broken("sorting depends on the order given")
    return False


class Pipe:
    """A pipe that file descriptor 1 is while `test_function` runs, read back after it."""

    read_end = write_end = saved = None

    @classmethod
    def open(cls):
        cls.read_end, cls.write_end = os.pipe()
        os.set_blocking(cls.read_end, False)
        cls.saved = os.dup(1)

    @classmethod
    def call(cls, *args, **kwargs):
        sys.stdout.flush()
        os.dup2(cls.write_end, 1)
        try:
            vedra.test_function(*args, **kwargs)
        finally:
            os.dup2(cls.saved, 1)

    @classmethod
    def drain(cls):
        out = b""
        while True:
            try:
                chunk = os.read(cls.read_end, 1 << 16)
            except BlockingIOError:
                return out
            if not chunk:
                return out
            out += chunk


def call_test_function(fdp):
    entry = pick(fdp)
    Pipe.drain()
    if fdp.ConsumeIntInRange(0, 5) == 0:  # any arguments, positional and by keyword
        args = tuple(argument(fdp) for _ in range(fdp.ConsumeIntInRange(0, 2)))
        kwargs = {}
        for _ in range(fdp.ConsumeIntInRange(0, 2)):
            key = choose(fdp, ["version", "Version", "bogus", Text("version"), "\udc80"])
            kwargs[key] = argument(fdp) if fdp.ConsumeBool() else entry.value
        if fdp.ConsumeIntInRange(0, 7) == 0:
            State.tracing = True
            vedra.init_tracing()  # once per process, then a refusal
        Pipe.call(*args, **kwargs)
        written = Pipe.drain()
        given = args + tuple(kwargs.values())
        if not (len(given) == 1 and type(given[0]) is Version and set(kwargs) <= {"version"}):
            raise Broken(f"test_function took {args!r} {kwargs!r}")
        value = given[0]
    else:
        value = entry.value if type(entry.value) is Version else Version(entry.value)
        if len(str(value)) > 8000:
            return False
        Pipe.call(value)
        written = Pipe.drain()
    want = b"Got version: " + str(value).encode("utf-8") + b"\n"
    if written != want:
        raise Broken(f"test_function wrote {written!r}, not {want!r}")
    return False


def collect(fdp):
    gc.collect(fdp.ConsumeIntInRange(0, 2))
    return False


def in_a_thread(fdp):
    """An operation on another thread, while this one waits."""
    errors = []
    seed = fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 64))

    def run():
        try:
            operation(atheris.FuzzedDataProvider(seed))
        except BaseException as error:  # noqa: B036
            errors.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    for error in errors:
        if isinstance(error, Broken):
            raise error
    return False


def pick(fdp):
    if not POOL:
        keep(SemVer("1.2.3-rc.1+b"), True)
    return choose(fdp, POOL)


OPERATIONS = (construct, construct, construct, set_property, set_property, read, compare, compare,
              copy_through_version, call_test_function, order_over_pool, collect, in_a_thread)


def operation(fdp):
    """One operation; its refusal held to the allowed ones."""
    op = choose(fdp, OPERATIONS)
    if op is in_a_thread and State.depth:
        return
    text_given = op is construct  # only a constructor may refuse a text with a report
    try:
        op(fdp)
    except Broken:
        raise
    except BaseException as error:  # noqa: B036 - every refusal is judged
        check_refusal(error, text_given)


def reenter(fdp):
    """The module used again from inside one of its conversions."""
    State.unstable = True
    if State.depth >= 2:
        return
    State.depth += 1
    try:
        operation(fdp)
    except Broken as broken:
        State.failures.append(broken)
        raise
    finally:
        State.depth -= 1


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    POOL.clear()
    State.failures.clear()
    for _ in range(fdp.ConsumeIntInRange(1, 24)):
        if fdp.remaining_bytes() == 0:
            break
        State.raised.clear()
        State.dropped.clear()
        State.unstable = False
        State.several = False
        State.tracing = False
        operation(fdp)
        if State.failures:
            raise State.failures[0]
    order_over_pool(fdp)
    POOL.clear()
    if State.finalizers:  # the finalizers of this input run now, not in another's
        State.finalizers = False
        gc.collect()
    State.raised.clear()
    State.keys.clear()
    if State.failures:
        raise State.failures[0]


def main():
    Pipe.open()
    warnings.simplefilter("ignore")  # an `__index__` that returns a bool is deprecated
    gc.set_threshold(200, 5, 5)  # the collector, and so the finalizers, run often
    if len(sys.argv) > 1 and sys.argv[1] == "--replay":
        paths = []
        for given in sys.argv[2:]:
            if os.path.isdir(given):
                paths += sorted(os.path.join(given, name) for name in os.listdir(given))
            else:
                paths.append(given)
        for path in paths:
            with open(path, "rb") as f:
                test_one_input(f.read())
        print(f"replayed {len(paths)} inputs", file=sys.stderr)
        return
    atheris.Setup(sys.argv, test_one_input)
    atheris.Fuzz()


if __name__ == "__main__":
    main()
