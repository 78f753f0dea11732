"""What each grammar refuses, and the report that the constructor raises for it: one table for the
four classes, each row checked against the whole report laid out by `plain_report`."""

import pytest

from support import DotSeparated, Other, SemVer, Version
from reports import found, plain_report, refusal


TOO_LARGE = "integer no larger than 4294967295"
AFTER_PATCH = "digit, '-', '+', or end of input"

# class, text, 0-based character where the parse fails, what was expected there. The report marks
# that one character (or, at the end of the text, the empty span there) and names it as found.
REFUSED = [
    # SemVer
    (SemVer, "", 0, "'v', or integer"),
    (SemVer, "1.2", 3, "digit, or '.'"),
    (SemVer, "1", 1, "digit, or '.'"),
    (SemVer, "1.", 2, "integer"),
    (SemVer, "1.2.", 4, "integer"),
    (SemVer, "V1.2.3", 0, "'v', or integer"),
    (SemVer, " 1.2.3", 0, "'v', or integer"),
    (SemVer, " ", 0, "'v', or integer"),
    (SemVer, "-1.2.3", 0, "'v', or integer"),
    (SemVer, "1.2.3 ", 5, AFTER_PATCH),
    (SemVer, "v1.2.3 ", 6, AFTER_PATCH),
    (SemVer, "1.2.3.4", 5, AFTER_PATCH),
    (SemVer, "1.2.3a", 5, AFTER_PATCH),
    (SemVer, "1.2.3_", 5, AFTER_PATCH),
    (SemVer, "1.x.3", 2, "integer"),
    (SemVer, "1.2.x", 4, "integer"),
    (SemVer, "1..2.3", 2, "integer"),
    (SemVer, "1 .2.3", 1, "digit, or '.'"),
    (SemVer, "1.2 .3", 3, "digit, or '.'"),
    (SemVer, "v", 1, "integer"),
    (SemVer, "vv1.2.3", 1, "integer"),
    (SemVer, "v.1.2", 1, "integer"),
    (SemVer, "v 1.2.3", 1, "integer"),
    (SemVer, "1.2.3-rc..1", 9, "alphanumeric or '-'"),
    (SemVer, "1.2.3-rc.", 9, "alphanumeric or '-'"),
    (SemVer, "1.2.3-a.b+c.", 12, "alphanumeric or '-'"),
    (SemVer, "1.2.3-.a", 6, "dot-separated list, '+', or end of input"),
    (SemVer, "1.2.3-.", 6, "dot-separated list, '+', or end of input"),
    (SemVer, "1.2.3+.", 6, "dot-separated list, or end of input"),
    (SemVer, "1.2.3-a_b", 7, "alphanumeric or '-', '.', '+', or end of input"),
    (SemVer, "1.2.3-a b", 7, "alphanumeric or '-', '.', '+', or end of input"),
    (SemVer, "1.2.3+a+b", 7, "alphanumeric or '-', '.', or end of input"),
    (SemVer, "1.2.3-+a+", 8, "alphanumeric or '-', '.', or end of input"),
    (SemVer, "1.2.3-a+b c", 9, "alphanumeric or '-', '.', or end of input"),
    # Integers above 4294967295 are refused as a whole, at the start of their digits.
    (SemVer, "4294967296.0.0", 0, f"'v', or {TOO_LARGE}"),
    (SemVer, "4294967296", 0, f"'v', or {TOO_LARGE}"),
    (SemVer, "04294967296.0.0", 0, f"'v', or {TOO_LARGE}"),
    (SemVer, "99999999999999999999.0.0", 0, f"'v', or {TOO_LARGE}"),
    (SemVer, "4294967296x.0.0", 0, f"'v', or {TOO_LARGE}"),
    (SemVer, "v4294967296.0.0", 1, TOO_LARGE),
    (SemVer, "1.4294967296.0", 2, TOO_LARGE),
    (SemVer, "1.2.99999999999", 4, TOO_LARGE),
    (SemVer, "1.2.99999999999999999999", 4, TOO_LARGE),
    (SemVer, "1.2.4294967296-rc", 4, TOO_LARGE),
    (SemVer, "1.2.18446744073709551616", 4, TOO_LARGE),
    # DotSeparated
    (DotSeparated, "1..2", 2, "alphanumeric or '-'"),
    (DotSeparated, "1.", 2, "alphanumeric or '-'"),
    (DotSeparated, "1.2.", 4, "alphanumeric or '-'"),
    (DotSeparated, ".1", 0, "dot-separated list, or end of input"),
    (DotSeparated, ".", 0, "dot-separated list, or end of input"),
    (DotSeparated, " a", 0, "dot-separated list, or end of input"),
    (DotSeparated, "a b", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "a_b", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "a.b_c", 3, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "_", 0, "dot-separated list, or end of input"),
    (DotSeparated, "1.2+3", 3, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "1,2", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "1.2.3 ", 5, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "ä", 0, "dot-separated list, or end of input"),
    (DotSeparated, "1.ä", 2, "alphanumeric or '-'"),
    (DotSeparated, "aä", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "\u0661", 0, "dot-separated list, or end of input"),
    (DotSeparated, "a日", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "a\tb", 1, "alphanumeric or '-', '.', or end of input"),
    (DotSeparated, "1.2.3\u00a0", 5, "alphanumeric or '-', '.', or end of input"),
    # Other
    (Other, "", 0, "identifier"),
    (Other, "1a", 0, "identifier"),
    (Other, " a", 0, "identifier"),
    (Other, "·a", 0, "identifier"),
    (Other, "$a", 0, "identifier"),
    (Other, "-", 0, "identifier"),
    (Other, "\u037a", 0, "identifier"),
    (Other, "\U0001F600", 0, "identifier"),
    (Other, "a-b", 1, "identifier, or end of input"),
    (Other, "a.b", 1, "identifier, or end of input"),
    (Other, "a b", 1, "identifier, or end of input"),
    (Other, "ab ", 2, "identifier, or end of input"),
    (Other, "a\U0001F600", 1, "identifier, or end of input"),
    (Other, "é-", 1, "identifier, or end of input"),
    (Other, "日本 x", 2, "identifier, or end of input"),
    (Other, "a\u309b", 1, "identifier, or end of input"),
    (Other, "a\x00", 1, "identifier, or end of input"),
    (Other, "a\tb", 1, "identifier, or end of input"),
    # Version
    (Version, "1.2.3 ", 5, "digit, '-', '+', end of input, alphanumeric or '-', or '.'"),
    (Version, " 1.2.3", 0, "'v', integer, dot-separated list, end of input, or identifier"),
    (Version, ".", 0, "'v', integer, dot-separated list, end of input, or identifier"),
    (Version, "1..2", 2, "integer, or alphanumeric or '-'"),
    (Version, "1.2 ", 3, "digit, '.', alphanumeric or '-', or end of input"),
    (Version, "v+", 1, "alphanumeric or '-', '.', integer, end of input, or identifier"),
    (Version, "a b", 1, "alphanumeric or '-', '.', end of input, or identifier"),
    (Version, "1.2.3-a_b", 7, "alphanumeric or '-', '.', '+', or end of input"),
    (Version, "a_b.c", 3, "identifier, or end of input"),
    (Version, "a_b c", 3, "identifier, or end of input"),
    (Version, "1.2.3-rc..1", 9, "alphanumeric or '-'"),
    (Version, "1.2.3-ä", 6, "dot-separated list, '+', end of input, alphanumeric or '-', or '.'"),
    (Version, "4294967296.0.0+b", 14, "alphanumeric or '-', '.', or end of input"),
    (Version, "4294967296.0.0 ", 14, "alphanumeric or '-', '.', or end of input"),
    (Version, "日本 x", 2, "identifier, or end of input"),
]


@pytest.mark.parametrize(
    "cls, text, at, expected",
    REFUSED,
    ids=[f"{cls.__name__}-{text!r}" for cls, text, _, _ in REFUSED],
)
def test_refused_text_raises_its_report(cls, text, at, expected):
    if at == len(text):
        end, found_part = at, "end of input"
    else:
        end, found_part = at + 1, found(text[at])
    message = f"found {found_part} expected {expected}"
    assert refusal(cls, text) == plain_report(cls.__name__, text, at, end, message)


# A few reports spelled out in full, independent of plain_report.
IN_FULL = [
    (SemVer, "4294967296.0.0",
     "Error: \n"
     "   ╭─[ vedra::package::version::semver::SemVer:1:1 ]\n"
     "   │\n"
     " 1 │ 4294967296.0.0\n"
     "   │ ┬  \n"
     "   │ ╰── found '4' expected 'v', or integer no larger than 4294967295\n"
     "───╯\n"),
    (SemVer, "1.2.99999999999",
     "Error: \n"
     "   ╭─[ vedra::package::version::semver::SemVer:1:5 ]\n"
     "   │\n"
     " 1 │ 1.2.99999999999\n"
     "   │     ┬  \n"
     "   │     ╰── found '9' expected integer no larger than 4294967295\n"
     "───╯\n"),
    (DotSeparated, "1..2",
     "Error: \n"
     "   ╭─[ vedra::package::version::dot_separated::DotSeparated:1:3 ]\n"
     "   │\n"
     " 1 │ 1..2\n"
     "   │   ┬  \n"
     "   │   ╰── found '.' expected alphanumeric or '-'\n"
     "───╯\n"),
    # The emoji takes four bytes and two columns; the reference names character column 2.
    (Other, "a\U0001F600",
     "Error: \n"
     "   ╭─[ vedra::package::version::other::Other:1:2 ]\n"
     "   │\n"
     " 1 │ a\U0001F600\n"
     "   │  ┬─  \n"
     "   │  ╰─── found '\U0001F600' expected identifier, or end of input\n"
     "───╯\n"),
    # Six expected items, gathered from the three grammars.
    (Version, "1.2.3 ",
     "Error: \n"
     "   ╭─[ vedra::package::version::Version:1:6 ]\n"
     "   │\n"
     " 1 │ 1.2.3\n"
     "   │      ┬  \n"
     "   │      ╰── found ' ' expected digit, '-', '+', end of input, alphanumeric or '-', "
     "or '.'\n"
     "───╯\n"),
]


@pytest.mark.parametrize(
    "cls, text, report", IN_FULL, ids=[f"{cls.__name__}-{text!r}" for cls, text, _ in IN_FULL]
)
def test_report_in_full(cls, text, report):
    assert refusal(cls, text) == report
