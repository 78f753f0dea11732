"""The floor on PyPy: the least work that any version constructor must do there, as a class in Python.

PyPy runs a C extension type through its emulation of CPython's C API, at a cost that dwarfs the work
(bench/floor.c is the floor on CPython); a class in Python is what its JIT makes fastest. `Floor(text)`
reads three numbers from `N.N.N` into an object with slots, and its instances compare by those numbers,
as bench/floor.c does. It checks no more than it must: no other form, no limits, no report.
"""


class Floor:
    __slots__ = ("major", "minor", "patch", "texts")

    def __init__(self, text):
        major, minor, patch = text.split(".")
        self.major = int(major)
        self.minor = int(minor)
        self.patch = int(patch)
        self.texts = None  # where a SemVer keeps its lists

    def __lt__(self, other):
        if self.major != other.major:
            return self.major < other.major
        if self.minor != other.minor:
            return self.minor < other.minor
        return self.patch < other.patch
