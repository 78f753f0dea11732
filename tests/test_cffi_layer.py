"""The module as PyPy has it: the core's C interface (src/cffi/vedra_cffi.h) called through cffi by
a layer in Python (which `make cffi` builds on CPython too). The rest of the suite checks its
behaviour; these check the interface itself."""

import pathlib
import re
import signal
import time

import pytest

import vedra
from support import EXTENSION, SemVer, Version

pytestmark = pytest.mark.skipif(EXTENSION, reason="the module under test is the extension, not the layer")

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
    source = (SOURCE / "surface" / "verbatim.def").read_text(encoding="utf-8")
    names = re.findall(r"^VEDRA_TEXT\((\w+),", source, re.M)
    assert len(names) > 40
    for name in names:
        assert lib.vedra_text(name.encode()) != ffi.NULL, name
    assert lib.vedra_text(b"no_such_text") == ffi.NULL


# A SemVer's fields and where its lists lie in the text (count, start byte, end byte; -1: absent).
@pytest.mark.parametrize(
    "text, numbers, rc, meta",
    [
        ("1.2.3", (1, 2, 3), (-1, 0, 0), (-1, 0, 0)),
        ("v1.2.3-", (1, 2, 3), (0, 7, 7), (-1, 0, 0)),
        ("1.2.3-rc.1+b-7.x", (1, 2, 3), (2, 6, 10), (2, 11, 16)),
        ("1.2.3+é", None, None, None),
    ],
    ids=["numbers", "empty-pre-release", "both-lists", "refused"],
)
def test_a_parse_gives_the_fields_and_where_the_lists_lie(core, text, numbers, rc, meta):
    ffi, lib = core
    data = text.encode()
    out = ffi.new("vedra_value *")
    result = lib.vedra_parse(lib.VEDRA_SEMVER, data, len(data), out)
    if numbers is None:
        assert result == lib.VEDRA_REFUSED
        return
    assert result == lib.VEDRA_ACCEPTED
    assert out.kind == lib.VEDRA_SEMVER
    parsed = out.semver
    assert (parsed.major, parsed.minor, parsed.patch) == numbers
    assert (parsed.rc.count, parsed.rc.start, parsed.rc.end) == rc
    assert (parsed.meta.count, parsed.meta.start, parsed.meta.end) == meta


def test_a_version_parse_gives_the_kind_it_chose(core):
    ffi, lib = core
    out = ffi.new("vedra_value *")
    for text, kind in [(b"1.2.3", lib.VEDRA_SEMVER), (b"1.2", lib.VEDRA_DOT_SEPARATED),
                       (b"a_b", lib.VEDRA_OTHER)]:
        assert lib.vedra_parse(lib.VEDRA_VERSION, text, len(text), out) == lib.VEDRA_ACCEPTED
        assert out.kind == kind
    assert (out.other.value.count, out.other.value.end) == (1, 3)


def test_the_class_table_names_what_the_classes_show(core):
    ffi, lib = core
    table = lib.vedra_classes()
    for kind, cls in [(lib.VEDRA_SEMVER, "SemVer"), (lib.VEDRA_DOT_SEPARATED, "DotSeparated"),
                      (lib.VEDRA_OTHER, "Other"), (lib.VEDRA_VERSION, "Version")]:
        entry = table[kind]
        assert ffi.string(entry.name).decode() == cls
        assert entry.kind == kind
        fields = [entry.fields[i] for i in range(entry.field_count)]
        public = getattr(vedra.package.version, cls)
        for field in fields:
            name = ffi.string(field.name).decode()
            assert getattr(public, name).__doc__ == ffi.string(field.doc).decode()
    semver = table[lib.VEDRA_SEMVER]
    assert [ffi.string(semver.fields[i].name) for i in range(semver.field_count)] == [
        b"major", b"minor", b"patch", b"rc", b"meta"]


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
