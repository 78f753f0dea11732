"""The figures of the ordering page's comparison with PEP 440 and with semver.org, measured on the
registry version lists (the folder `corpus` of the shared data):

    python docs/ordering_figures.py [SHARED_DIR]     # default: $VEDRA_SHARED_DIR, else ../shared

prints the block that docs/ordering.md holds between its `ordering-figures` markers, and
docs/tests/test_ordering_figures.py checks that the page holds exactly this. Every figure counts
all pairs of distinct texts (each text once, however many packages have it), exactly: no sample.

- PEP 440 is packaging's `Version`, on the PyPI list's texts that both it and vedra's `Version` read.
- semver.org's precedence (its section 11) is `precedence()` below, written from that section rule
  by rule, on the npm list's texts that `SemVer` reads.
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
    """The distinct texts of a registry's list, sorted."""
    return sorted(set((corpus / f"{registry}-versions.txt").read_text(encoding="utf-8").splitlines()))


def kind(value) -> str:
    return repr(value).removeprefix("Version::").split(" ", 1)[0]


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
    """Each value's place in the order of the values (or of their keys): equal ones share a rank."""
    keys = list(values) if key is None else [key(value) for value in values]
    order = sorted(range(len(keys)), key=keys.__getitem__)
    result = [0] * len(keys)
    for previous, index in zip(order, order[1:]):
        result[index] = result[previous] + (keys[index] != keys[previous])
    return result


def pairs(first: list[int], second: list[int]) -> collections.Counter:
    """Over every pair of items, given each item's rank in two orders: how many pairs the two orders
    put the same way ("same", equal in both included), the opposite way ("opposite"), and how many
    one order holds equal and the other does not ("equal in one")."""
    n = len(first)
    tied = lambda *keys: sum(c * (c - 1) // 2 for c in collections.Counter(zip(*keys)).values())  # noqa: E731
    tied_first, tied_second, tied_both = tied(first), tied(second), tied(first, second)
    # Opposite pairs: those later in the first order but earlier in the second, counted with a
    # Fenwick tree of the second ranks seen so far, a group of equal first ranks at a time.
    tree = [0] * (max(second, default=0) + 2)
    seen = opposite = 0
    order = sorted(range(n), key=lambda i: (first[i], second[i]))
    start = 0
    while start < n:
        end = start
        while end < n and first[order[end]] == first[order[start]]:
            end += 1
        for i in order[start:end]:
            at, not_above = second[i] + 1, 0
            while at:
                not_above += tree[at]
                at -= at & -at
            opposite += seen - not_above
        for i in order[start:end]:
            at = second[i] + 1
            while at < len(tree):
                tree[at] += 1
                at += at & -at
            seen += 1
        start = end
    one = tied_first + tied_second - 2 * tied_both
    return collections.Counter({"same": n * (n - 1) // 2 - opposite - one, "opposite": opposite, "equal in one": one})


def pep440(corpus: Path) -> dict:
    both = {}
    for text in texts(corpus, "pypi"):
        try:
            both[text] = (Version(text), Pep440(text))
        except (RuntimeError, InvalidVersion):
            pass
    values = list(both.values())
    by_kind = collections.defaultdict(list)
    for pair in values:
        by_kind[kind(pair[0])].append(pair)
    compare = lambda group: pairs(ranks(v for v, _ in group), ranks(p for _, p in group))  # noqa: E731
    within = {name: compare(group) for name, group in sorted(by_kind.items(), key=lambda item: item[0] != "SemVer")}
    everything = compare(values)
    across = everything - sum(within.values(), collections.Counter())
    # SemVer texts with a pre-release or build part, against the others of the same three numbers.
    same_numbers = collections.defaultdict(list)
    for v, p in by_kind["SemVer"]:
        held = SemVer(v)
        same_numbers[held.major, held.minor, held.patch].append((v, p))
    suffixed = sum((compare(group) for group in same_numbers.values()
                    if any(SemVer(v).rc is not None or SemVer(v).meta is not None for v, _ in group)),
                   collections.Counter())
    # The newest text of each group of texts with the same first two numbers (PEP 440's reading).
    series = collections.defaultdict(list)
    for text, (v, p) in both.items():
        series[p.epoch, *p.release[:2]].append((v, p))
    series = [group for group in series.values() if len(group) > 1]
    newest_differs = sum(max(group, key=lambda pair: pair[0])[1] != max(p for _, p in group) for group in series)
    return {"texts": len(both), "all": everything, "across": across, "within": within,
            "suffixed": suffixed, "series": len(series), "newest differs": newest_differs}


def semver_org(corpus: Path) -> dict:
    values = []
    for text in texts(corpus, "npm"):
        try:
            values.append(SemVer(text))
        except RuntimeError:
            pass
    vedra_ranks = ranks(values)
    semver_org_ranks = ranks(values, key=functools.cmp_to_key(precedence))
    same_numbers = collections.defaultdict(list)
    for index, value in enumerate(values):
        if value.rc is not None:
            same_numbers[value.major, value.minor, value.patch].append(index)
    pre_releases = sum((pairs([vedra_ranks[i] for i in group], [semver_org_ranks[i] for i in group])
                        for group in same_numbers.values()), collections.Counter())
    everything = pairs(vedra_ranks, semver_org_ranks)
    return {"texts": len(values), "all": everything, "pre-releases": pre_releases}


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
    """The page's block: a table of pairs, and the newest of a series."""
    corpus = shared / "corpus"
    pypi, npm = pep440(corpus), semver_org(corpus)
    lines = [
        "| pairs of distinct texts | pairs | in opposite order | equal in one order only |",
        "|---|---|---|---|",
        row(f"**PEP 440**: all pairs of the {pypi['texts']:,} PyPI texts that both read", pypi["all"]),
        row("… a SemVer and a DotSeparated", pypi["across"]),
        *(row(f"… two {name}", counts) for name, counts in pypi["within"].items()),
        row("… two SemVer of the same three numbers, one with a pre-release or build part", pypi["suffixed"]),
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
