"""The module functions: test_function's line on standard output, and init_tracing once per process."""

import io
import sys

import pytest

import vedra
from support import Outer, run_python

V = vedra.package.version
Version = V.Version


# --- test_function -----------------------------------------------------------------------------

@pytest.mark.parametrize(
    "make, line",
    [
        (lambda: Version("1.2.3"), "Got version: 1.2.3\n"),
        (lambda: Version("v1.2.3-rc.1+b"), "Got version: 1.2.3-rc.1+b\n"),
        (lambda: Version("1.2"), "Got version: 1.2\n"),
        (lambda: Version(""), "Got version: \n"),
        (lambda: Version("foo_bar"), "Got version: foo_bar\n"),
        (lambda: Version("日本"), "Got version: 日本\n"),
        (lambda: Version(V.DotSeparated(parts=["a b", "c"])), "Got version: a b.c\n"),
        (lambda: Version(V.Other(value='q"\\')), 'Got version: q"\\\n'),
        (lambda: Version(V.SemVer(major=1, minor=0, patch=0, rc=[], meta=[])), "Got version: 1.0.0-+\n"),
        (lambda: Version(V.Other(value="a\x00b")), "Got version: a\x00b\n"),
        (lambda: Version(V.Other(value="x\ny")), "Got version: x\ny\n"),
        (lambda: Version("a" * 1_000_000), "Got version: " + "a" * 1_000_000 + "\n"),
    ],
    ids=["semver", "semver-full", "dot", "empty-dot", "other", "cjk", "spaced-part", "raw-other",
         "empty-lists", "nul-inside", "line-feed-inside", "long"],
)
def test_writes_one_line_with_the_text_form(make, line, capfd):
    v = make()
    capfd.readouterr()
    assert vedra.test_function(v) is None
    out, err = capfd.readouterr()
    assert out == line
    assert err == ""


def test_keyword_form_is_the_same(capfd):
    capfd.readouterr()
    assert vedra.test_function(version=Version("1.2")) is None
    assert capfd.readouterr().out == "Got version: 1.2\n"


def test_writes_to_descriptor_1_not_sys_stdout(capfd, monkeypatch):
    replacement = io.StringIO()
    monkeypatch.setattr(sys, "stdout", replacement)
    capfd.readouterr()
    vedra.test_function(Version("1.2.3"))
    monkeypatch.undo()
    assert replacement.getvalue() == ""
    assert capfd.readouterr().out == "Got version: 1.2.3\n"


def test_line_reaches_a_pipe_at_once():
    # The line is flushed at its line feed: it stands in the pipe before the interpreter exits,
    # even when the process then leaves without any flushing.
    result = run_python(
        """
        import os, vedra
        vedra.test_function(vedra.package.version.Version("1.2.3"))
        os._exit(0)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == b"Got version: 1.2.3\n"


def test_text_is_written_as_utf8():
    result = run_python(
        """
        import vedra
        vedra.test_function(vedra.package.version.Version("ä_日本"))
        """,
        env={"LC_ALL": "C"},
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "Got version: ä_日本\n".encode("utf-8")


V123 = Version("1.2.3")

BINDING = [
    ((), {}, "test_function() missing 1 required positional argument: 'version'"),
    ((V123, V123), {}, "test_function() takes 1 positional arguments but 2 were given"),
    ((V123, V123, V123), {}, "test_function() takes 1 positional arguments but 3 were given"),
    ((V123, V123), {"bogus": 1}, "test_function() takes 1 positional arguments but 2 were given"),
    ((V123, V123), {"version": V123}, "test_function() takes 1 positional arguments but 2 were given"),
    ((V123,), {"version": V123}, "test_function() got multiple values for argument 'version'"),
    ((V123,), {"version": V123, "bogus": 1}, "test_function() got multiple values for argument 'version'"),
    ((V123,), {"bogus": 1, "version": V123}, "test_function() got an unexpected keyword argument 'bogus'"),
    ((V123,), {"bogus": 1}, "test_function() got an unexpected keyword argument 'bogus'"),
    ((), {"version": V123, "bogus": 1}, "test_function() got an unexpected keyword argument 'bogus'"),
    ((), {"bogus": 1}, "test_function() got an unexpected keyword argument 'bogus'"),
    ((), {"b": 1, "a": 2}, "test_function() got an unexpected keyword argument 'b'"),
    ((), {"Version": V123}, "test_function() got an unexpected keyword argument 'Version'"),
    # Binding comes before the type check.
    (("1.2.3", "x"), {}, "test_function() takes 1 positional arguments but 2 were given"),
    ((), {"bogus": "1.2.3"}, "test_function() got an unexpected keyword argument 'bogus'"),
]


@pytest.mark.parametrize(
    "args, kwargs, message",
    BINDING,
    ids=["none", "two", "three", "two-and-unknown", "two-and-version", "multiple",
         "multiple-then-unknown", "unknown-then-version", "positional-and-unknown",
         "version-then-unknown", "unknown-only", "first-unknown-key", "case-sensitive",
         "two-texts", "unknown-text"],
)
def test_argument_binding_messages(args, kwargs, message, capfd):
    capfd.readouterr()
    with pytest.raises(TypeError) as info:
        vedra.test_function(*args, **kwargs)
    assert str(info.value) == message
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize(
    "arg, name",
    [
        ("1.2.3", "str"),
        (V.SemVer("1.2.3"), "SemVer"),
        (V.DotSeparated("1.2"), "DotSeparated"),
        (V.Other("abc"), "Other"),
        (None, "NoneType"),
        (123, "int"),
        (Outer.Inner(), "Outer.Inner"),
    ],
    ids=["str", "SemVer", "DotSeparated", "Other", "None", "int", "qualname"],
)
@pytest.mark.parametrize("by_keyword", [False, True], ids=["positional", "keyword"])
def test_argument_must_be_a_version(arg, name, by_keyword, capfd):
    capfd.readouterr()
    with pytest.raises(TypeError) as info:
        if by_keyword:
            vedra.test_function(version=arg)
        else:
            vedra.test_function(arg)
    assert str(info.value) == f"argument 'version': '{name}' object cannot be converted to 'Version'"
    assert capfd.readouterr().out == ""


# --- init_tracing, each check in a fresh process ----------------------------------------------

ALREADY_SET = "a global default trace dispatcher has already been set"


# Lets the code call `attempt(...)`, which calls init_tracing and records the outcome in `out`.
TRACING_PRELUDE = """
import threading
def attempt(*args, **kwargs):
    try:
        r = vedra.init_tracing(*args, **kwargs)
    except Exception as e:
        out.append([type(e).__name__, str(e)])
    else:
        out.append(["returned", repr(r)])
"""


@pytest.fixture
def run_tracing(run_child):
    """Runs `code` in a fresh process after TRACING_PRELUDE; returns its standard output and the
    outcomes that `attempt` recorded."""

    def run(code, env=None):
        child = run_child(code, env, prelude=TRACING_PRELUDE)
        return child.stdout, child.out

    return run


@pytest.mark.parametrize(
    "env", [{}, {"NO_COLOR": "1"}, {"NO_COLOR": ""}, {"NO_COLOR": "0"}],
    ids=["plain", "no-color", "no-color-empty", "no-color-zero"],
)
def test_first_call_installs_and_later_calls_are_refused(run_tracing, env):
    out, results = run_tracing("attempt(); attempt(); attempt()", env=env)
    assert results == [["returned", "None"], ["RuntimeError", ALREADY_SET], ["RuntimeError", ALREADY_SET]]
    assert out == b""


@pytest.mark.parametrize(
    "before, after",
    [(None, "1"), ("1", None), ("", "1"), ("1", "")],
    ids=["set-later", "removed-later", "empty-then-set", "set-then-empty"],
)
def test_changing_no_color_between_calls_changes_nothing(run_tracing, before, after):
    env = {} if before is None else {"NO_COLOR": before}
    change = (
        "os.environ.pop('NO_COLOR', None)" if after is None else f"os.environ['NO_COLOR'] = {after!r}"
    )
    _, results = run_tracing(f"attempt()\n{change}\nattempt()\n", env=env)
    assert results == [["returned", "None"], ["RuntimeError", ALREADY_SET]]


def test_no_color_that_is_not_unicode_is_accepted(run_tracing):
    _, results = run_tracing("attempt(); attempt()", env={"NO_COLOR": b"\xff\xfe"})
    assert results == [["returned", "None"], ["RuntimeError", ALREADY_SET]]


@pytest.mark.parametrize("threads", [2, 8])
def test_threads_racing_exactly_one_wins(run_tracing, threads):
    code = f"""
        barrier = threading.Barrier({threads})
        def worker():
            barrier.wait()
            attempt()
        threads = [threading.Thread(target=worker) for _ in range({threads})]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    """
    _, results = run_tracing(code)
    assert len(results) == threads
    assert results.count(["returned", "None"]) == 1
    assert results.count(["RuntimeError", ALREADY_SET]) == threads - 1


@pytest.mark.parametrize(
    "call", ["attempt(1)", "attempt(None)", "attempt(x=1)"], ids=["int", "None", "keyword"]
)
def test_arguments_are_refused_without_installing(run_tracing, call):
    _, results = run_tracing(f"{call}\nattempt()\nattempt()\n")
    assert results[0][0] == "TypeError"
    assert "init_tracing()" in results[0][1]
    assert "takes no" in results[0][1]
    assert results[1:] == [["returned", "None"], ["RuntimeError", ALREADY_SET]]


def test_installing_adds_no_output_and_test_function_still_prints(run_tracing):
    out, results = run_tracing(
        """
        attempt()
        V = vedra.package.version
        try:
            V.SemVer("1.x.3")
        except RuntimeError:
            pass
        vedra.test_function(V.Version("1.2"))
        attempt()
        """
    )
    assert results == [["returned", "None"], ["RuntimeError", ALREADY_SET]]
    assert out == b"Got version: 1.2\n"
