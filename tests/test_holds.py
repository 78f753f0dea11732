"""Holds on a value are taken only around native work: Python code that a setter's conversion runs
may use the very object being set, and is never refused ("Already borrowed", "Already mutably
borrowed")."""

import pytest

from support import DotSeparated, SemVer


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

