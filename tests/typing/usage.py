"""A typed program that uses the whole surface of vedra as an application would.

Type checkers in their strictest modes accept it with no error, and it runs: the typing tests
check both, so the stubs neither refuse correct code nor describe something the module lacks.
"""

from collections import deque
from collections.abc import Iterable, Sequence
from typing import Literal, assert_type, overload

import vedra
from vedra import package

SemVer = package.version.SemVer
DotSeparated = package.version.DotSeparated
Other = package.version.Other
Version = package.version.Version


def semver_fields() -> SemVer:
    v = SemVer("v1.4.0-rc.1+build.7")
    assert_type(v.major, int)
    assert_type(v.rc, list[str] | None)
    assert_type(v.meta, list[str] | None)
    v.minor = 5
    v.patch = True  # a bool is an integer
    v.rc = ("rc", "2")  # any sequence of str
    v.meta = None
    return v


def keyword_forms() -> list[object]:
    release = SemVer(major=1, minor=2, patch=3)
    pre = SemVer(major=1, minor=2, patch=3, rc=["alpha"], meta=None)
    dotted = DotSeparated(parts=("2024", "05"))
    other = Other(value="nightly_build")
    return [release, pre, dotted, other]


class Identifiers(Sequence[str]):
    """A sequence of str of the application's own."""

    def __init__(self, *items: str) -> None:
        self._items = list(items)

    @overload
    def __getitem__(self, index: int) -> str: ...
    @overload
    def __getitem__(self, index: slice) -> Sequence[str]: ...
    def __getitem__(self, index: int | slice) -> str | Sequence[str]:
        return self._items[index]

    def __len__(self) -> int:
        return len(self._items)


def list_fields(words: Sequence[str], pairs: dict[str, str]) -> list[object]:
    # A list field takes any sequence of str: a list, a tuple, a deque, a Sequence[str] of any
    # kind, a list of str literals, the parts of another value.
    v = SemVer(major=1, minor=2, patch=3, rc=deque(["a"]), meta=Identifiers("b", "c"))
    v.rc = words
    v.meta = list(pairs)
    literals: list[Literal["x", "y"]] = ["x", "y"]
    dotted = DotSeparated(parts=literals)
    dotted.parts = tuple(pairs.values())
    dotted.parts = DotSeparated("4.5").parts
    dotted.parts = "6.7".split(".")
    return [v, dotted, DotSeparated(parts=Identifiers()), SemVer(major=1, minor=0, patch=0, rc=words)]


def copies(text: str) -> tuple[Version, SemVer, DotSeparated, Other]:
    version = Version(text)
    semver = SemVer(Version("1.2.3"))
    dotted = DotSeparated(DotSeparated("1.2"))
    other = Other(Version("latest_dev"))
    assert_type(version, Version)
    return Version(version), SemVer(semver), dotted, Other(other)


def ordering(texts: Iterable[str]) -> list[SemVer]:
    versions = sorted(SemVer(text) for text in texts)
    newest = max(versions)
    assert newest >= versions[0]
    assert SemVer("1.0.0-alpha") < SemVer("1.0.0") != SemVer("2.0.0")
    assert DotSeparated("1.10") < DotSeparated("1.9") and Other("a") <= Other("b")
    assert Version("99.0.0") < Version("1.0")
    return versions


def sort_key(version: Version) -> tuple[int, str]:
    # A key the caller builds: here the text's length, then the text.
    text = str(version)
    return len(text), text


def parts_of(dotted: DotSeparated) -> Sequence[str]:
    parts = dotted.parts
    assert_type(parts, list[str])
    dotted.parts = [*parts, "1"]
    return parts


def value_of(other: Other) -> str:
    other.value = other.value + "_x"
    return other.value


def refused(text: str) -> str | None:
    try:
        SemVer(text)
    except RuntimeError as error:
        return str(error)
    return None


def annotated(version: vedra.package.version.Version) -> None:
    vedra.test_function(version)
    vedra.test_function(version=version)


def main() -> None:
    assert str(semver_fields()) == "1.5.1-rc.2"
    assert [str(v) for v in keyword_forms()] == ["1.2.3", "1.2.3-alpha", "2024.05", "nightly_build"]
    assert [str(v) for v in copies("1.2")] == ["1.2", "1.2.3", "1.2", "latest_dev"]
    assert [str(v) for v in ordering(["1.10.0", "1.2.3", "1.2.3-rc.1"])] == [
        "1.2.3-rc.1",
        "1.2.3",
        "1.10.0",
    ]
    assert sorted([Version("1.0.0"), Version("a_b")], key=sort_key)[0] == Version("a_b")
    assert parts_of(DotSeparated("1.2")) == ["1", "2"]
    assert [str(v) for v in list_fields(["rc", "1"], {"b": "7"})] == ["1.2.3-rc.1+b", "6.7", "", "1.0.0-rc.1"]
    assert value_of(Other("a")) == "a_x"
    assert refused("1.2.3") is None and "expected integer" in (refused("1.x.3") or "")
    annotated(Version("1.2.3"))


if __name__ == "__main__":
    main()
