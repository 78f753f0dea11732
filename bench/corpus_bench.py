"""Parse and sort the registry version lists; print times and memory as ratios to a baseline.

The baseline, measured in the same run, is the cheapest thing a program could do with the same text:
split it at the dots into a tuple of str. Peers are measured too when they are installed
(`pip install packaging semver`). Run after `pip install .`:

    python bench/corpus_bench.py [--repeat N] [FILE ...]

Files default to the npm and PyPI lists in ../shared/corpus next to the repository.
"""

import argparse
import gc
import pathlib
import time
import tracemalloc

import vedra

Version = vedra.package.version.Version
SemVer = vedra.package.version.SemVer

CORPUS = pathlib.Path(__file__).resolve().parents[1].parent / "shared" / "corpus"


def vedra_version(text):
    try:
        return Version(text)
    except RuntimeError:
        return None


def vedra_semver(text):
    try:
        return SemVer(text)
    except RuntimeError:
        return None


def baseline(text):
    return tuple(text.split("."))


def peers():
    found = {}
    try:
        from packaging.version import InvalidVersion
        from packaging.version import Version as PackagingVersion

        def packaging_version(text):
            try:
                return PackagingVersion(text)
            except InvalidVersion:
                return None

        found["packaging.version.Version"] = packaging_version
    except ImportError:
        pass
    try:
        import semver

        def python_semver(text):
            try:
                return semver.Version.parse(text)
            except ValueError:
                return None

        found["semver.Version.parse"] = python_semver
    except ImportError:
        pass
    return found


def best_time(function, texts, repeat):
    best = float("inf")
    for _ in range(repeat):
        gc.collect()
        start = time.perf_counter()
        for text in texts:
            function(text)
        best = min(best, time.perf_counter() - start)
    return best


def memory(function, texts):
    gc.collect()
    tracemalloc.start()
    kept = [function(text) for text in texts]
    size, _ = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    del kept
    return size


def sort_time(values, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        sorted(values)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", type=pathlib.Path)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    files = args.files or [CORPUS / "npm-versions.txt", CORPUS / "pypi-versions.txt"]
    texts = [line for f in files for line in f.read_text(encoding="utf-8").splitlines()]
    print(f"{len(texts):,} version texts from {', '.join(f.name for f in files)}")

    contenders = {"baseline: tuple(text.split('.'))": baseline, "vedra Version": vedra_version,
                  "vedra SemVer": vedra_semver, **peers()}
    base_time = best_time(baseline, texts, args.repeat)
    base_memory = memory(baseline, texts)
    print(f"\n{'parse every text':40} {'ns/text':>9} {'x baseline':>11} {'bytes/text':>11} {'x baseline':>11}")
    for name, function in contenders.items():
        seconds = base_time if function is baseline else best_time(function, texts, args.repeat)
        size = base_memory if function is baseline else memory(function, texts)
        print(f"{name:40} {seconds / len(texts) * 1e9:9.1f} {seconds / base_time:11.2f} "
              f"{size / len(texts):11.1f} {size / base_memory:11.2f}")

    print(f"\n{'sort the parsed values':40} {'ms':>9} {'x baseline':>11}")
    base_values = [baseline(t) for t in texts]
    base_sort = sort_time(base_values, args.repeat)
    print(f"{'baseline: tuples of str':40} {base_sort * 1e3:9.1f} {1:11.2f}")
    values = [v for v in map(vedra_version, texts) if v is not None]
    seconds = sort_time(values, args.repeat)
    print(f"{'vedra Version':40} {seconds * 1e3:9.1f} {seconds / base_sort:11.2f}")


if __name__ == "__main__":
    main()
