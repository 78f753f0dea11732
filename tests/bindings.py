"""Both bindings of the core in one process, driven by the same operations: the extension module
(imported as `vedra`) and the layer that calls the core through cffi (src/cffi/vedra.py, loaded
from the folder that `make cffi` builds, or $VEDRA_CFFI_DIR, under a name of its own).

An operation is data (`Plan`): what to call and a recipe for each argument. Each binding makes its
own arguments from the recipes, so that the two never share an object, and gives an outcome: the
value's class and `repr()`, or the exception's class and message. The two must give the same
outcome for every operation, but for the one difference that is the interpreter's and not the
module's: how the interpreter names a class in its own messages ('builtins.SemVer' for the
extension's, 'SemVer' for the layer's, which is a class written in Python).
"""

import importlib.util
import operator
import os
import pathlib
import random
import re
import sys

from support import Sequence, Text

CHECKOUT = pathlib.Path(__file__).resolve().parents[1]
CFFI_DIR = pathlib.Path(os.environ.get("VEDRA_CFFI_DIR", CHECKOUT / "build" / "cffi"))
CLASSES = ("SemVer", "DotSeparated", "Other", "Version")
FIELDS = {"SemVer": ("major", "minor", "patch", "rc", "meta"), "DotSeparated": ("parts",),
          "Other": ("value",), "Version": ()}
COMPARISONS = {"<": operator.lt, "<=": operator.le, "==": operator.eq, "!=": operator.ne,
               ">": operator.gt, ">=": operator.ge}


def load_layer():
    """The layer's public module and the namespace of its file, or None where it is not built."""
    if not (CFFI_DIR / "vedra.py").is_file():
        return None
    spec = importlib.util.spec_from_file_location("vedra_cffi_layer", CFFI_DIR / "vedra.py")
    code = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = code
    spec.loader.exec_module(code)
    return sys.modules[spec.name], code  # the layer leaves its public module there


# --- arguments, made from recipes ------------------------------------------------------------------


class Index:
    """An object with __index__, which may raise."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        if isinstance(self.value, BaseException):
            raise self.value
        return self.value


def make(recipe, module, pool):
    """The argument that `recipe` describes, made for `module`, whose values so far are `pool`."""
    kind, *data = recipe
    if kind == "plain":
        return data[0]
    if kind == "index":
        return Index(ValueError(data[0]) if isinstance(data[0], str) else data[0])
    if kind == "text-subclass":
        return Text(data[0])  # whose str() is another text
    if kind == "list":
        return [make(item, module, pool) for item in data[0]]
    if kind == "tuple":
        return tuple(make(item, module, pool) for item in data[0])
    if kind == "sequence":  # whose len() may raise, and reading past its items
        error = ValueError("hostile") if data[1] else None
        return Sequence(*[make(item, module, pool) for item in data[0]], length_error=error,
                        item_error=error)
    if kind == "value":
        return pool[data[0] % len(pool)] if pool else None
    if kind == "class":
        return getattr(module.package.version, data[0])
    raise AssertionError(recipe)


# --- operations --------------------------------------------------------------------------------


def outcome(call, made=None):
    """What `call()` gives: ("value", class, repr) or ("error", class, message). A value that it
    gives is appended to the list `made`, where one is given."""
    try:
        result = call()
        shown = ("value", type(result).__name__, normalised(repr(result)))
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as error:  # the internal fault too, which is no Exception
        return ("error", type(error).__name__, normalised(str(error)))
    if made is not None:
        made.append(result)
    return shown


def normalised(message):
    return re.sub(r"'builtins\.(SemVer|DotSeparated|Other|Version)'", r"'\1'", message)


def run(plan, module, pool):
    """Carries out one operation on `module`; a value it makes joins `pool`."""
    action, *data = plan
    classes = module.package.version
    if action == "construct":
        name, args, kwargs = data
        args = [make(a, module, pool) for a in args]
        kwargs = {k: make(v, module, pool) for k, v in kwargs.items()}
        return outcome(lambda: getattr(classes, name)(*args, **kwargs), pool)
    if action == "new":
        name, args = data
        cls = getattr(classes, name)
        return outcome(lambda: cls.__new__(cls, *[make(a, module, pool) for a in args]))
    if not pool:
        return None
    value = pool[data[0] % len(pool)]
    if action == "get":
        return outcome(lambda: getattr(value, data[1]))
    if action == "set":
        result = outcome(lambda: setattr(value, data[1], make(data[2], module, pool)))
        return result, outcome(lambda: value)
    if action == "delete":
        return outcome(lambda: delattr(value, data[1])), outcome(lambda: value)
    if action == "forms":
        return outcome(lambda: str(value)), outcome(lambda: value)
    if action == "compare":
        other = pool[data[1] % len(pool)]
        return tuple(outcome(lambda f=f: f(value, other)) for f in COMPARISONS.values())
    if action == "function":
        function = getattr(module, data[1])
        args = [make(a, module, pool) for a in data[2]]
        return outcome(lambda: function(*args))
    raise AssertionError(plan)


# --- plans -------------------------------------------------------------------------------------

TEXTS = ["1.2.3", "v1.2.3-rc.1+b.7", "1.2", "", "1.2.3-", "1.2.3+", "nightly", "a_b", "日本", "1.x.3",
         "4294967295.0.0", "4294967296.0.0", "1.2.3\n", "\u202e1.2.3", "1..2", "e\u0301", "1.2.3-ä",
         "0.0.1-alpha.10", "0.0.1-alpha.8", "1.0.0-rc.1", "2024.05", "-", "1.2.3-01"]


def text_recipe(rng):
    if rng.random() < 0.7:
        return ("plain", rng.choice(TEXTS))
    return ("plain", "".join(rng.choice("0123456789.-+va_ä日\t\x00") for _ in range(rng.randint(0, 9))))


def number_recipe(rng):
    return rng.choice([("plain", rng.randint(0, 20)), ("plain", rng.choice(
        [0, 4294967295, 4294967296, -1, 2**63, 2**70, -(2**70), True, False])), ("index", rng.randint(0, 9)),
        ("index", "hostile"), ("index", 2**40), ("plain", 1.5), ("plain", "3")])


def list_recipe(rng):
    items = [text_recipe(rng) for _ in range(rng.randint(0, 3))]
    return rng.choice([("list", items), ("tuple", items), ("sequence", items, rng.random() < 0.2),
                       ("plain", None), ("plain", "a.b"), ("list", items + [("plain", 3)]),
                       ("list", [("text-subclass", "x")]), ("plain", {"a": "b"})])


def field_recipe(rng, field):
    if field in ("major", "minor", "patch"):
        return number_recipe(rng)
    if field == "value":
        return rng.choice([text_recipe(rng), ("text-subclass", "t"), ("plain", 5), ("plain", ["x"])])
    return list_recipe(rng)


def any_recipe(rng):
    return rng.choice([text_recipe, number_recipe, list_recipe, lambda r: ("value", r.randrange(1000)),
                       lambda r: ("text-subclass", r.choice(TEXTS)), lambda r: ("plain", b"1.2.3"),
                       lambda r: ("class", r.choice(CLASSES))])(rng)


def plan(rng):
    """One operation, as data."""
    choice = rng.random()
    name = rng.choice(CLASSES)
    if choice < 0.35:
        shape = rng.random()
        if shape < 0.5:
            return ("construct", name, [rng.choice([text_recipe, any_recipe])(rng)], {})
        if shape < 0.8:
            fields = list(FIELDS[name]) or ["version"]
            chosen = {f: field_recipe(rng, f) for f in fields if rng.random() < 0.85}
            if rng.random() < 0.15:
                chosen[rng.choice(["bogus", "text", "Major"])] = ("plain", 1)
            return ("construct", name, [], chosen)
        args = [any_recipe(rng) for _ in range(rng.choice([0, 1, 2]))]
        kwargs = {"major": ("plain", 1)} if rng.random() < 0.3 else {}
        return ("construct", name, args if args or kwargs else [], kwargs)
    if choice < 0.4:
        return ("new", name, [any_recipe(rng) for _ in range(rng.choice([0, 1]))])
    index = rng.randrange(1000)
    field = rng.choice(["major", "minor", "patch", "rc", "meta", "parts", "value", "colour", "__key__"])
    if choice < 0.5:
        # The layer's private state can be read (not assigned or deleted): hiding it from reads
        # would slow every comparison on PyPy by a fifth.
        return ("get", index, field if field != "__key__" else "colour")
    if choice < 0.65:
        return ("set", index, field, field_recipe(rng, field) if field in
                ("major", "minor", "patch", "rc", "meta", "parts", "value") else ("plain", 1))
    if choice < 0.68:
        return ("delete", index, field)
    if choice < 0.78:
        return ("forms", index)
    if choice < 0.97:
        return ("compare", index, rng.randrange(1000))
    return ("function", index, rng.choice(["init_tracing", "test_function"]),
            [any_recipe(rng) for _ in range(rng.choice([1, 2]))])


def divergences(extension, layer, seed, count):
    """The operations of the plans made from `seed` on which the two bindings differ, with their
    outcomes: [(plan, extension's, layer's)]."""
    rng = random.Random(seed)
    pools = ([], [])
    found = []
    for _ in range(count):
        step = plan(rng)
        results = tuple(run(step, module, pool) for module, pool in zip((extension, layer), pools))
        if results[0] != results[1]:
            found.append((step, *results))
            break  # the pools may differ from here on
    return found
