"""The four version classes: ``SemVer``, ``DotSeparated``, ``Other`` and ``Version``.

Reach them as attributes (``from vedra import package``, then ``package.version.SemVer``); the
submodule cannot be imported by its dotted name at run time.

Every class builds an instance from version text, and a text that its grammar refuses raises
RuntimeError whose message is a report of where and why. Instances print with ``str()`` (the
version text) and ``repr()`` (a record of the fields) and compare with the six comparison
operators, but only with instances of the same class: ``==`` with anything else is False, and
``<`` with anything else raises TypeError. The classes cannot be subclassed, and their instances
are not hashable, not picklable and not copyable with the ``copy`` module.
"""

from collections.abc import Iterator
from typing import ClassVar, Protocol, Self, SupportsIndex, final, overload

__all__ = ["Version", "SemVer", "DotSeparated", "Other"]

class _SequenceNotStr(Protocol):
    """A sequence of ``str`` that is not a ``str`` itself: a list, a tuple, any ``Sequence[str]``.

    A ``str`` is a sequence of its characters, so ``Sequence[str]`` would take one; its
    ``__contains__`` accepts only ``str``, which keeps it out of this type.
    """

    def __getitem__(self, index: int, /) -> str: ...
    def __contains__(self, value: object, /) -> bool: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[str]: ...

@final
class Version:
    """A version of any of the three kinds: a ``SemVer``, a ``DotSeparated`` or an ``Other``.

    Built from text, the kind is the first of SemVer, DotSeparated and Other whose grammar takes
    the whole text: ``Version("1.2.3")`` holds a SemVer, ``Version("1.2")`` a DotSeparated,
    ``Version("nightly_build")`` an Other. Built from an instance of any of the four classes, it
    holds a copy of that value. A ``Version`` never changes and has no properties: ``str()``
    gives its text, ``repr()`` names the kind ("Version::SemVer { ... }"), and the constructors
    of the other classes take the value back out (``SemVer(Version("1.2.3"))``).

    Ordering: by kind first (every SemVer before every DotSeparated before every Other,
    whatever the values, so ``Version("99.0.0") < Version("1.0")``), then by the rules of the
    kind they share.
    """

    def __new__(cls, version: str | SemVer | DotSeparated | Other | Version, /) -> Self:
        """Parse version text, or copy an instance of any of the four classes.

        Takes exactly one positional argument and no keywords.
        """

    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __lt__(self, other: Version, /) -> bool: ...
    def __le__(self, other: Version, /) -> bool: ...
    def __gt__(self, other: Version, /) -> bool: ...
    def __ge__(self, other: Version, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class SemVer:
    """A semantic version: three numbers, an optional pre-release list and an optional build list.

    Text form: an optional lowercase "v", three decimal numbers joined by ".", then optionally "-"
    and a dot-separated pre-release list (``rc``), then optionally "+" and a dot-separated build
    list (``meta``), as in "v1.4.0-rc.1+build.7". Numbers are unsigned 32-bit (0 to 4294967295);
    leading zeros are read as numbers, and the "v" is not kept. The keyword form stores its values
    without applying the grammar.

    Ordering: ``major``, ``minor`` and ``patch`` as numbers; then a version without ``rc`` after
    every version with the same numbers and an ``rc``; two ``rc`` lists compare identifier by
    identifier as text, byte by byte (so "11" < "2" and "Beta" < "alpha"), a shorter list that
    is a prefix of the other first. ``meta`` never takes part: versions that differ only in
    ``meta`` are equal.
    """

    @overload
    def __new__(cls, version: str | SemVer | Version, /) -> Self:
        """Parse SemVer text, copy a ``SemVer``, or take the SemVer out of a ``Version``."""

    @overload
    def __new__(
        cls,
        *,
        major: SupportsIndex,
        minor: SupportsIndex,
        patch: SupportsIndex,
        rc: _SequenceNotStr | None = None,
        meta: _SequenceNotStr | None = None,
    ) -> Self:
        """Build from fields; ``rc`` and ``meta`` are absent when left out or ``None``.

        ``rc`` and ``meta`` take any sequence of ``str`` except a ``str`` itself.
        """

    @property
    def major(self) -> int:
        """The first number, an int from 0 to 4294967295.

        Assign an int in that range, or any object with ``__index__``.
        """

    @major.setter
    def major(self, new_major: SupportsIndex) -> None: ...
    @property
    def minor(self) -> int:
        """The second number, an int from 0 to 4294967295.

        Assign an int in that range, or any object with ``__index__``.
        """

    @minor.setter
    def minor(self, new_minor: SupportsIndex) -> None: ...
    @property
    def patch(self) -> int:
        """The third number, an int from 0 to 4294967295.

        Assign an int in that range, or any object with ``__index__``.
        """

    @patch.setter
    def patch(self, new_patch: SupportsIndex) -> None: ...
    @property
    def rc(self) -> list[str] | None:
        """The pre-release identifiers after "-", or None when there is no pre-release part.

        An empty list is a present, empty pre-release part (text "1.2.3-"). Each read returns a
        new list; changing it does not change the version. Assign any sequence of ``str`` (not a
        ``str`` itself), or None to remove the part.
        """

    @rc.setter
    def rc(self, new_rc: _SequenceNotStr | None) -> None: ...
    @property
    def meta(self) -> list[str] | None:
        """The build-metadata identifiers after "+", or None when there is no build part.

        Never takes part in comparisons. Each read returns a new list; changing it does not change
        the version. Assign any sequence of ``str`` (not a ``str`` itself), or None to remove the
        part.
        """

    @meta.setter
    def meta(self, new_meta: _SequenceNotStr | None) -> None: ...
    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __lt__(self, other: SemVer, /) -> bool: ...
    def __le__(self, other: SemVer, /) -> bool: ...
    def __gt__(self, other: SemVer, /) -> bool: ...
    def __ge__(self, other: SemVer, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class DotSeparated:
    """A version written as parts joined by dots, such as "2024.05.1" or "r1.beta-2".

    Text form: one or more parts of ASCII letters, ASCII digits and "-", joined by single dots;
    the empty text is a DotSeparated with no parts. Parts stay text: "05" is kept as "05". The
    keyword form stores its parts without applying the grammar.

    Ordering: part by part, each compared as text, byte by byte (so "1.10" < "1.9"); a list that
    is a prefix of the other comes first ("1.2" < "1.2.0").
    """

    @overload
    def __new__(cls, version: str | DotSeparated | Version, /) -> Self:
        """Parse dot-separated text, copy a ``DotSeparated``, or take one out of a ``Version``."""

    @overload
    def __new__(cls, *, parts: _SequenceNotStr) -> Self:
        """Build from a sequence of ``str`` (not a ``str`` itself)."""

    @property
    def parts(self) -> list[str]:
        """The parts between the dots, in order, each a ``str``.

        Each read returns a new list; changing it does not change the version. Assign any
        sequence of ``str`` (not a ``str`` itself) to replace them all.
        """

    @parts.setter
    def parts(self, new_parts: _SequenceNotStr) -> None: ...
    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __lt__(self, other: DotSeparated, /) -> bool: ...
    def __le__(self, other: DotSeparated, /) -> bool: ...
    def __gt__(self, other: DotSeparated, /) -> bool: ...
    def __ge__(self, other: DotSeparated, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

@final
class Other:
    """A free-form version that is neither a SemVer nor a DotSeparated: one text.

    Text form: exactly one Unicode identifier (Unicode 17.0: "_" or a character that may start
    an identifier, then characters that may continue one), such as "nightly_build" or "日本".
    The keyword form stores any text without applying the grammar.

    Ordering: as text, byte by byte in UTF-8; the empty text comes first.
    """

    @overload
    def __new__(cls, version: str | Other | Version, /) -> Self:
        """Parse an identifier, copy an ``Other``, or take one out of a ``Version``."""

    @overload
    def __new__(cls, *, value: str) -> Self:
        """Build from any ``str``, stored as it is."""

    @property
    def value(self) -> str:
        """The text of the version, a ``str``.

        Assign any ``str``; it is stored as it is, without applying the grammar.
        """

    @value.setter
    def value(self, new_value: str) -> None: ...
    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __lt__(self, other: Other, /) -> bool: ...
    def __le__(self, other: Other, /) -> bool: ...
    def __gt__(self, other: Other, /) -> bool: ...
    def __ge__(self, other: Other, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]
