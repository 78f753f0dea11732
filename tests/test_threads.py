"""Values shared between threads: whatever threads do at once with one value, every call sees it
whole (never half of a write), waits for the others rather than failing ("Already borrowed" and
"Already mutably borrowed" are for re-entry on one thread, which none of this is), and leaves the
value usable. Lists and keyword mappings that another thread changes while the module reads them
are read as one of their states. With the interpreter lock the threads take turns between calls,
here as often as the lock lets them; on a free-threaded build they run at once."""

import contextlib
import ctypes
import re
import sys
import threading

import pytest

import vedra
from support import (
    CPYTHON,
    FREE_THREADED,
    DotSeparated,
    Other,
    SemVer,
    Version,
    cpython_only,
    run_python,
)

# Each worker's calls per test: enough for the calls of several threads to overlap many times, few
# enough for the suite under emulation.
ROUNDS = 3000 if FREE_THREADED else 300


@pytest.fixture(autouse=True)
def frequent_switches():
    """With the interpreter lock a thread runs 5 ms before another may take over: here far less."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    yield
    sys.setswitchinterval(interval)


def run_together(*workers, rounds=ROUNDS):
    """Calls each worker with 0 to rounds - 1 on a thread of its own, all started at once; fails
    with the first error of any, or when a thread does not finish."""
    barrier = threading.Barrier(len(workers))
    errors = []

    def run(worker):
        try:
            barrier.wait()
            for i in range(rounds):
                worker(i)
        except BaseException as error:  # reported below, with its traceback
            errors.append(error)

    threads = [threading.Thread(target=run, args=(worker,), daemon=True) for worker in workers]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=300)
    assert not any(thread.is_alive() for thread in threads), "a thread never finished"
    if errors:
        raise errors[0]


# Numbers and lists that the writers store; a reader must find one of them, never a mixture.
NUMBERS = [0, 7, 4294967295, 123456]
LISTS = [
    ["a"],
    ["rc", "1"],
    ["x"] * 9,  # past the eight texts kept inline while a list is made
    [f"build-{k}" for k in range(40)],
    ["alpha-beta-gamma-delta-epsilon-zeta-eta-theta"] * 3,
]
LIST_TUPLES = {tuple(items) for items in LISTS}
SEMVER_TEXT = re.compile(r"(\d+)\.(\d+)\.(\d+)(?:-([^+]*))?(?:\+(.*))?")


def check_semver_text(text):
    """`text`, a shared SemVer's text form, shows stored numbers and lists whole."""
    numbers = SEMVER_TEXT.fullmatch(text)
    assert numbers, text
    assert {int(numbers[k]) for k in (1, 2, 3)} <= set(NUMBERS), text
    for part in (numbers[4], numbers[5]):
        assert part is None or tuple(part.split(".")) in LIST_TUPLES, text


def check_semver(value):
    """A SemVer (a shared one, or a copy) holds stored numbers and lists."""
    assert {value.major, value.minor, value.patch} <= set(NUMBERS)
    for items in (value.rc, value.meta):
        assert items is None or tuple(items) in LIST_TUPLES


def check_usable(value):
    """After the threads: from this one thread, every read and write of `value` goes through."""
    for name in ("major", "minor", "patch"):
        setattr(value, name, 5)
        assert getattr(value, name) == 5
    value.rc, value.meta = ["r"], ["m"]
    assert (value.rc, value.meta) == (["r"], ["m"])
    assert str(value) == "5.5.5-r+m"
    assert repr(value) == "SemVer { major: 5, minor: 5, patch: 5, rc: Some([\"r\"]), meta: Some([\"m\"]) }"
    assert value == SemVer(value) and not value < value


def shared_semver():
    return SemVer(major=0, minor=0, patch=0, rc=LISTS[0], meta=LISTS[1])


def number_writer(value, name):
    def write(i):
        setattr(value, name, NUMBERS[i % len(NUMBERS)])
    return write


def list_writer(value, name):
    def write(i):
        setattr(value, name, LISTS[i % len(LISTS)] if i % 7 else None)
    return write


# What readers do with the shared SemVer `v`; each checks what it sees.
READERS = {
    "properties": lambda v: check_semver(v),
    "str": lambda v: check_semver_text(str(v)),
    "repr": lambda v: check_semver_text(str(SemVer(eval_repr(repr(v))))),
    "copy": lambda v: check_semver(SemVer(v)),
    "version": lambda v: check_semver_text(str(Version(v))),
    "compare": lambda v: check_comparisons(v),
}


def eval_repr(text):
    """The text form that a SemVer's debug form describes."""
    fields = re.fullmatch(
        r"SemVer \{ major: (\d+), minor: (\d+), patch: (\d+), rc: (.*), meta: (.*) \}", text
    )
    assert fields, text

    def part(debug, mark):
        if debug == "None":
            return ""
        items = re.fullmatch(r"Some\(\[(.*)\]\)", debug)
        assert items, text
        return mark + ".".join(item.strip('"') for item in items[1].split(", "))

    return f"{fields[1]}.{fields[2]}.{fields[3]}" + part(fields[4], "-") + part(fields[5], "+")


BELOW_ALL = SemVer("0.0.0-0")  # below every value that the writers leave


def check_comparisons(v):
    assert v == v and v <= v and v >= v
    assert not (v != v or v < v or v > v)
    assert BELOW_ALL < v and v > BELOW_ALL and v != BELOW_ALL


@pytest.mark.parametrize("reader", READERS, ids=list(READERS))
def test_readers_see_whole_values_while_writers_change_them(reader):
    v = shared_semver()
    read = READERS[reader]
    run_together(
        number_writer(v, "major"), number_writer(v, "patch"),
        list_writer(v, "rc"), list_writer(v, "meta"),
        lambda i: read(v), lambda i: read(v),
    )
    check_usable(v)


def test_only_readers_of_one_value_leave_it_usable():
    # Several threads that only read: their shared holds overlap, and must all be given back.
    v = shared_semver()
    run_together(*[lambda i: (str(v), repr(v), v.rc, v == v)] * 4, rounds=ROUNDS * 3)
    check_usable(v)


def test_writers_of_one_property_leave_one_of_their_values():
    v = shared_semver()
    run_together(*[list_writer(v, "rc")] * 4)
    assert v.rc is None or tuple(v.rc) in LIST_TUPLES
    check_usable(v)


@pytest.mark.parametrize(
    "kind, name, values",
    [(DotSeparated, "parts", LISTS), (Other, "value", ["a", "bb" * 50, "c" * 1000])],
    ids=["DotSeparated.parts", "Other.value"],
)
def test_the_other_kinds_too(kind, name, values):
    v = kind(**{name: values[0]})
    seen = {str(kind(**{name: x})) for x in values}

    def read(i):
        assert str(v) in seen
        assert str(type(v)(v)) in seen
        assert str(Version(v)) in seen
        assert v == v

    run_together(
        lambda i: setattr(v, name, values[i % len(values)]),
        lambda i: setattr(v, name, values[-1 - i % len(values)]),
        read, read,
    )
    assert str(v) in seen


def test_sorting_shared_values_while_their_build_lists_change():
    # The build list takes no part in the order, so every sort must come out right.
    values = [SemVer(f"{k % 7}.{k % 3}.{k % 5}-rc.{k % 4}") for k in range(60)]
    order = sorted(values, key=lambda v: (v.major, v.minor, v.patch, int(v.rc[1])))
    key = [(v.major, v.minor, v.patch, v.rc) for v in order]

    def sort(i):
        got = sorted(values)
        assert [(v.major, v.minor, v.patch, v.rc) for v in got] == key

    def write(i):
        values[i % len(values)].meta = LISTS[i % len(LISTS)]

    run_together(sort, sort, write, write, rounds=ROUNDS // 10)


def test_sorting_values_that_change_gives_each_value_once():
    values = [SemVer(f"{k % 5}.{k % 3}.0") for k in range(40)]
    ids = sorted(map(id, values))

    def sort(i):
        assert sorted(map(id, sorted(values))) == ids

    def write(i):
        values[i % len(values)].major = NUMBERS[i % len(NUMBERS)]

    run_together(sort, sort, write, write, rounds=ROUNDS // 10)
    for v in values:
        assert v.major in NUMBERS or v.major < 5


def test_unshared_values_on_every_thread():
    # Values made, used and freed by each thread alone, all at once.
    def work(i):
        v = SemVer(f"{i}.2.3-rc.{i}")
        v.meta = ["b", str(i)]
        copy = SemVer(v)
        assert str(copy) == f"{i}.2.3-rc.{i}+b.{i}"
        assert copy == v and Version(str(v)) == Version(copy)
        assert DotSeparated(parts=["p", str(i)]).parts == ["p", str(i)]
        assert Other(f"o{i}").value == f"o{i}"

    run_together(*[work] * 4, rounds=ROUNDS * 2)


# --- what the caller's objects hold while another thread changes them ------------------------------

POOL = ["p", "q" * 20, "r-1"]


def list_changer(items):
    """Changes `items` in every way a list changes, sometimes to hold a number for a moment; two
    of them may empty the list under each other."""
    def change(i):
        step = i % 6
        if step == 0:
            items.append(POOL[i % 3])
        elif step == 1:
            with contextlib.suppress(IndexError):
                items.pop(0)
        elif step == 2:
            items[:] = POOL * (i % 4)
        elif step == 3:
            items.append(7)
            with contextlib.suppress(ValueError):
                items.remove(7)
        elif step == 4:
            items.clear()
        else:
            items.insert(0, POOL[i % 3])
    return change


NOT_A_TEXT = "'int' object cannot be converted to 'PyString'"


def check_list(read, expected_error):
    """`read()` gives a list of texts from POOL, or refuses the number with `expected_error`."""
    try:
        got = read()
    except TypeError as error:
        assert str(error) == expected_error
    else:
        assert set(got) <= set(POOL)


@pytest.mark.parametrize(
    "target, name",
    [(SemVer, "rc"), (SemVer, "meta"), (DotSeparated, "parts")],
    ids=["SemVer.rc", "SemVer.meta", "DotSeparated.parts"],
)
def test_a_list_that_another_thread_changes_is_read_as_one_of_its_states(target, name):
    items = list(POOL)
    own = target(target is SemVer and "1.2.3" or "1.2")

    def set_it():
        setattr(own, name, items)
        return getattr(own, name)

    def set_it_and_read(i):
        check_list(set_it, f"argument 'new_{name}': {NOT_A_TEXT}")

    def construct(i):
        fields = {"major": 1, "minor": 2, "patch": 3} if target is SemVer else {}
        check_list(lambda: getattr(target(**fields, **{name: items}), name), NOT_A_TEXT)

    run_together(set_it_and_read, construct, list_changer(items), list_changer(items))


# Whole states of one list, which no mixture of two of them equals; the longest takes long enough
# to read that another thread may well run meanwhile.
STATES = [["a"], ["b", "b"], ["c"] * 9, [f"d{k}" for k in range(2000)]]


@pytest.mark.parametrize(
    "target, name",
    [(SemVer, "rc"), (DotSeparated, "parts")],
    ids=["SemVer.rc", "DotSeparated.parts"],
)
def test_a_list_replaced_whole_by_another_thread_is_read_as_one_state(target, name):
    # One step replaces the whole list (`items[:] = ...`), so a read that copies it in one step
    # sees one state; one that walks it item by item while it changes sees a mixture.
    items = list(STATES[0])
    own = target(target is SemVer and "1.2.3" or "1.2")
    fields = {"major": 1, "minor": 2, "patch": 3} if target is SemVer else {}

    def replace(i):
        items[:] = STATES[i % len(STATES)]

    def set_it_and_read(i):
        setattr(own, name, items)
        assert getattr(own, name) in STATES

    def construct(i):
        assert getattr(target(**fields, **{name: items}), name) in STATES

    run_together(set_it_and_read, construct, replace)


def call_with_mapping(function, args, mapping):
    """Calls `function` with `mapping` itself as its keyword mapping, as C code may (a call from
    Python passes a copy). A function that takes a tuple and a mapping, such as `SemVer.__new__`
    or `test_function`, reads that very mapping."""
    call = ctypes.pythonapi.PyObject_Call
    call.restype = ctypes.py_object
    call.argtypes = [ctypes.py_object, ctypes.py_object, ctypes.py_object]
    return call(function, args, mapping)


def mapping_changer(mapping, changes):
    def change(i):
        key, value = changes[i % len(changes)]
        if value is None:
            mapping.pop(key, None)
        else:
            mapping[key] = value
    return change


@pytest.mark.parametrize("through_c", [False, True], ids=["call", "mapping-itself"])
def test_a_keyword_mapping_that_another_thread_changes(through_c):
    if through_c and not CPYTHON:
        pytest.skip("passing a mapping itself takes the C API")
    kwargs = {"major": 1, "minor": 2, "patch": 3}
    changes = [("rc", LISTS[1]), ("bogus", 1), ("major", 7), ("rc", None), ("bogus", None),
               ("meta", LISTS[2]), ("major", 1), ("meta", None)]

    def construct(i):
        try:
            v = call_with_mapping(SemVer.__new__, (SemVer,), kwargs) if through_c else SemVer(**kwargs)
        except ValueError as error:
            assert str(error) == "'bogus' is an invalid keyword argument for SemVer()"
        else:
            assert (v.minor, v.patch) == (2, 3) and v.major in (1, 7)
            for items in (v.rc, v.meta):
                assert items is None or tuple(items) in LIST_TUPLES

    run_together(construct, construct, mapping_changer(kwargs, changes))


@cpython_only("passing a mapping itself takes the C API")
def test_test_functions_keyword_mapping_that_another_thread_changes(capfd):
    kwargs = {"version": Version("1.2.3")}
    changes = [("extra", 1), ("version", Version("4.5.6")), ("extra", None),
               ("version", Version("1.2.3"))]

    def call(i):
        try:
            assert call_with_mapping(vedra.test_function, (), kwargs) is None
        except TypeError as error:
            assert str(error) == "test_function() got an unexpected keyword argument 'extra'"

    capfd.readouterr()
    run_together(call, call, mapping_changer(kwargs, changes), rounds=ROUNDS // 3)
    lines = capfd.readouterr().out.splitlines()
    assert lines and set(lines) <= {"Got version: 1.2.3", "Got version: 4.5.6"}


# --- the module on a free-threaded build ---------------------------------------------------------------


@pytest.mark.skipif(not FREE_THREADED, reason="only a free-threaded build runs without the lock")
def test_importing_the_module_leaves_the_interpreter_lock_off():
    # An interpreter turns the lock on, with a RuntimeWarning, for a module that does not say it
    # runs safely without it; here the warning would be an error.
    result = run_python(
        """
        import sys, warnings
        warnings.simplefilter("error")
        import vedra
        print(sys._is_gil_enabled(), vedra.package.version.SemVer("1.2.3"))
        """
    )
    assert (result.returncode, result.stderr, result.stdout) == (0, b"", b"False 1.2.3\n")
