"""Versions at scale on Dask's worker processes: the newest version of each group, and every version
sorted, computed in parallel and checked against one process.

    python examples/at_scale.py [VERSION LIST ...]     # default: the registry lists in ../shared/corpus

Each file is a registry's list, one version text a line; a record's group is its registry and its
series (the text up to the first dot). vedra's values cannot be pickled, so nothing that crosses a
process boundary is one: the workers receive lines of text, parse them, compare them, and send back
texts. Where the driver must compare texts from different workers, it parses them again.
"""

from __future__ import annotations

import heapq
import os
import sys
from pathlib import Path

from vedra import package

Version = package.version.Version


def group_of(path: str, text: str) -> tuple[str, str]:
    """A record's group: the registry (the list's file name up to its first "-") and the series."""
    return Path(path).name.partition("-")[0], text.partition(".")[0]


def newest_in(records) -> list[tuple[dict[tuple[str, str], str], int]]:
    """Runs where the records are: {group: the newest text of the group}, and the number of texts
    that no grammar accepts. Values live only inside this function; texts leave it."""
    newest: dict[tuple[str, str], tuple[Version, str]] = {}
    refused = 0
    for line, path in records:
        text = line.rstrip("\n")
        try:
            value = Version(text)
        except RuntimeError:
            refused += 1
            continue
        group = group_of(path, text)
        if group not in newest or newest[group][0] < value:
            newest[group] = (value, text)
    return [({group: text for group, (_, text) in newest.items()}, refused)]


def merge_newest(parts) -> tuple[dict[tuple[str, str], str], int]:
    """The driver's half: the newest of each group across the parts, parsed again to compare."""
    newest: dict[tuple[str, str], str] = {}
    refused = 0
    for found, count in parts:
        refused += count
        for group, text in found.items():
            if group not in newest or Version(newest[group]) < Version(text):
                newest[group] = text
    return dict(sorted(newest.items())), refused


def sorted_in(records) -> str:
    """Runs where the records are: the texts that parse, sorted by their values (a stable sort),
    sent back as one text, a version a line: one large string crosses between processes far faster
    than a million small ones."""
    texts = []
    for line, _ in records:
        text = line.rstrip("\n")
        try:
            Version(text)
        except RuntimeError:
            continue
        texts.append(text)
    return "\n".join(sorted(texts, key=Version))


def merge_sorted(parts: list[str]) -> list[str]:
    """One sorted list from sorted parts given in the data's order: equal values keep that order,
    as one stable sort of everything would."""
    return list(heapq.merge(*(part.split("\n") for part in parts if part), key=Version))


def on_dask(paths, client, blocksize="1MB"):
    """The newest text of each group, the refused count, and all texts sorted, on the cluster."""
    import dask
    import dask.bag

    records = dask.bag.read_text([str(path) for path in paths], blocksize=blocksize, include_path=True)
    newest = records.map_partitions(newest_in)
    ordered = [dask.delayed(sorted_in)(part) for part in records.to_delayed()]
    parts, *ordered_parts = client.compute([newest, *ordered], sync=True)
    return (*merge_newest(parts), merge_sorted(ordered_parts))


def in_one_process(paths):
    """The same answers from one process, one pass over every record."""
    records = [(line, str(path)) for path in paths for line in open(path, encoding="utf-8")]
    return (*merge_newest(newest_in(records)), merge_sorted([sorted_in(records)]))


def main(argv: list[str]) -> int:
    from dask.distributed import Client, LocalCluster

    here = Path(__file__).resolve().parent
    paths = [Path(arg) for arg in argv] or sorted((here.parent.parent / "shared" / "corpus").glob("*-versions.txt"))
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True) as cluster, Client(cluster) as client:
        newest, refused, ordered = on_dask(paths, client)
    for (registry, series), text in list(newest.items())[:10]:
        print(f"{registry:5} {series:>10}  {text}")
    print(f"{len(newest)} groups, {len(ordered)} versions sorted, {refused} refused")
    return 0


if __name__ == "__main__":
    # The workers import this file by its name, as the driver does here. Functions of __main__ would
    # be sent to them by value, and with them the classes they name, which cannot be sent.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(Path(__file__).resolve().parent),
                                                             os.environ.get("PYTHONPATH")]))
    import at_scale

    sys.exit(at_scale.main(sys.argv[1:]))
