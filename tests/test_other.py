"""Other: the identifiers its grammar accepts. What the grammar refuses is in
test_refused_texts.py, the rules shared with the other classes in test_constructors.py and
test_conversions.py."""

import pytest

from reports import found, refusal
from support import Other


ACCEPTED = [
    ("abc", "ascii"),
    ("_", "low-line"),
    ("__", "two-low-lines"),
    ("_x1", "low-line-start"),
    ("_1", "low-line-digit"),
    ("foo_bar", "foo_bar"),
    ("x_y_Z9", "mixed"),
    ("A", "upper"),
    ("ä", "a-umlaut"),
    ("µ", "micro-sign"),
    ("日本", "cjk"),
    ("a·b", "middle-dot-continues"),
    ("a\u200c", "zwnj-second"),
    ("a\u200cb", "zwnj-inside"),
    ("a\u200db", "zwj-inside"),
    ("x\u0301", "combining-acute-continues"),
    ("a\u0e33", "thai-sara-am-continues"),
    ("a\u0661", "arabic-indic-digit-continues"),
    ("a\uff9e", "halfwidth-voiced-mark-continues"),
    ("\u216b", "roman-numeral-letter"),
    ("\u01c5x", "titlecase"),
    ("\u00aab", "feminine-ordinal"),
    ("\u1c89", "cyrillic-tje-unicode-16"),
    ("\U00016d43\U00016d44", "kirat-rai-unicode-16"),
    ("Ω" * 10_000, "long"),
]


@pytest.mark.parametrize("text", [t for t, _ in ACCEPTED], ids=[i for _, i in ACCEPTED])
def test_accepted_identifiers_keep_the_whole_text(text):
    o = Other(text)
    assert o.value == text
    assert str(o) == text


def test_no_normalisation():
    decomposed, composed = "e\u0301", "\u00e9"
    assert Other(decomposed).value == decomposed
    assert Other(composed).value == composed
    assert Other(decomposed) != Other(composed)


@pytest.mark.parametrize("text", ["\u200ca", "\u200da", "\u0e33", "\uff9e", "\u0301a"], ids=ascii)
def test_continue_only_characters_cannot_start(text):
    report = refusal(Other, text)
    assert report.startswith("Error: \n   ╭─[ vedra::package::version::other::Other:1:1 ]\n")
    # A joiner or a combining mark takes no column: the message names it by its escape.
    assert f" found {found(text[0])} expected identifier\n" in report
