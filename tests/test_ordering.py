"""Equality and ordering of the four version classes, and comparison with foreign operands."""

import random

import pytest

from support import (
    CLASS_PREFIX,
    DotSeparated,
    OPERATORS,
    Other,
    SemVer,
    Version,
    check_order,
    holds,
    semver,
)



# left, right, three-way result
SEMVER_ORDER = [
    ("1.2.3", "1.2.3", 0),
    ("1.2.3", "1.10.0", -1),
    ("2.0.0", "1.99.99", 1),
    ("1.2.3", "1.2.4", -1),
    ("0.0.1", "0.1.0", -1),
    ("4294967295.0.0", "1.0.0", 1),
    ("0.0.4294967295", "0.0.4294967294", 1),
    ("1.0.0-alpha", "1.0.0", -1),
    ("1.0.0-alpha", "1.0.0-alpha.1", -1),
    ("1.0.0-beta.11", "1.0.0-beta.2", -1),
    ("1.0.0-Beta", "1.0.0-alpha", -1),
    ("1.0.0-10", "1.0.0-9", -1),
    ("1.0.0-a", "1.0.0-b", -1),
    ("1.0.0-a-b", "1.0.0-a", 1),
    ("1.0.0-", "1.0.0", -1),
    ("1.0.0-", "1.0.0-0", -1),
    ("1.0.0-", "1.0.0-", 0),
    ("1.0.0-a", "0.9.9", 1),
    ("1.0.0-rc.1", "1.0.0-rc.1", 0),
    ("1.0.0+build.1", "1.0.0+build.2", 0),
    ("1.0.0+build.1", "1.0.0", 0),
    ("1.0.0-a+z", "1.0.0-a+b", 0),
    ("1.0.0-a+z", "1.0.0-b+a", -1),
    ("v1.2.3", "1.2.3", 0),
    ("01.2.3", "1.2.3", 0),
]


@pytest.mark.parametrize(
    "left, right, sign", SEMVER_ORDER, ids=[f"{a}~{b}" for a, b, _ in SEMVER_ORDER]
)
def test_semver_order(left, right, sign):
    check_order(SemVer(left), SemVer(right), sign)


# Orders that only values built by keywords can show: (major, minor, patch, rc, meta) each side.
SEMVER_KEYWORD_ORDER = [
    ((1, 0, 0, []), (1, 0, 0, [""]), -1),
    ((1, 0, 0, [""]), (1, 0, 0, ["a"]), -1),
    ((1, 0, 0, [""]), (1, 0, 0), -1),
    ((1, 0, 0, ["a"]), (1, 0, 0, ["a", ""]), -1),
    ((1, 0, 0, ["a", "b"]), (1, 0, 0, ["a.b"]), -1),
    ((1, 0, 0, ["z"]), (1, 0, 0, ["é"]), -1),
    ((1, 0, 0, ["é"]), (1, 0, 0, ["😀"]), -1),
    ((1, 0, 0, ["\uffff"]), (1, 0, 0, ["\U00010000"]), -1),
    ((1, 0, 0, ["A"]), (1, 0, 0, ["a"]), -1),
    ((1, 0, 0, [], ["x"]), (1, 0, 0, [], None), 0),
    ((1, 0, 0, None, []), (1, 0, 0, None, None), 0),
    ((2**31, 0, 0), (2**31 - 1, 0, 0), 1),
    ((4294967295, 4294967295, 4294967295), (4294967295, 4294967295, 4294967294), 1),
]


@pytest.mark.parametrize(
    "left, right, sign", SEMVER_KEYWORD_ORDER, ids=[f"{a}~{b}" for a, b, _ in SEMVER_KEYWORD_ORDER]
)
def test_semver_order_of_built_values(left, right, sign):
    check_order(semver(*left), semver(*right), sign)


def test_semver_meta_is_ignored_by_every_operator():
    values = [SemVer("1.0.0+build.1"), SemVer("1.0.0+build.2"), SemVer("1.0.0")]
    for a in values:
        for b in values:
            assert a == b and a <= b and a >= b
            assert not (a != b or a < b or a > b)


def test_semver_sorting():
    ordered = [
        "0.0.0",
        "0.0.1",
        "0.9.9",
        "1.0.0-",
        "1.0.0-1",
        "1.0.0-11",
        "1.0.0-2",
        "1.0.0-Beta",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-beta",
        "1.0.0",
        "1.2.3",
        "1.10.0",
        "2.0.0",
        "4294967295.0.0",
    ]
    shuffled = [SemVer(text) for text in ordered]
    random.Random(7).shuffle(shuffled)
    assert [str(s) for s in sorted(shuffled)] == ordered
    assert str(max(shuffled)) == "4294967295.0.0"


def test_semver_sorting_mixes_small_and_large_numbers_set_by_every_route():
    # Numbers on both sides of every power of two that a compact order might pack them under, with
    # and without a pre-release, made from text, from keywords, and changed by the setters.
    numbers = sorted({0, 1, 4294967295} | {2**bits + step for bits in (16, 18, 20, 26, 31) for step in (-1, 0)})
    rng = random.Random(11)
    values = []
    for _ in range(400):
        major, minor, patch = (rng.choice(numbers) for _ in range(3))
        rc = rng.choice([None, [], ["1"], ["alpha"], ["alpha", "1"]])
        route = rng.randrange(3)
        if route == 0:
            text = f"{major}.{minor}.{patch}" + ("" if rc is None else "-" + ".".join(rc))
            values.append(SemVer(text))
        elif route == 1:
            values.append(SemVer(major=major, minor=minor, patch=patch, rc=rc))
        else:
            value = SemVer(f"{rng.choice(numbers)}.0.0-x")
            value.major, value.minor, value.patch, value.rc = major, minor, patch, rc
            values.append(value)

    def key(value):
        rc = value.rc
        return value.major, value.minor, value.patch, (1,) if rc is None else (0, *rc)

    assert [key(value) for value in sorted(values)] == sorted(key(value) for value in values)
    ordered = sorted(values, key=key)
    for a, b in zip(ordered, ordered[1:]):
        check_order(a, b, (key(a) > key(b)) - (key(a) < key(b)))


DOT_SEPARATED_ORDER = [
    (["1", "2"], ["1", "2"], 0),
    (["1", "2"], ["1", "2", "0"], -1),
    (["1", "10"], ["1", "9"], -1),
    ([], [""], -1),
    ([], ["0"], -1),
    ([""], ["a"], -1),
    (["a"], ["a", ""], -1),
    (["a", "b"], ["a.b"], -1),
    (["B"], ["a"], -1),
    (["z"], ["é"], -1),
    (["a", "z"], ["b"], -1),
    (["2"], ["10", "0"], 1),
]


@pytest.mark.parametrize(
    "left, right, sign",
    DOT_SEPARATED_ORDER,
    ids=[f"{'.'.join(a)}~{'.'.join(b)}" for a, b, _ in DOT_SEPARATED_ORDER],
)
def test_dot_separated_order(left, right, sign):
    check_order(DotSeparated(parts=left), DotSeparated(parts=right), sign)


OTHER_ORDER = [
    ("abc", "abc", 0),
    ("", "a", -1),
    ("", "", 0),
    ("B", "a", -1),
    ("10", "9", -1),
    ("a", "ab", -1),
    ("ab", "b", -1),
    ("z", "é", -1),
    ("é", "日", -1),
    ("\uffff", "\U00010000", -1),
    ("a\0", "a", 1),
]


@pytest.mark.parametrize(
    "left, right, sign", OTHER_ORDER, ids=[f"{a!r}~{b!r}" for a, b, _ in OTHER_ORDER]
)
def test_other_order(left, right, sign):
    check_order(Other(value=left), Other(value=right), sign)


VERSION_ORDER = [
    (lambda: Version(semver(99, 0, 0)), lambda: Version(DotSeparated(parts=["1", "0"])), -1),
    (lambda: Version(semver(99, 0, 0)), lambda: Version(Other(value="")), -1),
    (lambda: Version(DotSeparated(parts=["z"])), lambda: Version(Other(value="a")), -1),
    (lambda: Version(DotSeparated(parts=[])), lambda: Version(Other(value="")), -1),
    (lambda: Version(SemVer("1.0.0-alpha")), lambda: Version(SemVer("1.0.0")), -1),
    (lambda: Version(SemVer("1.0.0+a")), lambda: Version(SemVer("1.0.0+b")), 0),
    (lambda: Version(SemVer("1.10.0")), lambda: Version(SemVer("1.9.0")), 1),
    (
        lambda: Version(DotSeparated(parts=["1", "10"])),
        lambda: Version(DotSeparated(parts=["1", "9"])),
        -1,
    ),
    (lambda: Version(Other(value="B")), lambda: Version(Other(value="a")), -1),
    (lambda: Version(Other(value="x")), lambda: Version(Other(value="x")), 0),
    (lambda: Version(DotSeparated(parts=["1"])), lambda: Version(Other(value="1")), -1),
    (lambda: Version("1.2.3"), lambda: Version(SemVer("1.2.3")), 0),
]


@pytest.mark.parametrize(
    "left, right, sign",
    VERSION_ORDER,
    ids=[
        "semver<dot-separated",
        "semver<other",
        "dot-separated<other",
        "empty-dot-separated<empty-other",
        "semver-rc",
        "semver-meta-ignored",
        "semver-numbers",
        "dot-separated-text-order",
        "other-byte-order",
        "other-equal",
        "same-text-different-kind",
        "parsed-and-built",
    ],
)
def test_version_order(left, right, sign):
    check_order(left(), right(), sign)


@pytest.mark.parametrize(
    "make",
    [
        lambda: SemVer("1.2.3"),
        lambda: DotSeparated(parts=["1"]),
        lambda: Other(value="a"),
        lambda: Version(SemVer("1.2.3")),
    ],
    ids=["SemVer", "DotSeparated", "Other", "Version"],
)
def test_object_compares_equal_to_itself(make):
    x = make()
    check_order(x, x, 0)


# --- foreign operands --------------------------------------------------------------------------

INSTANCES = {
    "SemVer": lambda: SemVer("1.2.3"),
    "DotSeparated": lambda: DotSeparated(parts=["1", "2", "3"]),
    "Other": lambda: Other(value="abc"),
    "Version": lambda: Version(SemVer("1.2.3")),
}

FOREIGN = {
    "int": lambda: 1,
    "str": lambda: "1.2.3",
    "None": lambda: None,
    "list": lambda: ["1", "2", "3"],
    "SemVer": INSTANCES["SemVer"],
    "DotSeparated": INSTANCES["DotSeparated"],
    "Other": INSTANCES["Other"],
    "Version": INSTANCES["Version"],
}

PAIRS = [(a, b) for a in INSTANCES for b in FOREIGN if a != b]


@pytest.mark.parametrize("kind, foreign", PAIRS, ids=[f"{a}-{b}" for a, b in PAIRS])
def test_foreign_operand(kind, foreign):
    x = INSTANCES[kind]()
    y = FOREIGN[foreign]()
    assert (x == y) is False
    assert (y == x) is False
    assert (x != y) is True
    assert (y != x) is True
    for symbol in ("<", "<=", ">", ">="):
        op = OPERATORS[symbol]
        with pytest.raises(TypeError) as caught:
            op(x, y)
        assert f"'{symbol}' not supported between instances of" in str(caught.value)
        with pytest.raises(TypeError):
            op(y, x)


@pytest.mark.parametrize("symbol", ["==", "!=", "<", "<=", ">", ">="])
def test_rich_comparison_declines_foreign_operands(symbol):
    s = SemVer("1.2.3")
    method = {
        "==": s.__eq__,
        "!=": s.__ne__,
        "<": s.__lt__,
        "<=": s.__le__,
        ">": s.__gt__,
        ">=": s.__ge__,
    }[symbol]
    assert method("1.2.3") is NotImplemented
    assert method(Version(s)) is NotImplemented
    assert method(SemVer("1.2.3")) is holds(0, symbol)


def test_semver_and_version_holding_it_are_never_equal():
    s = SemVer("1.2.3")
    v = Version(s)
    assert (s == v) is False
    assert (v == s) is False
    assert (s != v) is True
    with pytest.raises(TypeError, match=f"^'<' not supported between instances of '{CLASS_PREFIX}SemVer' and '{CLASS_PREFIX}Version'$"):
        s < v
    with pytest.raises(TypeError, match=f"^'<=' not supported between instances of '{CLASS_PREFIX}Version' and '{CLASS_PREFIX}SemVer'$"):
        v <= s


def test_text_is_never_parsed_for_a_comparison():
    assert (Other(value="abc") == "abc") is False
    assert (SemVer("1.2.3") == "1.2.3") is False
    with pytest.raises(TypeError, match=f"^'<' not supported between instances of '{CLASS_PREFIX}SemVer' and 'str'$"):
        SemVer("1.2.3") < "2.0.0"
    with pytest.raises(TypeError, match=f"^'>' not supported between instances of 'int' and '{CLASS_PREFIX}Other'$"):
        1 > Other(value="a")


def test_values_in_containers():
    values = [SemVer("1.2.3"), SemVer("1.2.3+b")]
    assert SemVer("1.2.3") in values
    assert values.count(SemVer("1.2.3+x")) == 2
    assert "1.2.3" not in values
    assert values.index(SemVer("1.2.3+b")) == 0
