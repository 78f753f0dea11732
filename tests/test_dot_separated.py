"""DotSeparated: the texts its grammar accepts, and what is particular to the class. What the
grammar refuses is in test_refused_texts.py, the rules shared with the other classes in
test_constructors.py and test_conversions.py."""

import pytest

from support import DotSeparated


ACCEPTED = [
    ("1.2.3", ["1", "2", "3"]),
    ("1.2.3.4.5", ["1", "2", "3", "4", "5"]),
    ("a", ["a"]),
    ("x-1.B-2", ["x-1", "B-2"]),
    ("-", ["-"]),
    ("--.-a.a-", ["--", "-a", "a-"]),
    ("", []),
    ("01.1.007", ["01", "1", "007"]),
    ("2024.05", ["2024", "05"]),
    ("r1.beta-2", ["r1", "beta-2"]),
    ("V1.2.3", ["V1", "2", "3"]),
    ("4294967296.99999999999999999999", ["4294967296", "99999999999999999999"]),
    ("ABCxyz.0123456789", ["ABCxyz", "0123456789"]),
]


@pytest.mark.parametrize(
    "text, parts", ACCEPTED, ids=[repr(t) for t, _ in ACCEPTED]
)
def test_accepted_texts_give_their_parts(text, parts):
    d = DotSeparated(text)
    assert d.parts == parts
    assert str(d) == text
    assert all(type(p) is str for p in d.parts)


def test_many_parts_and_long_parts():
    text = ".".join(["7"] * 100_000)
    assert len(DotSeparated(text).parts) == 100_000
    long_part = "a-" * 200_000
    assert DotSeparated(long_part).parts == [long_part]


def test_parsed_and_keyword_values_compare_equal():
    assert DotSeparated("1.2.3") == DotSeparated(parts=["1", "2", "3"])
    assert DotSeparated("01") != DotSeparated("1")
