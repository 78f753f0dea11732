"""The module's character data against the interpreter's own, where both are the same Unicode version.

An interpreter whose `unicodedata` is Unicode 17.0.0 (CPython 3.15) is an independent reading of the
data that the module's tables are generated from: every code point is an `Other` exactly when Python
calls it an identifier, and a report gives a character two columns exactly when its East Asian Width
is W or F. On other interpreters these tests are skipped.
"""

import sys
import unicodedata

import pytest

from support import Other, SemVer


UNICODE_VERSION = "17.0.0"

pytestmark = pytest.mark.skipif(
    unicodedata.unidata_version != UNICODE_VERSION,
    reason=f"the interpreter's Unicode data is {unicodedata.unidata_version}, not {UNICODE_VERSION}",
)

# Every code point but the surrogates, which have no UTF-8 form.
CODE_POINTS = [chr(cp) for cp in range(sys.maxunicode + 1) if not 0xD800 <= cp <= 0xDFFF]


def is_other(text):
    try:
        Other(text)
    except RuntimeError:
        return False
    return True


@pytest.mark.parametrize("prefix", ["", "a"], ids=["alone", "after-a"])
def test_other_accepts_exactly_the_identifiers(prefix):
    wrong = [f"U+{ord(c):04X}" for c in CODE_POINTS
             if is_other(prefix + c) != (prefix + c).isidentifier()]
    assert not wrong, f"{len(wrong)} code points disagree with str.isidentifier: {wrong[:20]}"


def mark_row(character):
    """The row under the source line of the report of a text refused at `character`."""
    try:
        SemVer("1.2." + character + "x")
    except RuntimeError as error:
        return str(error).splitlines()[4]
    raise AssertionError(f"U+{ord(character):04X} was accepted")


# Characters that take columns of their own: assigned, printable, and not combining with what comes
# before (marks, format characters and the Hangul vowel and final jamo take none).
SPACING_CATEGORIES = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mc", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
                      "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So"}
HANGUL_COMBINING = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]


def takes_columns(character):
    cp = ord(character)
    return (unicodedata.category(character) in SPACING_CATEGORIES
            and not any(first <= cp <= last for first, last in HANGUL_COMBINING)
            and not "0" <= character <= "9")


def test_report_widths_follow_east_asian_width():
    wrong = []
    for character in filter(takes_columns, CODE_POINTS):
        wide = unicodedata.east_asian_width(character) in ("W", "F")
        if ("┬─" in mark_row(character)) != wide:
            wrong.append(f"U+{ord(character):04X}")
    assert not wrong, f"{len(wrong)} code points shown at the wrong width: {wrong[:20]}"


def report_rows(character):
    try:
        SemVer("1.2." + character + "x")
    except RuntimeError as error:
        return str(error).split("\n")
    raise AssertionError(f"U+{ord(character):04X} was accepted")


# The planes where characters are assigned, whole; every 31st code point of the others, which are
# unassigned or private use throughout.
ASSIGNED_PLANES = [c for c in CODE_POINTS if ord(c) < 0x30000 or 0xE0000 <= ord(c) < 0xF0000 or ord(c) % 31 == 0]


def test_reports_picture_exactly_what_a_terminal_would_not_show():
    """At fault, a control, a format character, an unassigned code point or a character that takes
    no column is shown as a picture and named by its escape; every other character as it is."""
    wrong = []
    for character in ASSIGNED_PLANES:
        if character.isspace() or "0" <= character <= "9":
            continue
        rows = report_rows(character)
        category = unicodedata.category(character)
        zero_width = category in ("Mn", "Me", "Cf") or 0x1160 <= ord(character) <= 0x11FF or 0xD7B0 <= ord(character) <= 0xD7FF
        pictured = category in ("Cc", "Cf", "Cn") or zero_width
        escaped = category in ("Cf", "Cn") or zero_width
        shown = rows[3] == " 1 │ 1.2." + character + "x"
        named = f"found '\\u{{{ord(character):x}}}' expected" in rows[5]
        if shown == pictured or named != escaped:
            wrong.append(f"U+{ord(character):04X}")
    assert not wrong, f"{len(wrong)} code points shown or named wrongly: {wrong[:20]}"
