"""Pieces shared by the test modules: running code in a fresh interpreter, checking the internal
fault, and odd objects to hand the classes."""

import json
import os
import subprocess
import sys
import textwrap
from typing import NamedTuple

import pytest

# Under a sanitizer build the interpreter runs with the sanitizer runtimes preloaded; children must
# inherit that, or they cannot load the module at all.
SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


def run_python(code, env=None, *, args=(), stdout_tty=False, stderr_tty=False, timeout=60):
    """Runs `code` (dedented) in a fresh interpreter and returns the finished process.

    The child's environment holds only `env`, the module's folder as PYTHONPATH and the sanitizer
    settings of a sanitizer build, so every process-wide decision is made from what the caller sets. Standard input is empty; standard
    output and standard error are pipes, or each a pseudo-terminal where asked (what is written to
    a terminal is not kept).
    """
    import vedra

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


class ChildRun(NamedTuple):
    out: list  # what the code appended to `out`
    stdout: bytes  # the child's standard output (None when it was a terminal)


def run_child(results_file, code, env=None, *, prelude="", **streams):
    """Runs CHILD_PRELUDE, then `prelude` and `code`, in a fresh interpreter (see `run_python`);
    the child must exit normally. The list `out` travels back through `results_file`."""
    script = CHILD_PRELUDE + textwrap.dedent(prelude) + textwrap.dedent(code) + CHILD_EPILOGUE
    proc = run_python(script, env, args=[str(results_file)], **streams)
    stderr = proc.stderr.decode(errors="replace") if proc.stderr is not None else ""
    assert proc.returncode == 0, stderr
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
    """A subclass of str that changes nothing."""
