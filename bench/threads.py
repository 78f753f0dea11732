"""Threads and shared values, for a free-threaded CPython (and any other interpreter, where the
interpreter lock makes the threads take turns):

    python bench/threads.py stress [--threads 8] [--seconds 20]
    python bench/threads.py scaling [--rounds 11] [--values 20000]

`stress` runs that many threads at once for that long on a few shared values and on values of their
own: writers store numbers and lists into the shared values, readers read every form of them
(properties, `str`, `repr`, copies, `Version` of them, comparisons), a sorter sorts them, a changer
rewrites a list and a keyword mapping that another thread hands to the module meanwhile, and the
rest work on values of their own. It checks every result (a read shows one of the stored numbers
and lists, never a mixture; no call fails), and at the end that every thread finished and every
shared value still takes reads and writes. It exits 1 on the first fault it sees.

`scaling` measures how work on values that each thread makes for itself (parsing, the text and debug
forms, properties, comparisons, the keyword form) goes from one thread to two: the same work on
one thread, then twice that work on two threads at once, each round in turn; the speed-up is twice
the one thread's time over the two threads' wall-clock time (2.0 is perfect, 1.0 no gain). The same
for plain Python code, the interpreter's own scaling, as a reference. Pin it to two idle cores
(`taskset -c 2,3 python bench/threads.py scaling`) to measure what two cores give.
"""

import argparse
import os
import statistics
import sys
import threading
import time

from vedra import package

SemVer = package.version.SemVer
DotSeparated = package.version.DotSeparated
Other = package.version.Other
Version = package.version.Version

NUMBERS = (0, 7, 123456, 4294967295)
LISTS = (("a",), ("rc", "1"), ("x",) * 9, tuple(f"build-{k}" for k in range(40)))
TOP = SemVer("4294967295.4294967295.4294967295")  # no value sorts after it
PARTS = (("1", "2"), ("2024", "05", "17"), tuple(str(k) for k in range(30)))


def free_threaded():
    return hasattr(sys, "_is_gil_enabled") and not sys._is_gil_enabled()


# --- stress ----------------------------------------------------------------------------------------


class Fault(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Fault(what)


def check_semver(value):
    """A shared SemVer read through every form shows stored numbers and lists whole."""
    for number in (value.major, value.minor, value.patch):
        check(number in NUMBERS, f"a number never stored: {number}")
    for items in (value.rc, value.meta):
        check(items is None or tuple(items) in LISTS, f"a list never stored: {items!r}")
    text = str(value)
    core, _, rest = text.partition("+")
    numbers, dash, rc = core.partition("-")
    check(all(int(n) in NUMBERS for n in numbers.split(".")), f"numbers never stored: {text!r}")
    check(not dash or tuple(rc.split(".")) in LISTS, f"a list never stored: {text!r}")
    check(not rest or tuple(rest.split(".")) in LISTS, f"a list never stored: {text!r}")
    copy = SemVer(value)
    check(str(SemVer(str(copy))) == str(copy), f"a copy that does not print back: {copy!r}")
    check(repr(Version(copy)).startswith("Version::SemVer { major: "), "a Version of a copy")
    check(copy == copy and not copy < copy and copy <= copy, "a copy that is not equal to itself")
    r = repr(value)
    check(r.startswith("SemVer { major: ") and r.endswith("}"), f"a debug form cut short: {r!r}")


def stress(threads, seconds):
    shared = [SemVer(major=7, minor=0, patch=123456, rc=["rc", "1"], meta=["a"]) for _ in range(4)]
    shared_parts = DotSeparated(parts=["1", "2"])
    shared_other = Other(value="nightly")
    deadline = time.monotonic() + seconds
    faults = []
    counts = {}
    handed_list = list(LISTS[1])
    handed_mapping = {"major": 1, "minor": 2, "patch": 3, "rc": ["rc", "1"]}

    def writer(k):
        n = 0
        while time.monotonic() < deadline:
            value = shared[n % len(shared)]
            value.major = NUMBERS[n % 4]
            value.minor = NUMBERS[(n + k) % 4]
            value.patch = NUMBERS[(n + 2 * k) % 4]
            value.rc = None if n % 5 == 0 else list(LISTS[n % 4])
            value.meta = list(LISTS[(n + 1) % 4]) if n % 3 else None
            shared_parts.parts = list(PARTS[n % 3])
            shared_other.value = ("nightly", "stable", "x" * 50)[n % 3]
            n += 1
        return n

    def reader(k):
        n = 0
        while time.monotonic() < deadline:
            for value in shared:
                check_semver(value)
                check(tuple(shared_parts.parts) in PARTS, "parts never stored")
                check(str(shared_other) in ("nightly", "stable", "x" * 50), "a text never stored")
                check(not (value < value) and value == value, "a value unequal to itself")
                copy = SemVer(value)  # a copy, which no other thread changes
                check(copy <= TOP and sorted([TOP, copy])[-1] == TOP,
                      f"a value sorted after the greatest one: {copy!r}")
            n += 1
        return n

    def sorter(k):
        n = 0
        while time.monotonic() < deadline:
            given = shared + [SemVer("0.0.0"), SemVer("4294967295.4294967295.4294967295")]
            ordered = sorted(given)
            # The shared values change while they are sorted: the order may not hold, but every
            # value comes back once.
            check(sorted(map(id, ordered)) == sorted(map(id, given)), "a sort lost or doubled values")
            n += 1
        return n

    def changer(k):
        n = 0
        while time.monotonic() < deadline:
            handed_list[:] = LISTS[n % 4]
            handed_mapping["rc"] = list(LISTS[n % 4]) if n % 2 else None
            if n % 7 == 0:
                handed_mapping.pop("meta", None)
            else:
                handed_mapping["meta"] = ["m"]
            n += 1
        return n

    def handler(k):
        n = 0
        while time.monotonic() < deadline:
            value = SemVer(major=1, minor=2, patch=3)
            value.rc = handed_list
            check(tuple(value.rc) in LISTS, f"a handed list read as none of its states: {value.rc}")
            made = SemVer(**handed_mapping)
            check(made.rc is None or tuple(made.rc) in LISTS, "a handed mapping read half")
            n += 1
        return n

    def own(k):
        n = 0
        while time.monotonic() < deadline:
            work_on_own_values(50)
            n += 1
        return n

    roles = [writer, writer, reader, reader, sorter, changer, handler, own]
    roles = [roles[i % len(roles)] for i in range(threads)]
    barrier = threading.Barrier(len(roles))

    def run(index, role):
        try:
            barrier.wait()
            counts[index] = (role.__name__, role(index))
        except BaseException as error:  # noqa: BLE001 - every fault is reported
            faults.append(f"{role.__name__} {index}: {type(error).__name__}: {error}")

    workers = [threading.Thread(target=run, args=(i, role), daemon=True) for i, role in enumerate(roles)]
    started = time.monotonic()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join(timeout=seconds + 60)
    stuck = [i for i, worker in enumerate(workers) if worker.is_alive()]
    # Every shared value still takes reads and writes, from this thread.
    for value in shared:
        check_semver(value)
        value.major = 1
        value.rc = ["ok"]
        check((value.major, value.rc) == (1, ["ok"]), "a shared value that no longer takes writes")
    shared_parts.parts = ["9"]
    shared_other.value = "done"
    check((shared_parts.parts, str(shared_other)) == (["9"], "done"), "a shared value left unusable")
    took = time.monotonic() - started
    calls = ", ".join(f"{name} {n}" for name, n in (counts[i] for i in sorted(counts)))
    print(f"{threads} threads for {took:.1f} s, lock {'off' if free_threaded() else 'on'}: "
          f"rounds per thread: {calls}")
    if stuck:
        faults.append(f"threads that never finished: {stuck}")
    for fault in faults:
        print("FAULT", fault)
    return 1 if faults else 0


# --- scaling --------------------------------------------------------------------------------------

TEXTS = ("1.2.3", "10.20.30-rc.1+build.5", "0.0.1-alpha.10", "2.0.0+meta", "4.5.6-beta")


def work_on_own_values(count):
    """Parses, prints, reads, compares and builds `count` values of this thread's own."""
    values = []
    for i in range(count):
        value = SemVer(TEXTS[i % len(TEXTS)])
        str(value)
        repr(value)
        value.major, value.minor, value.rc
        values.append(value)
        SemVer(major=i, minor=2, patch=3, rc=["rc", "1"])
        Version(TEXTS[i % len(TEXTS)])
    values.sort()
    return values


def plain_python_work(count):
    """Plain Python code of about the same size: the interpreter's own scaling."""
    values = []
    for i in range(count):
        text = TEXTS[i % len(TEXTS)]
        core = text.partition("-")[0].partition("+")[0]
        values.append(tuple(int(n) for n in core.split(".")) + (text,))
        str(values[-1])
    values.sort()
    return values


def timed_on_threads(work, count, threads):
    """Wall-clock seconds for `threads` threads that each do `work(count)`, started at once."""
    barrier = threading.Barrier(threads + 1)

    def run():
        barrier.wait()
        work(count)

    workers = [threading.Thread(target=run) for _ in range(threads)]
    for worker in workers:
        worker.start()
    barrier.wait()
    started = time.perf_counter()
    for worker in workers:
        worker.join()
    return time.perf_counter() - started


def scaling(rounds, count):
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    print(f"lock {'off' if free_threaded() else 'on'}, {cores} cores for this process, "
          f"load {os.getloadavg()[0]:.1f}; {count} values a thread, {rounds} rounds")
    for name, work in (("vedra", work_on_own_values), ("plain Python", plain_python_work)):
        work(count // 10)  # warm up
        speedups = []
        for _ in range(rounds):
            one = timed_on_threads(work, count, 1)
            two = timed_on_threads(work, count, 2)
            speedups.append(2 * one / two)
        print(f"{name:>12}: 1 -> 2 threads {statistics.median(speedups):.2f}x at the median "
              f"(from {min(speedups):.2f}x to {max(speedups):.2f}x)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.partition("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("stress")
    s.add_argument("--threads", type=int, default=8)
    s.add_argument("--seconds", type=float, default=20)
    c = commands.add_parser("scaling")
    c.add_argument("--rounds", type=int, default=11)
    c.add_argument("--values", type=int, default=20000)
    args = parser.parse_args()
    if args.command == "stress":
        sys.exit(stress(args.threads, args.seconds))
    scaling(args.rounds, args.values)


if __name__ == "__main__":
    main()
