"""The figures of the ordering page's comparison with PEP 440 and with semver.org, measured on the
registry version lists (the folder `corpus` of the shared data):

    python docs/ordering_figures.py [SHARED_DIR]     # default: $VEDRA_SHARED_DIR, else ../shared

prints the block that docs/ordering.md holds between its `ordering-figures` markers, and
docs/tests/test_ordering_figures.py checks that the page holds exactly that. Every figure counts
all pairs of distinct texts (each text once, however many packages have it), exactly: no sample.

- PEP 440's order is packaging's `Version`, on the texts of PyPI's list that both it and vedra's
  `Version` read.
- semver.org's precedence (its section 11) is `precedence()` below, written from that section rule
  by rule, on the texts of npm's list that `SemVer` reads.
"""

from __future__ import annotations

import collections
import functools
import math
import os
import sys
from pathlib import Path

from packaging.version import InvalidVersion
from packaging.version import Version as Pep440

from vedra import package

SemVer, Version = package.version.SemVer, package.version.Version

CHECKOUT = Path(__file__).resolve().parent.parent
SHARED_DIR = Path(os.environ.get("VEDRA_SHARED_DIR") or CHECKOUT.parent / "shared")


def texts(corpus: Path, registry: str) -> list[str]:
    """The distinct texts of a registry's list ("npm", "pypi"), sorted."""
    return sorted(set((corpus / f"{registry}-versions.txt").read_text(encoding="utf-8").splitlines()))


def kind(version) -> str:
    return repr(version).removeprefix("Version::").split(" ", 1)[0]


def precedence(a, b) -> int:
    """semver.org's precedence of two SemVer values (-1, 0, 1), as its section 11 says: major, minor
    and patch numerically; with those equal, a pre-release before the normal version; two
    pre-releases identifier by identifier, from the left: identifiers of digits only numerically, the
    others in ASCII order, digits only before the others; all equal, the longer list after. Build
    metadata does not figure."""
    for x, y in ((a.major, b.major), (a.minor, b.minor), (a.patch, b.patch)):
        if x != y:
            return -1 if x < y else 1
    if a.rc is None or b.rc is None:
        return (a.rc is None) - (b.rc is None)
    for x, y in zip(a.rc, b.rc):
        if x == y:
            continue
        if x.isdigit() and y.isdigit():
            return -1 if int(x) < int(y) else 1
        if x.isdigit() != y.isdigit():
            return -1 if x.isdigit() else 1
        return -1 if x < y else 1
    return (len(a.rc) > len(b.rc)) - (len(a.rc) < len(b.rc))


def ranks(values, key=None) -> list[int]:
    """Each value's place in the order of the values (or of their keys), equal ones sharing one."""
    keys = list(values) if key is None else [key(value) for value in values]
    order = sorted(range(len(keys)), key=keys.__getitem__)
    result = [0] * len(keys)
    for previous, index in zip(order, order[1:]):
        result[index] = result[previous] + (keys[index] != keys[previous])
    return result


def pairs(first: list[int], second: list[int]) -> collections.Counter:
    """Over every pair of items, given each item's rank in two orders: how many pairs the two orders
    put the same way ("same", the pairs both hold equal included), the opposite way ("opposite"),
    and how many one order holds equal and the other does not ("equal in one")."""

    def tied(*ranks_of):
        return sum(c * (c - 1) // 2 for c in collections.Counter(zip(*ranks_of)).values())

    # Opposite pairs: those after in the first order and before in the second, counted in a Fenwick
    # tree of the second ranks met so far, a group of equal first ranks at a time.
    tree = [0] * (max(second, default=0) + 2)
    met = opposite = 0
    order = sorted(range(len(first)), key=lambda i: (first[i], second[i]))
    start = 0
    while start < len(order):
        end = start
        while end < len(order) and first[order[end]] == first[order[start]]:
            end += 1
        for i in order[start:end]:
            at, not_after = second[i] + 1, 0
            while at:
                not_after += tree[at]
                at -= at & -at
            opposite += met - not_after
        for i in order[start:end]:
            at = second[i] + 1
            while at < len(tree):
                tree[at] += 1
                at += at & -at
        met += end - start
        start = end
    one = tied(first) + tied(second) - 2 * tied(first, second)
    every = len(first) * (len(first) - 1) // 2
    return collections.Counter({"same": every - opposite - one, "opposite": opposite, "equal in one": one})


def compared(group) -> collections.Counter:
    """pairs() of (vedra's value, PEP 440's value) pairs."""
    return pairs(ranks(v for v, _ in group), ranks(p for _, p in group))


def pep440(corpus: Path) -> dict:
    both = []
    for text in texts(corpus, "pypi"):
        try:
            both.append((Version(text), Pep440(text)))
        except (RuntimeError, InvalidVersion):
            pass
    by_kind = collections.defaultdict(list)
    for v, p in both:
        by_kind[kind(v)].append((v, p))
    within = {name: compared(by_kind[name]) for name in ("SemVer", "DotSeparated", "Other")
              if by_kind[name]}
    everything = compared(both)
    # SemVer texts of the same three numbers, in groups where one has a pre-release or build part.
    same_numbers = collections.defaultdict(list)
    for v, p in by_kind["SemVer"]:
        value = SemVer(v)
        suffix = value.rc is not None or value.meta is not None
        same_numbers[value.major, value.minor, value.patch].append((v, p, suffix))
    suffixed = sum((compared([(v, p) for v, p, _ in group]) for group in same_numbers.values()
                    if any(suffix for _, _, suffix in group)), collections.Counter())
    # The newest of each group of texts with the same first two numbers, as PEP 440 reads them.
    series = collections.defaultdict(list)
    for v, p in both:
        series[p.epoch, *p.release[:2]].append((v, p))
    series = [group for group in series.values() if len(group) > 1]
    newest_differs = sum(max(group, key=lambda pair: pair[0])[1] != max(p for _, p in group)
                         for group in series)
    across = everything - sum(within.values(), collections.Counter())
    return {"texts": len(both), "all": everything, "across kinds": across, "within": within,
            "suffixed": suffixed, "series": len(series), "newest differs": newest_differs}


def semver_org(corpus: Path) -> dict:
    values = []
    for text in texts(corpus, "npm"):
        try:
            values.append(SemVer(text))
        except RuntimeError:
            pass
    vedra, semver_org = ranks(values), ranks(values, key=functools.cmp_to_key(precedence))
    same_numbers = collections.defaultdict(list)
    for index, value in enumerate(values):
        if value.rc is not None:
            same_numbers[value.major, value.minor, value.patch].append(index)
    pre_releases = sum((pairs([vedra[i] for i in group], [semver_org[i] for i in group])
                        for group in same_numbers.values()), collections.Counter())
    return {"texts": len(values), "all": pairs(vedra, semver_org), "pre-releases": pre_releases}


def share(part: int, whole: int) -> str:
    """A percentage to one decimal place, or to two significant digits where that would show 0.0."""
    percent = 100 * part / whole
    places = 1 if percent >= 0.1 else 1 - math.floor(math.log10(percent))
    return f"{percent:.{places}f}%"


def row(what: str, counts: collections.Counter) -> str:
    total = sum(counts.values())
    cells = [f"{counts[name]:,} ({share(counts[name], total)})" if counts[name] else "0"
             for name in ("opposite", "equal in one")]
    return f"| {what} | {total:,} | {' | '.join(cells)} |"


def figures(shared: Path = SHARED_DIR) -> str:
    """The page's block: a table of pairs, then the newest of a series."""
    corpus = shared / "corpus"
    pypi, npm = pep440(corpus), semver_org(corpus)
    lines = [
        "| pairs of distinct texts | pairs | in opposite order | equal in one order only |",
        "|---|---|---|---|",
        row(f"**PEP 440**: all pairs of the {pypi['texts']:,} PyPI texts that both read", pypi["all"]),
        row("… of different kinds", pypi["across kinds"]),
        *(row(f"… two {name}", counts) for name, counts in pypi["within"].items()),
        row("… two SemVer of the same three numbers, one with a pre-release or build part",
            pypi["suffixed"]),
        row(f"**semver.org**: all pairs of the {npm['texts']:,} npm texts", npm["all"]),
        row("… two pre-releases of the same three numbers", npm["pre-releases"]),
        "",
        f"Of the {pypi['series']:,} groups of two or more PyPI texts with the same first two numbers "
        f"(as PEP 440 reads them: `1.2`, `1.2.0rc1` and `1.2.3` are one group), the newest by vedra's "
        f"`Version` is not the newest by PEP 440 in {pypi['newest differs']:,} "
        f"({pypi['newest differs'] / pypi['series']:.0%}).",
    ]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    print(figures(Path(sys.argv[1]) if len(sys.argv) > 1 else SHARED_DIR), end="")
