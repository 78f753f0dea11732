"""Measure vedra against same-process baselines in the running interpreter; write the figures as JSON.

bench/run.py runs this script in each interpreter's environment and prints the tables. Run by hand after
`pip install . -r bench/requirements.txt`:

    python bench/measure.py [--quick] > figures.json

Every timed figure comes from loops of the `timeit` kind: each loop is calibrated to run for a set time,
then the measured loop and its baseline run in turn, round after round (the order flips every round so that
drift of the machine falls on both), and the best round of each gives the figure. The ratios of the rounds
taken one by one show the noise. Progress goes to standard error.

On PyPy the floor is bench/floor.py, a class in Python; every loop first runs long enough for the JIT to
compile it; and nothing is weighed, since PyPy has neither tracemalloc nor sys.getsizeof.
"""

import argparse
import ctypes
import dataclasses
import gc
import hashlib
import importlib.machinery
import importlib.util
import json
import os
import pathlib
import platform
import random
import runpy
import shlex
import statistics
import subprocess
import sys
import sysconfig
import time
import timeit

import vedra

SemVer = vedra.package.version.SemVer
Version = vedra.package.version.Version
DotSeparated = vedra.package.version.DotSeparated

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "bench"
PYPY = platform.python_implementation() == "PyPy"


# --- the floor ----------------------------------------------------------------------------------------

def floor_class():
    """The class of bench/floor.c: the least work any version constructor must do, compiled against the
    running interpreter's own headers (once per interpreter and source; kept under build/bench/floor/).
    On PyPy, the class of bench/floor.py."""
    if PYPY:
        return runpy.run_path(str(BENCH / "floor.py"))["Floor"]
    source = BENCH / "floor.c"
    include = sysconfig.get_paths()["include"]
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    compiler = shlex.split(os.environ.get("CC") or "cc")
    command = [*compiler, "-O3", "-shared", "-fPIC", "-Wall", "-Wextra", "-I", include]
    key = hashlib.sha256(source.read_bytes() + " ".join(command + [sys.version]).encode()).hexdigest()[:12]
    target = ROOT / "build" / "bench" / "floor" / f"_floor-{key}{suffix}"
    if not target.exists():
        target.parent.mkdir(parents=True, exist_ok=True)
        progress(f"compiling the floor: {' '.join(command)}")
        partial = target.with_name(f"{target.name}.{os.getpid()}")
        subprocess.run([*command, str(source), "-o", str(partial)], check=True)
        partial.replace(target)
    loader = importlib.machinery.ExtensionFileLoader("_floor", str(target))
    located = importlib.util.spec_from_file_location("_floor", target, loader=loader)
    module = importlib.util.module_from_spec(located)
    loader.exec_module(module)
    return module.Floor


@dataclasses.dataclass(frozen=True)
class Settings:
    rounds: int  # rounds of each interleaved comparison of short calls
    loop_seconds: float  # each timed loop runs at least this long
    corpus_step: int  # every n-th registry text is used
    corpus_rounds: int  # rounds of the loops over the registry lists
    sort_size: int  # SemVer values sorted
    objects: int  # objects kept to weigh one
    refused_bytes: int  # length of the long refused text (and four times it)
    refused_rounds: int
    warm_up: float  # on PyPy, seconds each loop runs before it is calibrated, for the JIT


FULL = Settings(rounds=40, loop_seconds=0.005, corpus_step=1, corpus_rounds=3, sort_size=100_000,
                objects=100_000, refused_bytes=1_000_000, refused_rounds=7, warm_up=0.5)
# Enough to run every line once: tiny loops, a slice of the lists, short refused texts.
QUICK = Settings(rounds=2, loop_seconds=0.001, corpus_step=97, corpus_rounds=1, sort_size=5_000,
                 objects=5_000, refused_bytes=20_000, refused_rounds=1, warm_up=0.01)


def progress(message):
    print(f"  [{platform.python_version()}] {message}", file=sys.stderr, flush=True)


# --- timing -------------------------------------------------------------------------------------------

class Loop:
    """One statement run in a calibrated timeit loop; `once()` gives seconds per execution."""

    def __init__(self, stmt, namespace):
        # The thread's CPU time rather than the wall clock: on a shared machine the time spent waiting for a
        # core would otherwise count as the statement's own.
        if PYPY:
            # The names become the timing function's locals: PyPy's JIT reads names from a dict passed as
            # globals, unlike a module's, at each turn of the loop (some 13 ns, a quarter of a SemVer).
            setup = "\n".join(f"{name} = _names[{name!r}]" for name in namespace)
            self.timer = timeit.Timer(stmt, setup=setup, timer=time.thread_time, globals={"_names": namespace})
        else:
            self.timer = timeit.Timer(stmt, timer=time.thread_time, globals=namespace)
        self.number = 1

    def calibrate(self, seconds):
        while True:
            elapsed = self.timer.timeit(self.number)
            if elapsed >= seconds:
                return
            # Grow towards the target with a margin, at most a hundredfold per step.
            factor = seconds / elapsed * 1.2 if elapsed > 0 else 100
            self.number = max(self.number + 1, int(self.number * min(factor, 100)))

    def once(self):
        return self.timer.timeit(self.number) / self.number

    def warm_up(self, seconds):
        """Runs the statement, in ever longer loops, for about `seconds`: PyPy's JIT compiles a loop only
        after it has run it many times."""
        spent, number = 0.0, 1
        while spent < seconds:
            spent += self.timer.timeit(number)
            number *= 2


def interleaved(loops, rounds, seconds, warm_up=0.0):
    """Seconds per execution of each loop, one list of `rounds` samples per loop.

    Each loop is first run for `warm_up` seconds (on PyPy), then calibrated to run at least `seconds`;
    None runs each statement once per round.
    """
    for loop in loops:
        if PYPY and warm_up:
            loop.warm_up(warm_up)
        if seconds is not None:
            loop.calibrate(seconds)
    samples = [[] for _ in loops]
    for round_ in range(rounds):
        order = range(len(loops)) if round_ % 2 == 0 else reversed(range(len(loops)))
        for index in order:
            samples[index].append(loops[index].once())
    return samples


def spread(values):
    """Interquartile range relative to the median: how far rounds disagreed."""
    if len(values) < 2:
        return None
    low, _, high = statistics.quantiles(values, n=4, method="inclusive")
    return (high - low) / statistics.median(values)


def ratio_figure(measured, baseline):
    """The ratio of the best rounds of two interleaved sample lists, with the absolute times."""
    return {
        "ratio": min(measured) / min(baseline),
        "spread": spread([m / b for m, b in zip(measured, baseline)]),
        "measured_ns": min(measured) * 1e9,
        "baseline_ns": min(baseline) * 1e9,
        "rounds": len(measured),
    }


def compare(measured_stmt, baseline_stmt, namespace, settings):
    measured, baseline = interleaved([Loop(measured_stmt, namespace), Loop(baseline_stmt, namespace)],
                                     settings.rounds, settings.loop_seconds, settings.warm_up)
    return ratio_figure(measured, baseline)


# --- memory -------------------------------------------------------------------------------------------

class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
        "keepcost")]


def _native_heap_probe():
    """Bytes in use in the C heap (glibc's mallinfo2), or None where that is not available."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except (OSError, AttributeError):
        return None
    mallinfo2.restype = _MallInfo2

    def in_use():
        info = mallinfo2()
        return info.uordblks + info.hblkhd
    return in_use


native_heap_in_use = _native_heap_probe()


def retained(fill, count):
    """Bytes that `fill(kept)` leaves allocated when it stores `count` objects into the list `kept`.

    Two passes, since neither tool sees everything: tracemalloc traces the interpreter's allocators (the
    objects themselves), and the C heap's in-use count sees what native code allocates with `new` or
    `malloc` (the texts and lists a value owns). The first is the requested size; the second includes the
    C allocator's own overhead per block. The list itself is made before either count starts. On PyPy,
    only how many were left unfilled.
    """
    if PYPY:
        kept = [None] * count
        fill(kept)
        return {"python": None, "native": None, "total": None, "unfilled": kept.count(None)}
    import tracemalloc  # CPython's alone

    gc.collect()
    kept = [None] * count
    tracemalloc.start()
    fill(kept)
    python_bytes, _ = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    unfilled = kept.count(None)
    del kept
    native_bytes = None
    if native_heap_in_use is not None:
        gc.collect()
        kept = [None] * count
        before = native_heap_in_use()
        fill(kept)
        native_bytes = max(0, native_heap_in_use() - before)
        del kept
    gc.collect()
    return {"python": python_bytes / count,
            "native": None if native_bytes is None else native_bytes / count,
            "total": (python_bytes + (native_bytes or 0)) / count, "unfilled": unfilled}


def weigh(constructor, text, count):
    """Bytes per object of `constructor(text)`: sys.getsizeof and what the objects really retain."""
    def fill(kept):
        for index in range(len(kept)):
            kept[index] = constructor(text)
    return {"getsizeof": sys.getsizeof(constructor(text)), **retained(fill, count)}


# --- the peers ----------------------------------------------------------------------------------------

def peers():
    """Name -> (callable, exceptions it raises on a refused text, version) of each installed peer."""
    found = {}
    try:
        import packaging
        from packaging.version import InvalidVersion
        from packaging.version import Version as PackagingVersion
        found["packaging"] = (PackagingVersion, (InvalidVersion,), packaging.__version__)
    except ImportError:
        pass
    try:
        import semver
        found["semver"] = (semver.Version.parse, (ValueError, TypeError), semver.__version__)
    except ImportError:
        pass
    try:
        import semantic_version
        found["semantic_version"] = (semantic_version.Version, (ValueError,), semantic_version.__version__)
    except ImportError:
        pass
    return found


PEER_LABELS = {"packaging": "packaging Version", "semver": "semver.Version.parse",
               "semantic_version": "semantic_version.Version"}


# --- the figures --------------------------------------------------------------------------------------

def short_calls(settings, found, floor):
    """Single calls against the floor, or against a call of the interpreter's own that does the same kind
    of work."""
    namespace = {"SemVer": SemVer, "Version": Version, "DotSeparated": DotSeparated, "Floor": floor}
    figures = {}
    int_123 = "int('123')"
    floor_123 = "Floor('1.2.3')"
    cases = {
        "semver_over_floor": ("SemVer('1.2.3')", floor_123),
        "version_over_floor": ("Version('1.2.3')", floor_123),
        "int_over_floor": (int_123, floor_123),
        "semver_int": ("SemVer('1.2.3')", int_123),
        "version_int": ("Version('1.2.3')", int_123),
        "semver_rc_meta_int": ("SemVer('1.2.3-rc.1+build')", int_123),
        "version_four_int": ("Version('1.2.3.4')", int_123),
        "dot_separated_int": ("DotSeparated('2024.05.1')", int_123),
        # A refusal with its whole report, against the interpreter's refusal of a bad number.
        "refusal": ("try:\n    SemVer('1.x.3')\nexcept RuntimeError:\n    pass",
                    "try:\n    int('1.x')\nexcept ValueError:\n    pass"),
        # The keyword form against dict() called with the same keywords and the same two list displays:
        # the floor of passing these arguments to a native callable that stores them.
        "keyword": ("SemVer(major=1, minor=2, patch=3, rc=['rc', '1'], meta=['build'])",
                    "dict(major=1, minor=2, patch=3, rc=['rc', '1'], meta=['build'])"),
    }
    for name, (function, _, _) in found.items():
        namespace[name] = function
        # The peer over SemVer: how many times slower the peer is; and over the floor, which bounds it.
        cases[f"{name}_semver"] = (f"{name}('1.2.3')", "SemVer('1.2.3')")
        cases[f"peer_{name}_over_floor"] = (f"{name}('1.2.3')", floor_123)
    for key, (measured, baseline) in cases.items():
        progress(key)
        figures[key] = compare(measured, baseline, namespace, settings)
    return figures


def refused_text(size):
    """A SemVer text of exactly `size` bytes whose only fault is its last byte."""
    head = "1.2.3-"
    text = head + "build.7." * ((size - len(head) - 1) // len("build.7."))
    return text + "x" * (size - 1 - len(text)) + "!"


def long_refusals(settings):
    """ns per byte of refusing a long text, at one size and at four times it (linear work keeps it flat)."""
    size = settings.refused_bytes
    texts = {"one": refused_text(size), "four": refused_text(4 * size)}
    for text in texts.values():
        try:
            SemVer(text)
        except RuntimeError:
            pass
        else:
            raise SystemExit(f"the long text of {len(text)} bytes was not refused")
    stmt = "try:\n    {0}(texts[{1!r}])\nexcept RuntimeError:\n    pass"
    namespace = {"SemVer": SemVer, "Version": Version, "texts": texts}
    progress(f"refusals of {size:,} and {4 * size:,} bytes")
    one, four, version = interleaved(
        [Loop(stmt.format("SemVer", "one"), namespace), Loop(stmt.format("SemVer", "four"), namespace),
         Loop(stmt.format("Version", "one"), namespace)],
        settings.refused_rounds, 0)
    per_byte = min(one) / size * 1e9
    return {"bytes": size,
            "ns_per_byte": per_byte,
            "ns_per_byte_four": min(four) / (4 * size) * 1e9,
            "growth": min(four) / (4 * size) * 1e9 / per_byte,
            "spread": spread(one),
            "version_ns_per_byte": min(version) / size * 1e9}


# A program keeps what it parses: each loop appends every result (None for a refused text) to a new list,
# all of them kept to the end of the pass, so that the memory a value takes costs its time too. As in every
# timeit loop, the cyclic garbage collector stays off; were it on, its passes over a million kept lists of
# split texts would triple the baseline's time.
KEEP_SPLIT = "kept = []\nappend = kept.append\nfor text in texts:\n    append(text.split('.'))"
KEEP_PARSED = ("kept = []\nappend = kept.append\nfor text in texts:\n    try:\n        append({0}(text))\n"
               "    except {0}_errors:\n        append(None)")
# The same with each result dropped at once.
DROP_SPLIT = "for text in texts:\n    text.split('.')"
DROP_PARSED = "for text in texts:\n    try:\n        {0}(text)\n    except {0}_errors:\n        pass"


def parse_all(texts, contenders, rounds, extra):
    """Time and memory per text of each contender (name -> callable, exceptions it raises on a refused
    text) over `texts`, against text.split('.'); and the ratio of the two `extra` statements."""
    namespace = {}
    statements = [KEEP_SPLIT]
    for name, (function, errors) in contenders.items():
        namespace[name], namespace[f"{name}_errors"] = function, errors
        statements.append(KEEP_PARSED.format(name))
    namespace["texts"] = texts
    samples = interleaved([Loop(statement, namespace) for statement in statements + extra], rounds, None)
    base_memory = retained(lambda kept: fill_split(kept, texts), len(texts))
    rows = {"split": {"ns_per_text": min(samples[0]) / len(texts) * 1e9, "ratio": 1.0, "refused": 0,
                      "bytes_per_text": base_memory["total"], "memory": base_memory, "bytes_ratio": None if PYPY else 1.0,
                      "texts": len(texts)}}
    for index, (name, (function, errors)) in enumerate(contenders.items(), start=1):
        memory = retained(lambda kept: fill_parsed(kept, texts, function, errors), len(texts))
        rows[name] = {**ratio_figure(samples[index], samples[0]),
                      "ns_per_text": min(samples[index]) / len(texts) * 1e9, "refused": memory["unfilled"],
                      "bytes_per_text": memory["total"], "memory": memory,
                      "bytes_ratio": None if PYPY else memory["total"] / base_memory["total"],
                      "texts": len(texts)}
    return rows, (ratio_figure(samples[-2], samples[-1]) if extra else None)


def corpus_files():
    shared = runpy.run_path(str(ROOT / "tools" / "machine.py"))["SHARED_DIR"]
    return [shared / "corpus" / name for name in ("npm-versions.txt", "pypi-versions.txt")]


def semver_key(value):
    """The tuple that sorts like a SemVer: numbers, then a pre-release before its release.

    (1,) for no pre-release sorts after (0, *parts) for any list of parts, the empty list included; str
    compares by code point, which is the order of the UTF-8 bytes that SemVer compares.
    """
    rc = value.rc
    return value.major, value.minor, value.patch, (1,) if rc is None else (0, *rc)


def registry_texts():
    """Every text of the registry lists, in their order."""
    return [line for path in corpus_files() for line in path.read_text(encoding="utf-8").splitlines()]


def semver_sample(texts, size):
    """Up to `size` SemVer values of `texts` in a seeded shuffle, each made in that order, so that it
    lies in memory beside the one made before it."""
    order = list(range(len(texts)))
    random.Random(9).shuffle(order)
    values = []
    for index in order:
        try:
            values.append(SemVer(texts[index]))
        except RuntimeError:
            continue
        if len(values) == size:
            break
    return values


def semver_sort(texts, settings, floor):
    """sorted() of real SemVer values, in a shuffled order, against sorted() of the floor's objects with
    the same numbers in the same order, and against sorted() of their equivalent tuples."""
    values = semver_sample(texts, settings.sort_size)
    keys = [semver_key(value) for value in values]
    floors = [floor(f"{value.major}.{value.minor}.{value.patch}") for value in values]
    progress(f"sorted() of {len(values):,} SemVer values vs the floor's objects and tuples")
    namespace = {"values": values, "keys": keys, "floors": floors}
    figure = compare("sorted(values)", "sorted(floors)", namespace, settings)
    figure["values"] = len(values)
    figure["same_order"] = [semver_key(value) for value in sorted(values)] == sorted(keys)
    tuples = compare("sorted(values)", "sorted(keys)", namespace, settings)
    return figure, {**tuples, "same_order": figure["same_order"]}


PEER_STEP = 10  # the peers, many times slower, parse every tenth registry text


def corpus(settings, found, floor):
    """Every registry text parsed by vedra, every tenth by the peers, against splitting it at its dots."""
    files = corpus_files()
    missing = [str(path) for path in files if not path.is_file()]
    if missing:
        progress(f"no registry lists ({', '.join(missing)}): their figures are skipped")
        return None
    texts = registry_texts()[::settings.corpus_step]
    progress(f"{len(texts):,} registry texts through Version, SemVer and text.split('.')")
    vedra_kinds = {"Version": (Version, (RuntimeError,)), "SemVer": (SemVer, (RuntimeError,))}
    rows, dropped = parse_all(texts, vedra_kinds, settings.corpus_rounds,
                              [DROP_PARSED.format("Version"), DROP_SPLIT])
    if found:
        sample = texts[::PEER_STEP]
        progress(f"{len(sample):,} registry texts through {', '.join(found)} and text.split('.')")
        peer_kinds = {name: (function, errors) for name, (function, errors, _) in found.items()}
        peer_rows, _ = parse_all(sample, peer_kinds, settings.corpus_rounds, [])
        del peer_rows["split"]
        rows.update(peer_rows)

    progress("sorted() of every parsed Version vs tuple(text.split('.'))")
    parsed = [value for value in (parse_or_none(Version, text) for text in texts) if value is not None]
    split = [tuple(text.split(".")) for text in texts]
    sort_all = compare("sorted(parsed)", "sorted(split)", {"parsed": parsed, "split": split},
                       dataclasses.replace(settings, rounds=settings.corpus_rounds))
    semver_floor, semver_tuples = semver_sort(texts, settings, floor)
    return {"files": [path.name for path in files], "texts": len(texts), "rows": rows, "dropped": dropped,
            "sort_all": sort_all, "semver_sort": semver_floor, "semver_sort_tuples": semver_tuples}


def parse_or_none(function, text):
    try:
        return function(text)
    except RuntimeError:
        return None


def fill_split(kept, texts):
    for index, text in enumerate(texts):
        kept[index] = text.split(".")


def fill_parsed(kept, texts, function, errors):
    for index, text in enumerate(texts):
        try:
            kept[index] = function(text)
        except errors:
            pass


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="tiny loops and a slice of the lists")
    parser.add_argument("--skip-corpus", action="store_true", help="leave out the registry lists")
    args = parser.parse_args(argv)
    settings = QUICK if args.quick else FULL
    floor = floor_class()
    found = peers()
    result = {
        "python": platform.python_version(),
        "implementation": platform.python_implementation(),
        "quick": args.quick,
        "peers": {name: version for name, (_, _, version) in found.items()},
        "short": short_calls(settings, found, floor),
        "refused_long": long_refusals(settings),
        "bytes": None,
    }
    if not PYPY:
        progress("bytes per object")
        result["bytes"] = {"semver": weigh(SemVer, "1.2.3", settings.objects),
                           "semver_rc_meta": weigh(SemVer, "1.2.3-rc.1+build", settings.objects)}
    result["corpus"] = None if args.skip_corpus else corpus(settings, found, floor)
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
