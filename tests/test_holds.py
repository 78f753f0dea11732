"""Holds on a value are taken only around native work: Python code that a setter's conversion runs
may use the very object being set, and is never refused ("Already borrowed", "Already mutably
borrowed"); nor is a finalizer that the collector runs while a getter builds its list."""

import gc
import sys

import pytest

from support import LIST_PROPERTIES, MAKE, DotSeparated, SemVer, cpython_only


def use(target, name, value):
    """Everything Python code can do with `target` while its `name` is being set: read each form,
    compare, copy, and set the same property to `value` (which the outer setter then replaces)."""
    before = getattr(target, name)
    str(target), repr(target)
    assert target == target and not target < target
    assert getattr(type(target)(target), name) == before
    setattr(target, name, value)
    return getattr(target, name)


class ReentrantIndex:
    """A number whose `__index__` uses the target first."""

    def __init__(self, target, name, number):
        self.target, self.name, self.number, self.seen = target, name, number, None

    def __index__(self):
        self.seen = use(self.target, self.name, 99)
        return self.number


class ReentrantSequence:
    """A sequence of texts whose length and items use the target first."""

    def __init__(self, target, name, items):
        self.target, self.name, self.items, self.seen = target, name, items, None

    def __len__(self):
        self.seen = use(self.target, self.name, ["inner"])
        return len(self.items)

    def __getitem__(self, index):
        use(self.target, self.name, ["inner"])
        return self.items[index]


# the target, the property, the value to set, and what it reads back
CASES = [
    (lambda: SemVer("1.2.3"), "major", lambda t: ReentrantIndex(t, "major", 7), 7),
    (lambda: SemVer("1.2.3"), "patch", lambda t: ReentrantIndex(t, "patch", 0), 0),
    (lambda: SemVer("1.2.3-a"), "rc", lambda t: ReentrantSequence(t, "rc", ["b", "c"]), ["b", "c"]),
    (lambda: SemVer("1.2.3"), "meta", lambda t: ReentrantSequence(t, "meta", ["m"]), ["m"]),
    (lambda: DotSeparated("1.2"), "parts", lambda t: ReentrantSequence(t, "parts", ["3"]), ["3"]),
]


@pytest.mark.parametrize("make, name, value, stored", CASES, ids=[c[1] for c in CASES])
def test_a_setter_conversion_may_use_the_object_being_set(make, name, value, stored):
    target = make()
    new = value(target)
    setattr(target, name, new)
    assert new.seen is not None  # the inner code ran, and its write landed before the outer one
    assert getattr(target, name) == stored


# --- a finalizer during a getter ------------------------------------------------------------------


class Finalizer:
    """Garbage that only the collector frees, whose finalizer sets `name` of `target` to `value`."""

    def __init__(self, target, name, value):
        self.target, self.name, self.value = target, name, value
        self.cycle = self

    def __del__(self):
        setattr(self.target, self.name, self.value)


@cpython_only("the collector's thresholds are CPython's")
@pytest.mark.parametrize(
    "cls, name", LIST_PROPERTIES, ids=[f"{c.__name__}.{n}" for c, n in LIST_PROPERTIES]
)
def test_a_finalizer_run_while_a_getter_builds_its_list_can_set_the_property(
    cls, name, monkeypatch
):
    # Creating the getter's list can start a collection, and so run Python code: the getter must
    # have let go of the value by then, or the finalizer's write is refused and lost.
    target = MAKE[cls]()
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    thresholds, enabled = gc.get_threshold(), gc.isenabled()
    gc.collect()
    gc.disable()
    try:
        Finalizer(target, name, ["landed"])
        spare_lists = [[] for _ in range(100)]  # the getter's list is a new one, not a spare
        gc.set_threshold(1)
        gc.enable()
        getattr(target, name)
        del spare_lists
    finally:
        gc.set_threshold(*thresholds)
        (gc.enable if enabled else gc.disable)()
    gc.collect()  # where the interpreter runs a collection only between bytecodes
    assert [hook.exc_value for hook in unraisable] == []
    assert getattr(target, name) == ["landed"]
