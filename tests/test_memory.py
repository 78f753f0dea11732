"""Memory: no path of the classes keeps what it allocated, and a refused text takes memory in
proportion to the text and to what its report shows.

The repeated calls run every path many times in this process and read its resident size: a leak of
their long texts would show in megabytes. The refused texts are refused one each in a fresh
interpreter, which reads the peak resident size of the process (VmHWM) before and after, the peak
having been reset to the present size just before; the text itself is built before that.
(`ru_maxrss` would not do: a child starts with the peak of the process that forked it.) They hold
however many lines follow the first, and with colour a report adds a few sequences rather than a
pair per character.
"""

import os
import sys

import pytest

from support import (
    SANITIZED,
    DotSeparated,
    Other,
    SemVer,
    Version,
    cpython_only,
    extension_only,
    with_interpreter_lock_only,
)


# --- no leaks on any path ------------------------------------------------------------------------


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


LONG = "a" * 500
TARGET = SemVer(major=1, minor=2, patch=3, rc=[LONG])

REPEATED_CALLS = [
    ("parsed", lambda: SemVer(f"1.2.3-{LONG}+{LONG}")),
    ("keywords", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG, LONG], meta=[LONG])),
    ("forms", lambda: (str(TARGET), repr(TARGET), repr(Version(TARGET)))),
    ("getters", lambda: (TARGET.rc, TARGET.meta, TARGET.major)),
    ("setter", lambda: setattr(TARGET, "meta", [LONG])),
    ("copy", lambda: SemVer(Version(SemVer(TARGET)))),
    ("compare", lambda: (TARGET == SemVer(TARGET), TARGET < SemVer(TARGET), TARGET == 1)),
    ("report", lambda: SemVer(f"1.2.3-{LONG}_")),
    ("overflow-report", lambda: SemVer("9" * 500)),
    ("bad-item", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG, LONG, 1])),
    ("bad-keyword", lambda: SemVer(major=1, minor=2, patch=3, rc=[LONG], bogus=1)),
    ("bad-number", lambda: SemVer(major=1, minor=2, patch=-1, rc=[LONG])),
    ("bad-setter", lambda: setattr(TARGET, "rc", [LONG, LONG, None])),
    ("wrong-kind", lambda: SemVer(Version(Other(value=LONG)))),
    ("foreign", lambda: SemVer(LONG.encode())),
]


@pytest.mark.skipif(SANITIZED, reason="the address sanitizer holds freed memory in quarantine")
@pytest.mark.parametrize("call", [c for _, c in REPEATED_CALLS], ids=[n for n, _ in REPEATED_CALLS])
def test_repeated_calls_do_not_grow_memory(call):
    def run(times):
        for _ in range(times):
            try:
                call()
            except (RuntimeError, TypeError, ValueError, OverflowError):
                pass

    run(2000)
    before = resident_bytes()
    run(20000)
    # A leak of the 500-character texts involved would be 10 MB or more.
    assert resident_bytes() - before < 4 * 1024 * 1024


@cpython_only("reference counts are CPython's")
@with_interpreter_lock_only(
    "a free-threaded build counts an instance's reference to its class per thread, out of "
    "sys.getrefcount's sight"
)
@pytest.mark.parametrize("call", [c for _, c in REPEATED_CALLS], ids=[n for n, _ in REPEATED_CALLS])
def test_dropped_and_refused_instances_give_back_their_class(call):
    # Each instance holds a reference to its class; the memory of a dropped one is kept for reuse,
    # and an instance given up during a refusal never reaches Python: neither may keep that
    # reference.
    classes = [SemVer, Version, DotSeparated, Other]
    before = [sys.getrefcount(cls) for cls in classes]
    for _ in range(1000):
        try:
            call()
        except (RuntimeError, TypeError, ValueError, OverflowError):
            pass
    assert [sys.getrefcount(cls) for cls in classes] == before


# --- the memory of a refused text ---------------------------------------------------------------

MB = 1 << 20

# name, class, the text as a Python expression
TEXTS = [
    ("line-feeds", "SemVer", f"'\\n' * {MB // 2}"),
    ("letter-carriage-return", "SemVer", f"'a\\r' * {MB}"),
    ("carriage-return-line-feed", "DotSeparated", f"'1\\r\\n' * {MB}"),
    ("letter-line-separator", "Other", f"'a\\u2028' * {MB // 2}"),
    ("letter-next-line", "Other", f"'a\\x85' * {MB}"),
    ("version-vertical-tab", "Version", f"'1.2.3\\x0b' * {MB}"),
    ("long-line-refused-at-its-start", "SemVer", f"'x' * {MB // 2}"),
    ("long-line-refused-at-its-end", "Version", f"'1.' * {MB}"),
    ("long-line-of-tabs", "Other", f"'a' + '\\tb' * {MB}"),
]

MEASURE = """
def peak():
    with open('/proc/self/status') as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) * 1024

report(V.SemVer, '1.x.3')  # loads everything a refusal needs, and makes the colour decision
text = {text}
with open('/proc/self/clear_refs', 'w') as clear:
    clear.write('5')  # the peak so far becomes the present size
before = peak()
message = report(V.{cls}, text)
extra = peak() - before
out.append([extra, len(text.encode()), sys.getsizeof(message)])
"""


@pytest.mark.skipif(
    SANITIZED, reason="a sanitizer's own bookkeeping dominates the peak resident size"
)
@cpython_only("sys.getsizeof and the size of a str are CPython's")
@extension_only("the layer hands the core a copy of the text, and the report back, as bytes")
@pytest.mark.parametrize("colour", [False, True], ids=["plain", "coloured"])
@pytest.mark.parametrize("cls, text", [t[1:] for t in TEXTS], ids=[t[0] for t in TEXTS])
def test_peak_memory_stays_within_four_times_the_text_beside_the_message(run_child, cls, text, colour):
    env = {"CLICOLOR_FORCE": "1"} if colour else {}
    [[extra, size, message]] = run_child(MEASURE.format(cls=cls, text=text), env).out
    assert extra <= 4 * size + message, f"{extra / size:.1f} times the text, message {message / size:.1f}"
