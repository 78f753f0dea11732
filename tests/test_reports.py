"""The report that a failed parse raises: its exact text and the layout of its two mark rows."""

import re

import pytest

from reports import LINE_BREAKS, SOURCE_NAMES, WORKED_1_2, WORKED_1_X_3, found, plain_report, refusal
from support import DotSeparated, Other, SemVer, Version


def lines(*rows):
    return "".join(row + "\n" for row in rows)


SEMVER = SOURCE_NAMES["SemVer"]
OTHER = SOURCE_NAMES["Other"]
AFTER_PATCH = "digit, '-', '+', or end of input"


def test_worked_report_for_a_character():
    assert refusal(SemVer, "1.x.3") == WORKED_1_X_3


def test_worked_report_for_the_end_of_the_text():
    assert refusal(SemVer, "1.2") == WORKED_1_2


def test_plain_report_helper_agrees_with_the_worked_reports():
    assert plain_report("SemVer", "1.x.3", 2, 3, "found 'x' expected integer") == WORKED_1_X_3
    assert plain_report("SemVer", "1.2", 3, 3, "found end of input expected digit, or '.'") == WORKED_1_2


def test_exception_carries_no_cause_or_context():
    with pytest.raises(RuntimeError) as caught:
        SemVer("1.x.3")
    error = caught.value
    assert error.__cause__ is None
    assert error.__context__ is None
    assert error.__suppress_context__ is False
    assert str(error) == WORKED_1_X_3


def test_report_does_not_depend_on_earlier_reports():
    first = refusal(SemVer, "1.x.3")
    refusal(SemVer, "")
    refusal(SemVer, "1.2.3-ä")
    assert refusal(SemVer, "1.x.3") == first


# One failing text per kind, to show the source name of each.
@pytest.mark.parametrize(
    "cls, text, at, message",
    [
        (SemVer, "1.x.3", 2, "found 'x' expected integer"),
        (DotSeparated, "1..2", 2, "found '.' expected alphanumeric or '-'"),
        (Other, "1a", 0, "found '1' expected identifier"),
        (Version, "1..2", 2, "found '.' expected integer, or alphanumeric or '-'"),
    ],
    ids=["SemVer", "DotSeparated", "Other", "Version"],
)
def test_source_name_names_the_kind(cls, text, at, message):
    assert refusal(cls, text) == plain_report(cls.__name__, text, at, at + 1, message)


# --- layout edge cases, each report stated in full ------------------------------------------------

LAYOUTS = [
    (
        "empty-text",
        SemVer,
        "",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ ",
            "   │ │ ",
            "   │ ╰─ found end of input expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "trailing-space",
        SemVer,
        "1.2.3 ",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3",
            "   │      ┬  ",
            f"   │      ╰── found ' ' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "leading-space",
        SemVer,
        " 1.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │  1.2.3",
            "   │ ┬  ",
            "   │ ╰── found ' ' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "tab-inside",
        SemVer,
        "1.\t2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:3 ]",
            "   │",
            " 1 │ 1.  2.3",
            "   │   ┬─  ",
            "   │   ╰─── found '\t' expected integer",
            "───╯",
        ),
    ),
    (
        "tab-first",
        SemVer,
        "\t1.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │     1.2.3",
            "   │ ┬───  ",
            "   │ ╰───── found '\t' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "tab-trailing",
        SemVer,
        "1.2.3\t",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3",
            "   │      ┬──  ",
            f"   │      ╰──── found '\t' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "wide-before",
        Other,
        "日本-x",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:3 ]",
            "   │",
            " 1 │ 日本-x",
            "   │     ┬  ",
            "   │     ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "fullwidth-digit-before",
        Other,
        "a１-",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:3 ]",
            "   │",
            " 1 │ a１-",
            "   │    ┬  ",
            "   │    ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "wide-found",
        SemVer,
        "１.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ １.2.3",
            "   │ ┬─  ",
            "   │ ╰─── found '１' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "combining-before",
        Other,
        "e\u0301-",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:3 ]",
            "   │",
            " 1 │ e\u0301-",
            "   │  ┬  ",
            "   │  ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "zero-width-non-joiner-before",
        Other,
        "a\u200cb-",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:4 ]",
            "   │",
            " 1 │ a\u200cb-",
            "   │   ┬  ",
            "   │   ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    # A combining mark at fault takes no column of its own: it is pictured, so that the mark has a
    # column to stand in, and the message names it.
    (
        "combining-found-pictured-and-named",
        SemVer,
        "\u0301",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ \ufffd",
            "   │ ┬  ",
            "   │ ╰── found '\\u{301}' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "no-break-space-found",
        SemVer,
        "1.2.3\u00a0x",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3 x",
            "   │      ┬  ",
            f"   │      ╰── found '\u00a0' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "no-break-space-first",
        SemVer,
        "\u00a01.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │  1.2.3",
            "   │ ┬  ",
            "   │ ╰── found '\u00a0' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "line-feed",
        SemVer,
        "1.2.3\n",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3",
            "   │      ┬  ",
            "   │      ╰── found '",
            f"' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "line-feed-then-second-line",
        SemVer,
        "1.2.3\n4.5.6",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3",
            "   │      ┬  ",
            "   │      ╰── found '",
            f"' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "carriage-return-line-feed-named-by-escape",
        SemVer,
        "1.2.3\r\n",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3",
            "   │      ┬  ",
            f"   │      ╰── found '\\r' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "line-separator-first-named-by-escape",
        SemVer,
        "\u20281.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ ",
            "   │ ┬  ",
            "   │ ╰── found '\\u{2028}' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "two-byte-found",
        SemVer,
        "1.2.3-ä",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:7 ]",
            "   │",
            " 1 │ 1.2.3-ä",
            "   │       ┬  ",
            "   │       ╰── found 'ä' expected dot-separated list, '+', or end of input",
            "───╯",
        ),
    ),
    (
        "three-byte-found",
        SemVer,
        "1.2.3€",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3€",
            "   │      ┬  ",
            f"   │      ╰── found '€' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "four-byte-found",
        SemVer,
        "𐍈",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ 𐍈",
            "   │ ┬  ",
            "   │ ╰── found '𐍈' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "four-byte-wide-found",
        SemVer,
        "1.2.3-😀",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:7 ]",
            "   │",
            " 1 │ 1.2.3-😀",
            "   │       ┬─  ",
            "   │       ╰─── found '😀' expected dot-separated list, '+', or end of input",
            "───╯",
        ),
    ),
    (
        "two-byte-before",
        Other,
        "äö-",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:3 ]",
            "   │",
            " 1 │ äö-",
            "   │   ┬  ",
            "   │   ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "control-character-found",
        SemVer,
        "\x01",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ \u2401",
            "   │ ┬  ",
            "   │ ╰── found '\u2401' expected 'v', or integer",
            "───╯",
        ),
    ),
    # A terminal escape in the text is shown, not obeyed: the escape character as its picture, one
    # column wide, the rest of the sequence as the text it is.
    (
        "escape-sequence",
        SemVer,
        "1.2.\x1b[2J",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:5 ]",
            "   │",
            " 1 │ 1.2.\u241b[2J",
            "   │     ┬  ",
            "   │     ╰── found '\u241b' expected integer",
            "───╯",
        ),
    ),
    (
        "controls-after-the-span",
        Other,
        "a-\x07\x7f\x9b日\x00",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:2 ]",
            "   │",
            " 1 │ a-\u2407\u2421\ufffd日\u2400",
            "   │  ┬  ",
            "   │  ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "space-before-a-control",
        SemVer,
        "1.2.3 \t\x1b ",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3   \u241b",
            "   │      ┬   ",
            f"   │      ╰─── found ' ' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
]


@pytest.mark.parametrize("cls, text, report", [row[1:] for row in LAYOUTS], ids=[row[0] for row in LAYOUTS])
def test_layout(cls, text, report):
    assert refusal(cls, text) == report


# The reference column counts characters, whatever their bytes or their width on screen.
@pytest.mark.parametrize(
    "cls, text, column",
    [
        (Other, "äö-", 3),
        (Other, "日本-", 3),
        (Other, "𐍈𐍈-", 3),
        (Other, "e\u0301\u0301-", 4),
        (Other, "a１２-", 4),
        (SemVer, "1.2.3-ä", 7),
        (SemVer, "1.\t2.3", 3),
        (DotSeparated, "1.ä", 3),
        (DotSeparated, "ä", 1),
    ],
)
def test_reference_column_counts_characters(cls, text, column):
    reference = refusal(cls, text).splitlines()[1]
    assert reference.endswith(f":1:{column} ]")


# The found character is quoted as it is, white space, a tab and a line feed included; a control
# character as its picture.
@pytest.mark.parametrize(
    "text, found",
    [
        ("1.2.3\u00a0", "\u00a0"),
        ("1.2.3\u3000", "\u3000"),
        ("1.2.3\t", "\t"),
        ("1.2.3\n", "\n"),
        ("1.2.3\x1b", "\u241b"),
        ("1.2.3\0", "\u2400"),
        ("1.2.3\0x", "\u2400"),
        ("1.2.3\x1f", "\u241f"),
        ("1.2.3\x7f", "\u2421"),
        ("1.2.3\x80", "\ufffd"),
        ("1.2.3\x9b", "\ufffd"),
        ("1.2.3\x9f", "\ufffd"),
        ("1.2.3\xa0", "\xa0"),
        ("1.2.3\u2400", "\u2400"),
        ("1.2.3\\", "\\"),
        ("1.2.3'", "'"),
        ("1.2.3\"", '"'),
    ],
    ids=lambda value: f"U+{ord(value):04X}" if len(value) == 1 else None,
)
def test_message_quotes_the_found_character(text, found):
    report = refusal(SemVer, text)
    assert f"found '{found}' expected {AFTER_PATCH}\n───╯\n" in report
    assert report.startswith(f"Error: \n   ╭─[ {SEMVER}:1:6 ]\n   │\n 1 │ 1.2.3")


# A found character that a terminal would not show as it is, or that would break the message row
# (a line break other than the line feed), is named by its escape in the debug form's style, so the
# message says which code point the line shows as a picture.
@pytest.mark.parametrize(
    "character, escape",
    [
        ("\r", "\\r"),
        ("\x0b", "\\u{b}"),
        ("\x0c", "\\u{c}"),
        ("\x85", "\\u{85}"),
        ("\u2028", "\\u{2028}"),
        ("\u2029", "\\u{2029}"),
        ("\u202e", "\\u{202e}"),
        ("\u2066", "\\u{2066}"),
        ("\u200e", "\\u{200e}"),
        ("\u061c", "\\u{61c}"),
        ("\u200b", "\\u{200b}"),
        ("\u200c", "\\u{200c}"),
        ("\u200d", "\\u{200d}"),
        ("\u2060", "\\u{2060}"),
        ("\ufeff", "\\u{feff}"),
        ("\u00ad", "\\u{ad}"),
        ("\U000e0041", "\\u{e0041}"),
        ("\u0378", "\\u{378}"),
        ("\U0010ffff", "\\u{10ffff}"),
        ("\u0301", "\\u{301}"),
        ("\ufe0f", "\\u{fe0f}"),
        ("\u20dd", "\\u{20dd}"),
        ("\u1160", "\\u{1160}"),
    ],
    ids=lambda value: f"U+{ord(value):04X}" if len(value) == 1 else None,
)
def test_message_names_a_hidden_found_character_by_its_escape(character, escape):
    report = refusal(SemVer, "1.2.3" + character + "x")
    assert f"found '{escape}' expected {AFTER_PATCH}\n───╯\n" in report
    assert character not in report
    assert found(character) == f"'{escape}'"


# Every control character but tab and the line breaks, wherever it stands in the shown line and
# whichever class refuses the text, reaches the report as its picture: the report holds no control
# character but its line feeds (and a found tab or line break), and its layout is that of a text
# with a visible character of width 1 in the control's place.
CONTROLS = [
    chr(c) for c in [*range(0x00, 0x09), *range(0x0E, 0x20), 0x7F, *range(0x80, 0x85), *range(0x86, 0xA0)]
]
HOSTILE = {
    "clear-screen": "\x1b[2J",
    "osc-52-clipboard": "\x1b]52;c;aGVsbG8=\x07",
    "cursor-up": "\x1b[5A",
    "c1-csi": "\x9b2J",
    "bell": "\x07",
    "delete": "\x7f",
    "colour": "\x1b[31m",
}


def controls_in(report):
    return sorted({ch for ch in report if ch in CONTROLS})


@pytest.mark.parametrize("control", CONTROLS, ids=lambda ch: f"U+{ord(ch):04X}")
@pytest.mark.parametrize(
    "cls, prefix, suffix, at, expected",
    [
        (SemVer, "1.2.", "9", 4, "integer"),
        (DotSeparated, "1.", "x\t", 2, "alphanumeric or '-'"),
        (Other, "ab", "日", 2, "identifier, or end of input"),
        (Version, "1.2.3-rc", "x", 8, "alphanumeric or '-', '.', '+', or end of input"),
        (Other, "a ", "", 1, "identifier, or end of input"),  # the control after the span
    ],
    ids=["SemVer", "DotSeparated", "Other", "Version", "after-the-span"],
)
def test_control_characters_are_shown_as_pictures(cls, prefix, suffix, at, expected, control):
    text = prefix + control + suffix
    report = refusal(cls, text)
    assert controls_in(report) == []
    message = f"found {found(text[at])} expected {expected}"
    assert report == plain_report(cls.__name__, text, at, at + 1, message)


@pytest.mark.parametrize("sequence", HOSTILE.values(), ids=HOSTILE.keys())
@pytest.mark.parametrize("cls", [SemVer, DotSeparated, Other, Version])
def test_terminal_escapes_are_not_passed_on(cls, sequence):
    for text in (sequence, "1.2." + sequence, "1.2.3-a" + sequence + "b", "a " + sequence):
        report = refusal(cls, text)
        assert controls_in(report) == [], text
        assert len(report.splitlines()) == 7, text


# Characters that a terminal would not show as themselves, or that change how their neighbours
# show: the bidirectional controls, the other format characters, unassigned code points, and
# characters that take no column (shown as pictures only at fault). A text made of them reads, in
# a report, as the characters it holds in the order it holds them, and the character at fault is
# always marked.
BIDI_CONTROLS = "\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200e\u200f\u061c"
FORMAT_CHARACTERS = "\u200b\u2060\u2064\ufeff\u00ad\u180e\u0600\ufff9\U000e0001\U000e0041\U000e007f\U0001d173"
UNASSIGNED = "\u0378\ufffe\U0010ffff\U000e0080"
ALWAYS_PICTURED = BIDI_CONTROLS + FORMAT_CHARACTERS + UNASSIGNED
# Characters that take no column: pictured at fault; after it, a mark combines with the character
# at fault as it would anywhere, and a joiner between two letters joins them.
ZERO_WIDTH = "\u0301\u20dd\ufe0f\U000e0100\u200c\u200d"
HIDDEN = ALWAYS_PICTURED + ZERO_WIDTH

# Where the hidden character stands: at fault in each class, or after the character at fault.
HIDDEN_PLACES = [
    (SemVer, "1.2.", "9", 4, "integer"),
    (DotSeparated, "1.", "x", 2, "alphanumeric or '-'"),
    (Other, "", "ab", 0, "identifier"),
    (Version, "1.2.3-rc", "x", 8, "alphanumeric or '-', '.', '+', or end of input"),
    (SemVer, "1.x", "2", 2, "integer"),
]
HIDDEN_PLACE_IDS = ["SemVer", "DotSeparated", "Other", "Version", "after-the-span"]
HIDDEN_CASES = [
    pytest.param(*place, character, id=f"{place_id}-U+{ord(character):04X}")
    for place, place_id in zip(HIDDEN_PLACES, HIDDEN_PLACE_IDS)
    for character in (ALWAYS_PICTURED if place_id == "after-the-span" else HIDDEN)
]


def hidden_text(prefix, character, suffix):
    return prefix + character + suffix


def mark_of(report):
    """The mark row's glyphs, without its margin and blanks."""
    return report.split("\n")[4][4:].strip(" ")


@pytest.mark.parametrize("cls, prefix, suffix, at, expected, character", HIDDEN_CASES)
def test_hidden_characters_are_pictured_and_the_fault_marked(cls, prefix, suffix, at, expected, character):
    text = hidden_text(prefix, character, suffix)
    report = refusal(cls, text)
    message = f"found {found(text[at])} expected {expected}"
    assert report == plain_report(cls.__name__, text, at, at + 1, message)
    assert character not in report
    assert mark_of(report) == "┬"
    assert "\ufffd" in report.split("\n")[3]


def test_hidden_characters_in_colour(run_child):
    cases = [(cls.__name__, hidden_text(prefix, ch, suffix), at, expected)
             for cls, prefix, suffix, at, expected, ch in (case.values for case in HIDDEN_CASES)]
    body = f"for name, text, _, _ in {cases!r}:\n    out.append(report(getattr(V, name), text))"
    coloured = run_child(body, {"CLICOLOR_FORCE": "1"}).out
    for (name, text, at, expected), report in zip(cases, coloured, strict=True):
        plain = re.sub("\x1b\\[[0-9;]*m", "", report)
        assert plain == plain_report(name, text, at, at + 1, f"found {found(text[at])} expected {expected}")
        assert not set(HIDDEN) & set(report), ascii(text)
        assert "\x1b[38;5;201m\ufffd" in report or at == 2, text  # the picture at fault in the label's colour


# The examples of a hostile uploader: what the reader sees has the characters of the text, in
# its order, and the mark stands under the character at fault.
HOSTILE_LAYOUTS = [
    (
        "right-to-left-override-first",
        SemVer,
        "\u202e3.2.1",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ \ufffd3.2.1",
            "   │ ┬  ",
            "   │ ╰── found '\\u{202e}' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "right-to-left-override-in-pre-release",
        SemVer,
        "1.2.3-\u202e1.cr",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:7 ]",
            "   │",
            " 1 │ 1.2.3-\ufffd1.cr",
            "   │       ┬  ",
            "   │       ╰── found '\\u{202e}' expected dot-separated list, '+', or end of input",
            "───╯",
        ),
    ),
    (
        "byte-order-mark-first",
        SemVer,
        "\ufeff1.2.3",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:1 ]",
            "   │",
            " 1 │ \ufffd1.2.3",
            "   │ ┬  ",
            "   │ ╰── found '\\u{feff}' expected 'v', or integer",
            "───╯",
        ),
    ),
    (
        "tag-characters-after-the-version",
        SemVer,
        "1.2.3" + "".join(chr(0xE0000 + ord(c)) for c in "ignore"),
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3" + "\ufffd" * 6,
            "   │      ┬  ",
            f"   │      ╰── found '\\u{{e0069}}' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    # Format characters after the span are pictures too, and so is a joiner that joins nothing; the
    # column of the fault counts them as the characters they now show as.
    (
        "format-characters-after-the-span",
        Other,
        "a-\u202eb\u200bc\u0378\u200d",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:2 ]",
            "   │",
            " 1 │ a-\ufffdb\ufffdc\ufffd\ufffd",
            "   │  ┬  ",
            "   │  ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    (
        "joiner-that-joins-no-identifier-before",
        Other,
        "a\u200c-",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:3 ]",
            "   │",
            " 1 │ a\ufffd-",
            "   │   ┬  ",
            "   │   ╰── found '-' expected identifier, or end of input",
            "───╯",
        ),
    ),
    # A joiner inside an identifier stays as it is, but at fault it takes no column: pictured.
    (
        "joiner-inside-an-identifier-at-fault",
        SemVer,
        "1.2.3-a\u200cb",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:8 ]",
            "   │",
            " 1 │ 1.2.3-a\ufffdb",
            "   │        ┬  ",
            "   │        ╰── found '\\u{200c}' expected alphanumeric or '-', '.', '+', or end of input",
            "───╯",
        ),
    ),
    # A joiner next to a mark pictured at fault joins nothing the reader sees: pictured too.
    (
        "joiner-after-a-mark-pictured-at-fault",
        Other,
        "\u0301\u200da",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:1 ]",
            "   │",
            " 1 │ \ufffd\ufffda",
            "   │ ┬  ",
            "   │ ╰── found '\\u{301}' expected identifier",
            "───╯",
        ),
    ),
    (
        "joiner-between-emoji",
        Other,
        "\U0001F600\u200d\U0001F600",
        lines(
            "Error: ",
            f"   ╭─[ {OTHER}:1:1 ]",
            "   │",
            " 1 │ \U0001F600\ufffd\U0001F600",
            "   │ ┬─   ",
            "   │ ╰──── found '\U0001F600' expected identifier",
            "───╯",
        ),
    ),
    (
        "combining-mark-at-fault-after-its-letter",
        DotSeparated,
        "1.e\u0301",
        lines(
            "Error: ",
            f"   ╭─[ {SOURCE_NAMES['DotSeparated']}:1:4 ]",
            "   │",
            " 1 │ 1.e\ufffd",
            "   │    ┬  ",
            "   │    ╰── found '\\u{301}' expected alphanumeric or '-', '.', or end of input",
            "───╯",
        ),
    ),
    (
        "variation-selector-at-fault",
        SemVer,
        "1.2.3\ufe0f",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3\ufffd",
            "   │      ┬  ",
            f"   │      ╰── found '\\u{{fe0f}}' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
    (
        "soft-hyphen-at-fault",
        SemVer,
        "1.2.3\u00ad4",
        lines(
            "Error: ",
            f"   ╭─[ {SEMVER}:1:6 ]",
            "   │",
            " 1 │ 1.2.3\ufffd4",
            "   │      ┬  ",
            f"   │      ╰── found '\\u{{ad}}' expected {AFTER_PATCH}",
            "───╯",
        ),
    ),
]


@pytest.mark.parametrize("cls, text, report", [row[1:] for row in HOSTILE_LAYOUTS],
                         ids=[row[0] for row in HOSTILE_LAYOUTS])
def test_hostile_layout(cls, text, report):
    assert refusal(cls, text) == report


# Joiners inside identifiers (Persian and Indic names) stay as they are, before the span or after it.
@pytest.mark.parametrize(
    "text, at",
    [("می\u200cخواهم-", 8), ("क\u094d\u200dष-", 4), ("a-b\u200cc", 1), ("a\u200d\u0301b-", 4)],
    ids=["persian-before", "devanagari-before", "after-the-span", "joiner-before-a-mark"],
)
def test_joiners_inside_identifiers_stay_as_they_are(text, at):
    report = refusal(Other, text)
    assert report.split("\n")[3] == " 1 │ " + text
    assert report == plain_report("Other", text, at, at + 1, f"found '{text[at]}' expected identifier, or end of input")


# Every code point at fault, wherever it lies, gets the one mark, one or two columns wide (a tab is
# wider), under the column where it stands: planes 0, 1 and 14 whole, every 97th of the others
# (the ideographs of planes 2 and 3, unassigned and private use code points).
SAMPLED_CODE_POINTS = [
    cp for cp in range(0x110000)
    if not 0xD800 <= cp <= 0xDFFF and not 0x30 <= cp <= 0x39 and cp != 0x09
    and (cp < 0x20000 or 0xE0000 <= cp < 0xF0000 or cp % 97 == 0)
]


def test_every_character_at_fault_is_marked():
    unmarked = []
    for cp in SAMPLED_CODE_POINTS:
        rows = refusal(SemVer, "1.2." + chr(cp) + "x").split("\n")
        if rows[4] not in ("   │     ┬  ", "   │     ┬─  ") or not rows[5].startswith("   │     ╰─"):
            unmarked.append(f"U+{cp:04X}")
    assert unmarked == []


@pytest.mark.parametrize("text", ["", "1", "1.", "1.2", "1.2.", "v", "1.2.3-rc."])
def test_found_end_of_input_has_an_empty_span(text):
    rows = refusal(SemVer, text).split("\n")
    assert "found end of input expected " in rows[5]
    assert rows[4].endswith("│ ")


# White space is shown as spaces only when a shown character follows it, whichever side of the
# span it lies on; a tab is as wide as the distance to the next multiple of four.
@pytest.mark.parametrize(
    "cls, text, at, message",
    [
        (SemVer, "1.2.3 \t x", 5, f"found ' ' expected {AFTER_PATCH}"),
        (SemVer, "1.2.3\t\t x", 5, f"found '\t' expected {AFTER_PATCH}"),
        (SemVer, "1.2.3 \u3000\t", 5, f"found ' ' expected {AFTER_PATCH}"),
        (SemVer, "1.2.3\u00a0\u00a0x", 5, f"found '\u00a0' expected {AFTER_PATCH}"),
        (SemVer, " \t x\t", 0, "found ' ' expected 'v', or integer"),
        (SemVer, "\t\t\t", 0, "found '\t' expected 'v', or integer"),
        (Other, "a \t b c", 1, "found ' ' expected identifier, or end of input"),
        (Other, "ab\t\t\t-", 2, "found '\t' expected identifier, or end of input"),
        (Other, "日\t本 x", 1, "found '\t' expected identifier, or end of input"),
    ],
    ids=["space-tab-space", "tab-tab-space", "space-ideographic-tab", "no-break-spaces",
         "first-space", "only-tabs", "space-between", "tabs-after-letters", "tab-after-wide"],
)
def test_white_space_around_the_span(cls, text, at, message):
    assert refusal(cls, text) == plain_report(cls.__name__, text, at, at + 1, message)


# The report shows the first line, whatever follows its break: more lines, long ones, or nothing.
FOLLOWING = ["", "4.5.6", "x" * 100_000, "\n" * 100_000, "\t日 \u2028 x"]


@pytest.mark.parametrize("following", FOLLOWING, ids=["nothing", "version", "long-line", "many-breaks", "mixed"])
@pytest.mark.parametrize(
    "line_break", ["\n", "\r\n", "\r", "\x0b", "\x0c", "\x85", "\u2028", "\u2029"],
    ids=["LF", "CRLF", "CR", "VT", "FF", "NEL", "LS", "PS"],
)
def test_only_the_first_line_is_shown(line_break, following):
    text = "1.2.3" + line_break + following
    message = f"found {found(line_break[0])} expected {AFTER_PATCH}"
    assert refusal(SemVer, text) == plain_report("SemVer", text, 5, 6, message)


# The first break found wherever it stands, after letters whose bytes resemble a break's (ª is C2 AA,
# ⁱ and ℕ begin with E2 like the line and paragraph separators); the column counts characters.
@pytest.mark.parametrize("line_break", LINE_BREAKS, ids=lambda brk: f"U+{ord(brk):04X}")
@pytest.mark.parametrize("letters", [1, 3, 8, 13])
@pytest.mark.parametrize("prefix", ["", "ªⁱℕ"], ids=["ascii", "look-alikes"])
def test_first_break_after_any_prefix(prefix, letters, line_break):
    line = prefix + "a" * letters
    text = line + line_break + "b" + line_break
    message = f"found {found(line_break)} expected identifier, or end of input"
    assert refusal(Other, text) == plain_report("Other", text, len(line), len(line) + 1, message)


def test_long_input_is_reported_whole():
    text = "1.2.3-" + "a" * 5000 + "_"
    report = refusal(SemVer, text)
    assert report.splitlines()[3] == " 1 │ " + text
    assert report.splitlines()[1].endswith(":1:5007 ]")
