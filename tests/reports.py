"""What a refused text raises: the two worked reports written out in full, and `plain_report`,
which lays out the uncoloured report for a one-line failure from the layout rules themselves.

`plain_report` is the oracle for most report tests, so it stays a direct transcription of the
rules: line 1 of the text, each character's display width, and the two rows drawn under it column
by column. The worked reports below pin it down (test_reports.py checks it against them).
"""

import unicodedata

import pytest

# The source name that a report gives for each kind of version being parsed.
SOURCE_NAMES = {
    "SemVer": "vedra::package::version::semver::SemVer",
    "DotSeparated": "vedra::package::version::dot_separated::DotSeparated",
    "Other": "vedra::package::version::other::Other",
    "Version": "vedra::package::version::Version",
}

WORKED_1_X_3 = (
    "Error: \n"
    "   ╭─[ vedra::package::version::semver::SemVer:1:3 ]\n"
    "   │\n"
    " 1 │ 1.x.3\n"
    "   │   ┬  \n"
    "   │   ╰── found 'x' expected integer\n"
    "───╯\n"
)

WORKED_1_2 = (
    "Error: \n"
    "   ╭─[ vedra::package::version::semver::SemVer:1:4 ]\n"
    "   │\n"
    " 1 │ 1.2\n"
    "   │    │ \n"
    "   │    ╰─ found end of input expected digit, or '.'\n"
    "───╯\n"
)

# Unicode White_Space, and the characters among them that end a line.
WHITE_SPACE = (
    "\t\n\v\f\r \x85\xa0\u1680"
    + "".join(chr(c) for c in range(0x2000, 0x200B))
    + "\u2028\u2029\u202f\u205f\u3000"
)
LINE_BREAKS = "\n\v\f\r\x85\u2028\u2029"


JOINERS = "\u200c\u200d"


def is_identifier(ch):
    return ch not in JOINERS and ("a" + ch).isidentifier()


def joins_identifier(line, i):
    """Whether line[i] is a joiner between two identifier characters (Persian and Indic names)."""
    return line[i] in JOINERS and 0 < i < len(line) - 1 and is_identifier(line[i - 1]) and is_identifier(line[i + 1])


def is_zero_width(ch):
    return ch not in WHITE_SPACE and (
        unicodedata.category(ch) in ("Mn", "Me", "Cf") or 0x1160 <= ord(ch) <= 0x11FF
    )


def picture(line, i, fault=None):
    """How a report shows line[i] (the character at fault is line[fault]): a character that no
    terminal shows faithfully as a visible stand-in one column wide, so that a refused text can
    neither drive the terminal that prints its report nor hide or reorder what the reader sees.
    The C0 controls become U+2400 to U+241F and DEL U+2421; the C1 controls, the format
    characters (but a joiner between two identifier characters), unassigned code points, and the
    character at fault when it takes no column become U+FFFD. Tab and the line breaks stay as they
    are, and so does every other character."""
    ch = line[i]
    code = ord(ch)
    if ch in WHITE_SPACE:
        return ch
    if code < 0x20:
        return chr(0x2400 + code)
    if code == 0x7F:
        return "\u2421"
    if 0x80 <= code <= 0x9F:
        return "\ufffd"
    if unicodedata.category(ch) in ("Cf", "Cn") and not joins_identifier(line, i):
        return "\ufffd"
    if i == fault and is_zero_width(ch):
        return "\ufffd"
    return ch


def found(ch):
    """The found part of a label message for the character `ch`: a control as its picture; a line
    break other than the line feed, a format character, an unassigned code point and a character
    that takes no column as an escape in the debug form's style; any other character as it is."""
    code = ord(ch)
    if ch == "\r":
        return "'\\r'"
    if ch in "\v\f\x85\u2028\u2029" or unicodedata.category(ch) in ("Cf", "Cn") or is_zero_width(ch):
        return f"'\\u{{{code:x}}}'"
    return f"'{picture(ch, 0)}'"


def width(line, index, fault=None):
    """Display width of line[index] as shown (a picture is one column wide)."""
    ch = line[index]
    if ch == "\t":
        return 4 - index % 4
    if ch in WHITE_SPACE or picture(line, index, fault) != ch:
        return 1
    if is_zero_width(ch):
        return 0
    if unicodedata.east_asian_width(ch) in ("W", "F"):
        return 2
    return 1


def plain_report(kind, text, start, end, message):
    """The uncoloured report raised when parsing `text` as `kind` ("SemVer", ...) fails with one
    label over characters start..end (0-based, end exclusive) on line 1.

    Only for texts whose characters have an agreed width: ASCII, combining marks, format
    characters, wide and fullwidth characters, tabs and other white space, control characters.
    """
    assert 0 <= start <= end
    fault = start if end > start else None
    line = text
    for brk in LINE_BREAKS:
        line = line.split(brk)[0]
    shown = line.rstrip(WHITE_SPACE)
    anchor = (start + end) // 2
    mark, under = "", ""
    for col in range(end + 2):
        w = width(line, col, fault) if col < len(line) else 1
        if w == 0:
            continue
        if col == anchor:
            mark += ("┬" + "─" * (w - 1)) if end > start else ("│" + " " * (w - 1))
            under += "╰" + "─" * (w - 1)
        else:
            mark += ("─" if start <= col < end else " ") * w
            under += (" " if col < anchor else "─") * w
    source_line = "".join(
        " " * width(line, i) if ch in WHITE_SPACE else picture(line, i, fault) for i, ch in enumerate(shown)
    )
    return (
        "Error: \n"
        f"   ╭─[ {SOURCE_NAMES[kind]}:1:{start + 1} ]\n"
        "   │\n"
        f" 1 │ {source_line}\n"
        f"   │ {mark}\n"
        f"   │ {under} {message}\n"
        "───╯\n"
    )


def refusal(cls, text):
    """The report that `cls(text)` raises: a plain RuntimeError carrying only the report text."""
    with pytest.raises(RuntimeError) as caught:
        cls(text)
    error = caught.value
    assert type(error) is RuntimeError
    assert error.__cause__ is None
    assert len(error.args) == 1
    return error.args[0]
