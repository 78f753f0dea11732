"""The process's exit while other threads are inside the module, waiting in Python code that the
module called or in test_function's write: the process ends exactly as a pure-Python program
would. CPython 3.11 to 3.13 end such a thread when it asks for the interpreter lock after the
interpreter began to finalize; each case makes that happen."""

import concurrent.futures
import sys
import textwrap

import pytest

from support import CPYTHON, FREE_THREADED, INSIDE_PRELUDE, run_python

# A daemon thread makes one call into the module; the module calls back into Python code, which
# announces itself and waits, without the interpreter lock, on a pipe: until `holder.release` is
# closed, or `release_holding_lock()` lets it come back. The child runs with a long switch
# interval: the main thread, waiting for `entered`, gets the interpreter lock only when the other
# thread lets it go, so once `entered` is set the thread is inside; and the main thread keeps the
# lock until it lets it go itself.
CALLER = INSIDE_PRELUDE + """
import gc, os, time, warnings
import vedra
# The interpreter closing `holder.release` below is the point; a debug build would warn of it.
warnings.simplefilter("ignore", ResourceWarning)
V = vedra.package.version
release_r, release_w = os.pipe()
# `release` is reachable only through a module of its own, which the interpreter drops (and so
# closes `release`) when it empties sys.modules, after it began to finalize.
sys.modules["holder"] = holder = type(sys)("holder")
holder.release = open(release_w, "wb", buffering=0)
del holder

def release_holding_lock():
    # Lets the other thread come back without letting the interpreter lock go.
    LIBC.write(release_w, b".", 1)

def wait_inside():
    entered.set()
    os.read(release_r, 1)

class Number:
    def __index__(self):
        wait_inside()
        return 1

class Sequence:
    # A sequence of one text that waits inside `len()` or the reading of an item, as `where` says.
    def __init__(self, where):
        self.where = where
    def __len__(self):
        if self.where == "len":
            wait_inside()
        return 1
    def __getitem__(self, index):
        if self.where == "getitem":
            wait_inside()
        if index == 0:
            return "a"
        raise IndexError(index)

class Iterable(Sequence):
    # Iterated by its own iterator, which waits inside its `__next__`.
    def __iter__(self):
        return Iterator()

class Iterator:
    def __iter__(self):
        return self
    def __next__(self):
        wait_inside()
        raise StopIteration

class Keepsake:
    # Waits inside when it is freed: carried by an error that the module drops.
    def __del__(self):
        wait_inside()

class Refused:
    # An `__index__` whose TypeError carries a Keepsake; a setter replaces that error with its own.
    def __index__(self):
        raise TypeError("refused", Keepsake())

class Described(TypeError):
    # A TypeError that waits inside while a setter turns it into text.
    def __str__(self):
        wait_inside()
        return "described"

class Refusing:
    def __index__(self):
        raise Described()

def collecting_in(call):
    # Makes `call` again and again, inside an `except` block, keeping what it returns, with a
    # collection due at every other allocation of a tracked object; the collection's callback waits
    # inside, once, on this thread. CPython 3.11 collects inside such allocations, and never while
    # an error is pending: the only ones that can start a collection here are the module's own (the
    # list a read makes, the exception that a refusal makes at once to chain it to the one being
    # handled). Later versions collect between bytecodes instead.
    def loop():
        me = threading.get_ident()
        def callback(phase, info):
            if phase == "start" and threading.get_ident() == me and not entered.is_set():
                wait_inside()
        kept = []
        try:
            raise KeyError
        except KeyError:
            gc.callbacks.append(callback)
            gc.set_threshold(1)
            while True:
                kept.append(call())
    return loop

def refuse():
    try:
        V.SemVer("1.x.3")
    except RuntimeError as error:
        return error

s = V.SemVer("1.2.3")
d = V.DotSeparated("1.2")

def write():
    # test_function's write blocks on a full pipe whose reader is `holder.release`.
    r, w = os.pipe()
    os.dup2(w, 1)
    os.close(w)
    os.set_blocking(1, False)
    try:
        while True:
            os.write(1, b"x" * 65536)
    except BlockingIOError:
        pass
    os.set_blocking(1, True)
    sys.modules["holder"].release = open(r, "rb", buffering=0)
    global release_holding_lock
    def release_holding_lock():
        LIBC.read(r, ctypes.create_string_buffer(65536), 65536)
    v = V.Version("1.2.3")
    def call():
        entered.set()
        vedra.test_function(v)
    return call
"""

# The call made by the daemon thread, per kind of callback; X is the object that waits inside.
CALLS = {
    "index-keyword": ("lambda: V.SemVer(major=X, minor=1, patch=1)", "Number()"),
    "index-setter": ("lambda: setattr(s, 'minor', X)", "Number()"),
    "write": ("X", "write()"),
    # Python code that the module runs without calling it: a finalizer of an error it drops, the
    # text of an error it replaces, a collection inside one of its allocations.
    "error-finalizer-setter": ("lambda: setattr(s, 'minor', X)", "Refused()"),
    "error-text-setter": ("lambda: setattr(s, 'minor', X)", "Refusing()"),
    "collection-read": ("X", "collecting_in(lambda: d.parts)"),
    "collection-refusal": ("X", "collecting_in(refuse)"),
}
for _where in ("len", "getitem", "iter"):
    for _name, _call in {
        "rc-keyword": "V.SemVer(major=1, minor=1, patch=1, rc=X)",
        "meta-keyword": "V.SemVer(major=1, minor=1, patch=1, meta=X)",
        "parts-keyword": "V.DotSeparated(parts=X)",
        "rc-setter": "setattr(s, 'rc', X)",
        "meta-setter": "setattr(s, 'meta', X)",
        "parts-setter": "setattr(d, 'parts', X)",
    }.items():
        _argument = "Iterable(None)" if _where == "iter" else f"Sequence({_where!r})"
        CALLS[f"{_where}-{_name}"] = (f"lambda: {_call}", _argument)

START = """
X = {argument}
threading.Thread(target={call}, daemon=True).start()
entered.wait()
"""

# How the main thread ends, once the other thread waits inside.
ENDINGS = {
    # Nothing of the program's own runs at the exit: the other thread comes back to ask for the
    # interpreter lock once the interpreter has begun to finalize.
    "exit": "sys.exit()",
    # An exit callback lets the other thread come back, to wait for the interpreter lock; a
    # finalizer run by the interpreter's last collection, after it began to finalize, lets the
    # lock go.
    "finalizer": """
        import atexit
        atexit.register(release_holding_lock)
        class Finalized:
            def __init__(self):
                self.cycle = self
            def __del__(self, sleep=time.sleep):
                sleep(0)
        Finalized()
        """,
}

RUNS = 3


def _ends_cleanly(code):
    with concurrent.futures.ThreadPoolExecutor(RUNS) as pool:
        children = list(pool.map(lambda _: run_python(code, timeout=30), range(RUNS)))
    return [(c.returncode, c.stderr.decode(errors="replace")) for c in children]


@pytest.mark.parametrize("ending", ENDINGS)
@pytest.mark.parametrize("kind", CALLS)
def test_exit_while_a_thread_waits_inside(kind, ending):
    if ending == "finalizer" and not CPYTHON:
        pytest.skip("needs a C call that keeps the interpreter lock (CPython's ctypes.PyDLL)")
    if ending == "finalizer" and FREE_THREADED:
        pytest.skip("needs the interpreter lock, kept by a C call: a free-threaded build has none")
    if kind.startswith("collection") and not CPYTHON:
        pytest.skip("drives the collector through CPython's thresholds and callbacks")
    if kind == "error-finalizer-setter" and not CPYTHON:
        pytest.skip("needs a finalizer run as its last reference goes (CPython's reference counts)")
    call, argument = CALLS[kind]
    code = (
        CALLER
        + START.format(call=call, argument=argument)
        + textwrap.dedent(ENDINGS[ending])
    )
    assert _ends_cleanly(code) == [(0, "")] * RUNS


# Work that a thread started by an exit callback does, printing what it made; the callback was
# registered before the import, so it runs after any the module could register.
AT_EXIT_WORK = {
    "write": "vedra.test_function(V.Version('1.2.3'))",
    "callback": """
        class Number:
            def __index__(self):
                time.sleep(0)  # lets the interpreter lock go
                return 4
        vedra.test_function(V.Version(V.SemVer(major=Number(), minor=5, patch=6)))
        """,
}


@pytest.mark.skipif(
    sys.version_info[:2] == (3, 12),
    reason="CPython 3.12 starts no thread from an exit callback (RuntimeError)",
)
@pytest.mark.parametrize("work", AT_EXIT_WORK)
def test_a_thread_started_at_exit_finishes(work):
    code = f"""
import atexit, threading, time
def at_exit():
    thread = threading.Thread(target=work)
    thread.start()
    thread.join()
atexit.register(at_exit)
import vedra
V = vedra.package.version
def work():
{textwrap.indent(textwrap.dedent(AT_EXIT_WORK[work]), "    ")}
"""
    result = run_python(code, timeout=30)
    line = b"Got version: 1.2.3\n" if work == "write" else b"Got version: 4.5.6\n"
    assert (result.returncode, result.stderr, result.stdout) == (0, b"", line)
