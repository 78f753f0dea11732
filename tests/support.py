"""Pieces shared by the test modules: running code in a fresh interpreter, checking the internal
fault, odd objects to hand the classes, building values and checking their order, and where the
shared data (registry lists, Unicode data) lies."""

import importlib.util
import json
import operator
import os
import pathlib
import re
import runpy
import subprocess
import sys
import sysconfig
import textwrap
from typing import NamedTuple

import pytest

import vedra

# The four classes, for the test modules.
Version, SemVer, DotSeparated, Other = (
    getattr(vedra.package.version, name) for name in ("Version", "SemVer", "DotSeparated", "Other")
)

# The registry version lists and the Unicode Character Database, where tools/machine.py says.
SHARED_DIR = runpy.run_path(str(pathlib.Path(__file__).resolve().parents[1] / "tools" / "machine.py"))["SHARED_DIR"]

# The suite runs against either binding of the one core: the extension module, written against
# CPython's C API, or the layer in Python that calls the core through cffi (src/cffi), which PyPy
# installs and `make cffi` builds on CPython too. Which one is imported as `vedra` decides.
EXTENSION = not vedra.__file__.endswith(".py")
BINDING = "extension" if EXTENSION else "cffi"
CPYTHON = sys.implementation.name == "cpython"


def cpython_only(reason):
    """For what only CPython has, whichever binding runs there: reference counts, the collector's
    settings, sys.getsizeof, C calls that keep the interpreter lock (docs/install.md, "PyPy")."""
    return pytest.mark.skipif(not CPYTHON, reason=reason)


def extension_only(reason):
    """For what only the extension module does: its objects' memory, its built-in functions, its
    refusal of a second interpreter, the C API's own paths into it."""
    return pytest.mark.skipif(not EXTENSION, reason=reason)


# A free-threaded CPython build (3.13t and later), where threads run Python code at once.
FREE_THREADED = bool(sysconfig.get_config_var("Py_GIL_DISABLED"))


def with_interpreter_lock_only(reason):
    """For a test of what exists only on a build with the interpreter lock."""
    return pytest.mark.skipif(FREE_THREADED, reason=reason)


# How an interpreter's own messages name the classes: by their full name "builtins.SemVer" for the
# extension's, by their name for the layer's (classes written in Python).
CLASS_PREFIX = "builtins." if EXTENSION else ""


# Under a sanitizer build the interpreter runs with the sanitizer runtimes preloaded; children must
# inherit that, or they cannot load the module at all.
SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


TOOLS = pathlib.Path(__file__).resolve().parents[1] / "tools"


def load_tool(name, monkeypatch):
    """tools/<name>.py loaded afresh, with tools/ on sys.path while the test runs; skips where the
    tests lie without the tools beside them."""
    if not (TOOLS / f"{name}.py").is_file():
        pytest.skip("tools/ is not beside the tests")
    module_spec = importlib.util.spec_from_file_location(f"{name}_under_test", TOOLS / f"{name}.py")
    module = importlib.util.module_from_spec(module_spec)
    monkeypatch.syspath_prepend(str(TOOLS))
    monkeypatch.setitem(sys.modules, module_spec.name, module)
    module_spec.loader.exec_module(module)
    return module


def _pseudo_terminals_recognised():
    master, slave = os.openpty()
    try:
        return os.isatty(slave)
    finally:
        os.close(master)
        os.close(slave)


# Whether the C library sees a pseudo-terminal as a terminal: not so under a qemu-user that lacks the
# terminal requests of a newer C library, where the tests that need one cannot run.
PSEUDO_TERMINALS_RECOGNISED = _pseudo_terminals_recognised()


def run_python(code, env=None, *, args=(), stdout_tty=False, stderr_tty=False, timeout=60):
    """Runs `code` (dedented) in a fresh interpreter and returns the finished process.

    The child's environment holds only `env`, the module's folder as PYTHONPATH and the sanitizer
    settings of a sanitizer build, so every process-wide decision is made from what the caller sets. Standard input is empty; standard
    output and standard error are pipes, or each a pseudo-terminal where asked (what is written to
    a terminal is not kept).
    """
    if (stdout_tty or stderr_tty) and not PSEUDO_TERMINALS_RECOGNISED:
        pytest.skip("isatty() does not recognise a pseudo-terminal here (an emulator that lacks the "
                    "C library's terminal requests)")
    full_env = {"PYTHONPATH": os.path.dirname(os.path.abspath(vedra.__file__))}
    full_env.update((name, os.environ[name]) for name in SANITIZER_VARIABLES if name in os.environ)
    full_env.update(env or {})
    opened = []
    try:
        streams = []
        for tty in (stdout_tty, stderr_tty):
            if tty:
                master, slave = os.openpty()
                opened += [master, slave]
                streams.append(slave)
            else:
                streams.append(subprocess.PIPE)
        return subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code), *args],
            env=full_env,
            stdin=subprocess.DEVNULL,
            stdout=streams[0],
            stderr=streams[1],
            timeout=timeout,
        )
    finally:
        for fd in opened:
            os.close(fd)


# Runs before the code given to `run_child`: `out` collects the results, and `report(cls, text)`
# returns the report that a refused text raises.
CHILD_PRELUDE = """
import json, os, sys
import vedra
V = vedra.package.version
out = []
def report(cls, text):
    try:
        cls(text)
    except RuntimeError as e:
        assert e.__cause__ is None
        return str(e)
    raise AssertionError("accepted: %r" % (text,))
"""

CHILD_EPILOGUE = """
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(out, f)
"""


# The start of a child program in which one thread waits inside the module while another acts.
# The switch interval is long: a thread waiting for `entered` gets the interpreter lock only when
# the thread inside lets it go. Calls through `LIBC` keep the interpreter lock.
INSIDE_PRELUDE = """
import ctypes, sys, threading
sys.setswitchinterval(1000)
entered = threading.Event()
# Calls through LIBC keep the interpreter lock (CPython's ctypes only).
LIBC = ctypes.PyDLL(None) if hasattr(ctypes, "PyDLL") else None
"""


class ChildRun(NamedTuple):
    out: list  # what the code appended to `out`
    stdout: bytes  # the child's standard output (None when it was a terminal)


def run_child(results_file, code, env=None, *, prelude="", **streams):
    """Runs CHILD_PRELUDE, then `prelude` and `code`, in a fresh interpreter (see `run_python`);
    the child must exit normally. The list `out` travels back through `results_file`."""
    script = CHILD_PRELUDE + textwrap.dedent(prelude) + textwrap.dedent(code) + CHILD_EPILOGUE
    proc = run_python(script, env, args=[str(results_file)], **streams)
    stderr = proc.stderr.decode(errors="replace") if proc.stderr is not None else ""
    assert proc.returncode == 0, f"exit status {proc.returncode}: {stderr}"
    return ChildRun(json.loads(results_file.read_text(encoding="utf-8")), proc.stdout)


def internal_fault(call):
    """Runs `call`, which must fail with the module's internal fault; returns the exception."""
    with pytest.raises(BaseException) as caught:
        call()
    fault = caught.value
    assert type(fault).__name__ == "InternalFault"
    assert type(fault).__bases__ == (BaseException,)
    assert not isinstance(fault, Exception)
    assert not isinstance(fault, (KeyboardInterrupt, SystemExit, GeneratorExit))
    return fault


class Outer:
    """Gives a class whose qualified name, Outer.Inner, differs from its name."""

    class Inner:
        pass


class Text(str):
    """A subclass of str whose str() is another text: the classes must read the text itself."""

    def __str__(self):
        return "9.9.9"


class Sequence:
    """A sequence that is not a list, for the text-list conversion to read: it holds `items`;
    `len()` raises `length_error` when one is given, and reading past the items raises
    `item_error` (by default the IndexError that ends an iteration)."""

    def __init__(self, *items, length_error=None, item_error=None):
        self.items = items
        self.length_error = length_error
        self.item_error = item_error

    def __len__(self):
        if self.length_error is not None:
            raise self.length_error
        return len(self.items)

    def __getitem__(self, index):
        if index < len(self.items):
            return self.items[index]
        raise self.item_error or IndexError(index)

    def __repr__(self):
        return f"Sequence{self.items}"


def index_error_message(value):
    """The interpreter's own TypeError message for an object that is not an integer."""
    with pytest.raises(TypeError) as caught:
        operator.index(value)
    return str(caught.value)


def case_id(value):
    """A test id for a parameter: its repr without the memory address that changes every run."""
    return re.sub(r" (object )?at 0x[0-9a-f]+", "", repr(value))


def semver(major, minor, patch, rc=None, meta=None):
    """A SemVer built from its fields by the keyword form."""
    return SemVer(major=major, minor=minor, patch=patch, rc=rc, meta=meta)


# A value of each class that has properties, made anew for each test that changes it; and the
# properties that hold lists.
MAKE = {
    SemVer: lambda: SemVer("1.2.3-rc.1+build.5"),
    DotSeparated: lambda: DotSeparated("1.2"),
    Other: lambda: Other("abc"),
}
LIST_PROPERTIES = [(SemVer, "rc"), (SemVer, "meta"), (DotSeparated, "parts")]


OPERATORS = {
    "<": operator.lt,
    "<=": operator.le,
    "==": operator.eq,
    "!=": operator.ne,
    ">": operator.gt,
    ">=": operator.ge,
}


def holds(sign, symbol):
    """Whether `symbol` holds between two values whose three-way comparison is `sign`."""
    return OPERATORS[symbol](sign, 0)


def three_way(a, b):
    """-1, 0 or 1 as `a` is less than, equal to or greater than `b`."""
    return (a > b) - (a < b)


def check_order(a, b, sign):
    """Checks the six operators between `a` and `b`, both ways round, against `sign`, the three-way
    result of comparing a with b: -1, 0 or 1. Every operator must give True or False itself."""
    for symbol, op in OPERATORS.items():
        assert op(a, b) is holds(sign, symbol), f"{a!r} {symbol} {b!r}"
        assert op(b, a) is holds(-sign, symbol), f"{b!r} {symbol} {a!r}"
