"""Where the time of sorted() of real SemVer values goes, comparison by comparison.

    python bench/sort_profile.py                  # the breakdown
    python bench/sort_profile.py --vmprof FILE    # and a vmprof profile of the SemVer sort (PyPy)

Run it with the interpreter to look at, vedra importable (on PyPy, the release wheel in the environment
that `bench/run.py --pypy-only` makes: `python tools/debian_root.py unstable-amd64 --run
'build/bench/unstable-amd64-pp311-wheel/bin/python bench/sort_profile.py'`). It sorts the 100,000
SemVer values of the registry lists that the benchmark sorts (measure.semver_sample), and what they
could be at the least: their ranks as ints, their equivalent tuples (what the benchmark compares
with), objects whose `__lt__` compares one int, and the floor's objects. Each figure is the best of
several sorts after warm-up, divided by the number of comparisons that a sort of them makes. On
PyPy, ints and tuples are compared by PyPy itself, while any object whose `__lt__` is Python code
pays a call from the sort into it for every comparison: the objects whose `__lt__` compares one int
show that cost alone.
"""

from __future__ import annotations

import argparse
import gc
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import measure  # noqa: E402

SIZE = 100_000


class Least:
    """The least object that sorts by Python code: its `__lt__` compares one int."""

    __slots__ = ("number",)

    def __init__(self, number):
        self.number = number

    def __lt__(self, other):
        return self.number < other.number


class Counted:
    __slots__ = ("value",)
    comparisons = 0

    def __init__(self, value):
        self.value = value

    def __lt__(self, other):
        Counted.comparisons += 1
        return self.value < other.value


def best(data, rounds):
    for _ in range(3):  # the JIT's warm-up
        sorted(data)
    times = []
    for _ in range(rounds):
        gc.collect()
        started = time.perf_counter()
        sorted(data)
        times.append(time.perf_counter() - started)
    return min(times)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vmprof", metavar="FILE", help="also write a vmprof profile of the SemVer sort")
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args(argv)

    values = measure.semver_sample(measure.registry_texts(), SIZE)
    floor = measure.floor_class()
    keys = [measure.semver_key(value) for value in values]
    rank = {key: index for index, key in enumerate(sorted(set(keys)))}  # a small int that sorts alike
    contenders = {
        "ints (each value's rank)": [rank[key] for key in keys],
        "equivalent tuples": keys,
        "objects whose __lt__ compares one int": [Least(rank[key]) for key in keys],
        "the floor's objects": [floor(f"{value.major}.{value.minor}.{value.patch}") for value in values],
        "SemVer": values,
    }
    sorted(Counted(value) for value in values)
    comparisons = Counted.comparisons
    print(f"{sys.implementation.name} {sys.version.split()[0]}: sorted() of {len(values):,} SemVer values "
          f"makes {comparisons:,} comparisons")
    times = {name: best(data, args.rounds) for name, data in contenders.items()}
    tuples = times["equivalent tuples"]
    for name, seconds in times.items():
        print(f"  {name:40s} {seconds * 1e3:7.1f} ms  {seconds / comparisons * 1e9:6.1f} ns a comparison  "
              f"{seconds / tuples:5.2f}x the tuples")

    if args.vmprof:
        import vmprof

        with open(args.vmprof, "w+b") as profile:
            vmprof.enable(profile.fileno(), period=0.0005)
            for _ in range(20):
                sorted(values)
            vmprof.disable()
        print(f"vmprof profile of 20 sorts of the SemVer values in {args.vmprof}; read it with "
              f"`python -m vmprof.show {args.vmprof} tree`")


if __name__ == "__main__":
    main()
