"""The module functions: test_function's line on standard output, and init_tracing once per process."""

import io
import os
import sys
import textwrap

import pytest

import vedra
from support import CPYTHON, EXTENSION, INSIDE_PRELUDE, Outer, run_python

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


# --- test_function at the edges of the process: failed writes, threads, signals, fork, exit ----

# Runs before the code of these checks: `stdout_pipe()` makes descriptor 1 a full pipe and gives
# its read end, `fill()` fills it again, `drain(r)` empties it.
#
# `call_inside(call)` makes the call in the calling thread once another thread can know that it
# runs inside test_function: it sets `entered` just before, and the switch interval is long, so a
# thread waiting for `entered` gets the interpreter lock only when the caller lets it go, which it
# does first inside test_function, around its write. `read_exactly(r, n, holding_lock)` reads n
# bytes from the pipe, blocking; with `holding_lock` it keeps the interpreter lock meanwhile.
EDGE_PRELUDE = INSIDE_PRELUDE + """
import signal
V123 = V.Version("1.2.3")
LINE = b"Got version: 1.2.3\\n"

def stdout_pipe():
    r, w = os.pipe()
    os.dup2(w, 1)
    os.close(w)
    os.set_blocking(r, False)
    fill()
    return r

def fill():
    os.set_blocking(1, False)
    for size in (65536, 1):
        try:
            while True:
                os.write(1, b"x" * size)
        except BlockingIOError:
            pass
    os.set_blocking(1, True)

def drain(r):
    data = b""
    try:
        while True:
            data += os.read(r, 1 << 20)
    except BlockingIOError:
        return data

def call_inside(call, *args):
    entered.set()
    return call(*args)

def read_exactly(r, count, holding_lock=False):
    os.set_blocking(r, True)
    data = b""
    while len(data) < count:
        if holding_lock:
            buffer = ctypes.create_string_buffer(count - len(data))
            got = LIBC.read(r, buffer, len(buffer))
            data += buffer.raw[:got]
        else:
            data += os.read(r, count - len(data))
    os.set_blocking(r, False)
    return data
"""


@pytest.mark.parametrize(
    "setup, message",
    [
        ("os.close(1)", "Bad file descriptor"),
        ("r, w = os.pipe(); os.dup2(w, 1); os.close(r)", "Broken pipe"),
        ("os.dup2(os.open('/dev/full', os.O_WRONLY), 1)", "No space left on device"),
    ],
    ids=["closed", "reader-gone", "device-full"],
)
def test_failed_write_is_an_internal_fault(run_child, setup, message):
    child = run_child(
        f"""
        {setup}
        try:
            vedra.test_function(V.Version("1.2.3"))
        except BaseException as e:
            out.append([type(e).__name__, type(e).__bases__[0].__name__, str(e)])
        """
    )
    expected = ["InternalFault", "BaseException", f"failed printing to stdout: {message}"]
    assert child.out == [expected]


def test_lines_of_threads_do_not_mix(run_child):
    # Lines far longer than a pipe holds go out in many pieces; no piece of another line may come
    # between them.
    child = run_child(
        """
        import threading
        r, w = os.pipe()
        os.dup2(w, 1)
        os.close(w)
        received = []
        def read():
            received.extend(iter(lambda: os.read(r, 1 << 16), b""))
        reader = threading.Thread(target=read)
        reader.start()
        def write(letter):
            v = V.Version(letter * 200_000)
            for _ in range(10):
                vedra.test_function(v)
        writers = [threading.Thread(target=write, args=(letter,)) for letter in "abcd"]
        for t in writers:
            t.start()
        for t in writers:
            t.join()
        os.close(1)
        reader.join()
        lines = b"".join(received).decode().splitlines()
        out.append(sorted({(line[13], len(set(line[13:]))) for line in lines}))
        out.append(len(lines))
        """
    )
    assert child.out == [[["a", 1], ["b", 1], ["c", 1], ["d", 1]], 40]


# A signal interrupts test_function blocked on a full pipe; the case's handler runs (`handle`
# calls it; None: Python's own handler for the signal). Another thread sends the signal, again and
# again, until the handler has run as often as the case asks (`handled`): a signal that comes
# before the write has begun to block only marks the handler to run, and the next one interrupts
# the write; any signal after the last run asked for is dropped. `out` holds what the handler
# recorded, how the call ended, and what reached the pipe after the bytes that filled it.
SIGNAL_CALL = """
r = stdout_pipe()
handled = threading.Semaphore(0)
runs = []
def handle(signum, frame):
    if len(runs) == RUNS:
        return
    runs.append(signum)
    handled.release()
    (handler or signal.default_int_handler)(signum, frame)
signal.signal(signum, handle)
def interrupt():
    entered.wait()
    for _ in range(RUNS):
        while True:
            signal.pthread_kill(threading.main_thread().ident, signum)
            if handled.acquire(timeout=0.01):
                break
threading.Thread(target=interrupt, daemon=True).start()
try:
    out.append(call_inside(vedra.test_function, V123))
except BaseException as e:
    out.append(type(e).__name__)
out.append(drain(r).decode().lstrip("x"))
"""

# signal, handler, how many times it runs, what `out` holds
SIGNAL_CASES = {
    "handler-raises": (
        "SIGALRM",
        """
        class Alarm(Exception):
            pass
        def handler(signum, frame):
            raise Alarm
        """,
        1,
        ["Alarm", ""],
    ),
    "keyboard-interrupt": ("SIGINT", "handler = None", 1, ["KeyboardInterrupt", ""]),
    # The first run lets the write go on; the second makes room, and the line goes out whole.
    "handler-returns": (
        "SIGALRM",
        """
        def handler(signum, frame):
            out.append("handler")
            if out.count("handler") == 2:
                drain(r)
        """,
        2,
        ["handler", "handler", None, "Got version: 1.2.3\n"],
    ),
    # A handler may print a line itself: it goes out before the interrupted one.
    "handler-prints": (
        "SIGALRM",
        """
        def handler(signum, frame):
            drain(r)
            vedra.test_function(V.Version("2"))
        """,
        1,
        [None, "Got version: 2\nGot version: 1.2.3\n"],
    ),
}


@pytest.mark.parametrize("case", SIGNAL_CASES)
def test_signal_handlers_run_while_the_write_blocks(run_child, case):
    signal_name, handler, runs, expected = SIGNAL_CASES[case]
    code = f"signum = signal.{signal_name}\nRUNS = {runs}\n" + textwrap.dedent(handler) + SIGNAL_CALL
    child = run_child(code, prelude=EDGE_PRELUDE, timeout=20)
    assert child.out == expected


# Forks; the child prints a line on a pipe of its own and exits with 0 when it arrived whole. A
# hang there ends the child by its alarm. Gives the child's exit code.
FORK_AND_PRINT = """
def fork_and_print():
    pid = os.fork()
    if pid == 0:
        signal.alarm(10)
        mine, w = os.pipe()
        os.dup2(w, 1)
        vedra.test_function(V123)
        sys.exit(0 if os.read(mine, 100) == LINE else 3)
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
"""

# Another thread prints a line far longer than the pipe holds; the fork comes while it
# - holds the stream's lock: its first byte has arrived, and it writes the rest;
# - has written the line and comes back for the interpreter lock, which this thread holds.
WRITER_STATES = {
    "blocked-in-write": "read_exactly(r, 1)",
    "waiting-for-interpreter": "read_exactly(r, len(LONG_LINE), holding_lock=True)",
}


@pytest.mark.parametrize("writer_state", WRITER_STATES)
def test_fork_while_another_thread_prints(run_child, writer_state):
    if "holding_lock" in WRITER_STATES[writer_state] and not EXTENSION:
        # The layer takes the interpreter lock between the writes of a line; the extension writes
        # it whole without it. Besides, a C call that keeps the lock is CPython's ctypes.PyDLL.
        pytest.skip("the extension alone writes a line without taking the interpreter lock")
    rounds = 5
    child = run_child(
        f"""
        import warnings
        warnings.simplefilter("ignore", DeprecationWarning)  # fork() with threads running
        r = stdout_pipe()
        drain(r)
        LONG = V.Version("a" * 200_000)
        LONG_LINE = b"Got version: " + b"a" * 200_000 + b"\\n"
        for _ in range({rounds}):
            writer = threading.Thread(target=vedra.test_function, args=(LONG,), daemon=True)
            writer.start()
            received = {WRITER_STATES[writer_state]}
            out.append(fork_and_print())
            received += read_exactly(r, len(LONG_LINE) - len(received))
            writer.join()
            out.append(received == LONG_LINE)
        """,
        prelude=EDGE_PRELUDE + FORK_AND_PRINT,
        timeout=30,
    )
    assert child.out == [0, True] * rounds


def test_exiting_thread_still_prints():
    # The thread that runs the interpreter's exit prints from exit callbacks (one registered before
    # the import) and from finalizers. Other threads at the exit: test_exit.py.
    result = run_python(
        """
        import atexit
        atexit.register(lambda: vedra.test_function(V.Version("1.0.0")))
        import vedra
        V = vedra.package.version
        class Finalized:
            def __init__(self):
                self.cycle = self
            def __del__(self, print_line=vedra.test_function, v=V.Version("2.0.0")):
                print_line(v)
        Finalized()
        """,
        timeout=30,
    )
    assert (result.returncode, result.stderr) == (0, b"")
    # PyPy runs no finalizer at exit.
    finalized = b"Got version: 2.0.0\n" if CPYTHON else b""
    assert result.stdout == b"Got version: 1.0.0\n" + finalized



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
    # The interpreter's own refusal, as for any built-in function of no arguments: CPython's
    # "vedra.init_tracing() takes no arguments (1 given)", PyPy's "init_tracing() takes 0 ...".
    with pytest.raises(TypeError) as caught:
        eval(call.replace("attempt", "os.getpid"))
    expected = str(caught.value).replace("posix.getpid", "vedra.getpid").replace("getpid", "init_tracing")
    assert results[0] == ["TypeError", expected]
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
