"""The module as PyPy has it: the core's C interface (src/cffi/vedra_cffi.h) called through cffi by
a layer in Python. The rest of the suite checks its behaviour; these check the interface itself."""

import pathlib
import re
import signal
import time

import pytest

import vedra
from support import CPYTHON, SemVer, Version

pytestmark = pytest.mark.skipif(CPYTHON, reason="CPython has the extension module")

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "src"
LIBS = pathlib.Path(vedra.__file__).resolve().parent / "vedra.libs"


@pytest.fixture(scope="module")
def core():
    from cffi import FFI

    ffi = FFI()
    ffi.cdef((LIBS / "vedra_cffi.h").read_text(encoding="utf-8"))
    return ffi, ffi.dlopen(str(LIBS / "libvedra_cffi.so"))


def test_every_fixed_text_is_served_as_the_extension_module_has_it(core):
    ffi, lib = core
    source = (SOURCE / "python" / "verbatim.hpp").read_text(encoding="utf-8")
    names = re.findall(r"inline constexpr const char\* (\w+) =", source)
    assert len(names) > 40
    for name in names:
        assert lib.vedra_text(name.encode()) != ffi.NULL, name
    assert lib.vedra_text(b"no_such_text") == ffi.NULL


@pytest.mark.parametrize(
    "text, fields, spans",
    [
        ("1.2.3", [0, 1, 2, 3, -1, -1], None),
        ("v1.2.3-", [0, 1, 2, 3, 0, -1], None),
        ("1.2.3-rc.1+b-7.x", [0, 1, 2, 3, 2, 2], [6, 10, 11, 16]),
        ("1.2.3+é", None, None),
    ],
    ids=["numbers", "empty-pre-release", "both-lists", "refused"],
)
def test_a_parse_gives_the_fields_and_where_the_lists_lie(core, text, fields, spans):
    ffi, lib = core
    data = text.encode()
    out = ffi.new("int64_t[]", lib.VEDRA_PARSED)
    result = lib.vedra_parse(0, data, len(data), out)
    if fields is None:
        assert result == lib.VEDRA_REFUSED
        return
    assert result == lib.VEDRA_ACCEPTED
    assert list(out[0:6]) == fields
    if spans is not None:
        assert list(out[6:10]) == spans


def test_a_parse_in_a_signal_handler_does_not_disturb_the_one_it_interrupts():
    # The handler runs between two bytecodes of a parse in progress, and parses a value of its own.
    seen = []

    def handler(signum, frame):
        seen.append(repr(SemVer("9.8.7-x.y+z")))

    expected = (
        'Version::SemVer { major: 1, minor: 2, patch: 3, rc: Some(["rc", "1"]), '
        'meta: Some(["meta"]) }'
    )
    previous = signal.signal(signal.SIGALRM, handler)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.002, 0.002)
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            assert repr(Version("1.2.3-rc.1+meta")) == expected
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert seen
    assert set(seen) == {
        'SemVer { major: 9, minor: 8, patch: 7, rc: Some(["x", "y"]), meta: Some(["z"]) }'
    }
