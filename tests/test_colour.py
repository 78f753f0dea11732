"""Report colour: decided once per process from the environment and whether standard error is a
terminal. Every case runs in a fresh process with an environment that holds only what it sets."""

import re

import pytest

from reports import WORKED_1_X_3

SGR = re.compile("\x1b\\[[0-9;]*m")


def paint(code, element):
    return f"\x1b[{code}m{element}\x1b[0m"


def p(index, element):
    return paint(f"38;5;{index}", element)


# Painted pieces of one colour that follow each other share one pair of sequences: "╭─[" is one
# element, and so are the source characters before the span ("1.") and after it (".3").
COLOURED_1X3 = (
    paint("31", "Error:") + " \n"
    + "   " + p(246, "╭─[") + " vedra::package::version::semver::SemVer:1:3 " + p(246, "]") + "\n"
    + "   " + p(246, "│") + "\n"
    + " " + p(246, "1 │") + " " + p(249, "1.") + p(201, "x") + p(249, ".3") + "\n"
    + " " + p(240, "  │") + " " + "  " + p(201, "┬") + "  " + "\n"
    + " " + p(240, "  │") + " " + "  " + p(201, "╰──") + " found 'x' expected integer\n"
    + p(246, "───╯") + "\n"
)

# An empty span: the blank tail of the mark is not painted.
COLOURED_1_2 = (
    paint("31", "Error:") + " \n"
    + "   " + p(246, "╭─[") + " vedra::package::version::semver::SemVer:1:4 " + p(246, "]") + "\n"
    + "   " + p(246, "│") + "\n"
    + " " + p(246, "1 │") + " " + p(249, "1.2") + "\n"
    + " " + p(240, "  │") + " " + "   " + p(201, "│") + " " + "\n"
    + " " + p(240, "  │") + " " + "   " + p(201, "╰─")
    + " found end of input expected digit, or '.'\n"
    + p(246, "───╯") + "\n"
)

# A tab drawn as three spaces in the label's colour, under a mark three columns wide.
COLOURED_TAB = (
    paint("31", "Error:") + " \n"
    + "   " + p(246, "╭─[")
    + " vedra::package::version::dot_separated::DotSeparated:1:2 " + p(246, "]") + "\n"
    + "   " + p(246, "│") + "\n"
    + " " + p(246, "1 │") + " " + p(249, "a") + p(201, "   ") + p(249, "b") + "\n"
    + " " + p(240, "  │") + " " + " " + p(201, "┬──") + "  " + "\n"
    + " " + p(240, "  │") + " " + " " + p(201, "╰────")
    + " found '\t' expected alphanumeric or '-', '.', or end of input\n"
    + p(246, "───╯") + "\n"
)

# A terminal escape in the refused text: its escape character shown as a picture, painted like
# any other source character, so the runs and their sequences are those of a printable character.
COLOURED_ESCAPE = (
    paint("31", "Error:") + " \n"
    + "   " + p(246, "╭─[") + " vedra::package::version::semver::SemVer:1:5 " + p(246, "]") + "\n"
    + "   " + p(246, "│") + "\n"
    + " " + p(246, "1 │") + " " + p(249, "1.2.") + p(201, "\u241b") + p(249, "[2J\u2407\ufffd") + "\n"
    + " " + p(240, "  │") + " " + "    " + p(201, "┬") + "  " + "\n"
    + " " + p(240, "  │") + " " + "    " + p(201, "╰──") + " found '\u241b' expected integer\n"
    + p(246, "───╯") + "\n"
)

ONE_REPORT = "out.append(report(V.SemVer, '1.x.3'))"


def test_terminal_and_term_give_the_coloured_worked_example(run_child):
    [msg] = run_child(ONE_REPORT, {"TERM": "xterm"}, stderr_tty=True).out
    assert msg == COLOURED_1X3
    assert msg.encode("utf-8").startswith(b"\x1b[31mError:\x1b[0m \n")
    assert msg.encode("utf-8").endswith(
        b"\x1b[38;5;246m" + "───╯".encode("utf-8") + b"\x1b[0m\n"
    )


def test_coloured_empty_span_and_tab(run_child):
    body = """
    out.append(report(V.SemVer, '1.2'))
    out.append(report(V.DotSeparated, 'a\\tb'))
    """
    empty_span, tab = run_child(body, {"TERM": "xterm-256color"}, stderr_tty=True).out
    assert empty_span == COLOURED_1_2
    assert tab == COLOURED_TAB


def test_coloured_report_of_a_terminal_escape(run_child):
    body = "out.append(report(V.SemVer, '1.2.\\x1b[2J\\x07\\x9b'))"
    assert run_child(body, {"CLICOLOR_FORCE": "1"}).out == [COLOURED_ESCAPE]


def test_coloured_text_is_the_plain_text_plus_sequences(run_child):
    cases = [
        ("SemVer", "1.2.3 "), ("SemVer", ""), ("DotSeparated", "1..2"), ("Other", "a\U0001F600"),
        ("Other", "日本 x"), ("Version", "v+"), ("Version", "1.2.3 "), ("SemVer", "1.2.3 \t x"),
        ("SemVer", " \t x\t"), ("Other", "a \t b c"), ("Other", "e\u0301\u0301 -"),
        # Terminal escapes in the text: none reaches the report, coloured or not.
        ("SemVer", "1.2.\x1b[31mx\x1b[0m"), ("Version", "1.2.3-a\x1b[0m\x9b31m"),
        ("DotSeparated", "1.\x1b]52;c;aGk=\x07"), ("Other", "a\x7f\x1b[m"), ("Version", "\x1b[1m"),
    ]
    body = "".join(
        f"out.append([report(V.{cls}, {text!r}), {text!r}, {cls!r}])\n" for cls, text in cases
    )
    coloured = run_child(body, {"CLICOLOR_FORCE": "1"}, stderr_tty=False).out
    plain = run_child(body, {}, stderr_tty=False).out
    for (c, text, cls), (pl, _, _) in zip(coloured, plain):
        assert "\x1b" not in pl and "\x9b" not in pl, (cls, text)
        assert SGR.search(c) is not None, (cls, text)
        assert SGR.sub("", c) == pl, (cls, text)


# Texts whose report shows one long line, as (class, text with {n} for the number of repeats).
LONG_LINES = {
    "refused-at-its-end": ("SemVer", "'1.2.3-' + 'a' * {n} + '_'"),
    "dots": ("Version", "'1.' * {n}"),
    "tabs": ("Other", "'a' + '\\tb' * {n}"),
    "wide-and-spaces": ("Other", "'日 ' * {n} + '-'"),
    "refused-at-its-start": ("DotSeparated", "' x' * {n}"),
}


def test_colour_costs_a_few_sequences_however_long_the_line(run_child):
    body = "".join(
        f"m = report(V.{cls}, {text.format(n=n)}); out.append([m.count(chr(27)), len(m)])\n"
        for cls, text in LONG_LINES.values()
        for n in (3, 100_000)
    )
    coloured = run_child(body, {"CLICOLOR_FORCE": "1"}).out
    plain = run_child(body, {}).out
    for i, name in enumerate(LONG_LINES):
        (short_pairs, _), (long_pairs, long_size) = coloured[2 * i], coloured[2 * i + 1]
        assert 0 < short_pairs == long_pairs, name
        assert long_size <= 1.2 * plain[2 * i + 1][1], name


def test_every_report_starts_the_label_colours_afresh(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    out.append(report(V.Version, ' '))
    out.append(report(V.SemVer, '1.x.3'))
    """
    first, other, again = run_child(body, {"CLICOLOR_FORCE": "1"}, stderr_tty=False).out
    assert first == again == COLOURED_1X3
    assert p(201, "┬") in other
    assert "38;5;155" not in other


# name, environment, standard error a terminal, standard output a terminal, colour expected
DECISIONS = [
    ("tty-term", {"TERM": "xterm"}, True, False, True),
    ("tty-term-empty", {"TERM": ""}, True, False, True),
    ("tty-no-term", {}, True, False, False),
    ("tty-term-dumb", {"TERM": "dumb"}, True, False, False),
    ("tty-term-dumb-forced", {"TERM": "dumb", "CLICOLOR_FORCE": "1"}, True, False, True),
    ("tty-no-color", {"TERM": "xterm", "NO_COLOR": "1"}, True, False, False),
    ("tty-no-color-zero", {"TERM": "xterm", "NO_COLOR": "0"}, True, False, False),
    ("tty-no-color-empty", {"TERM": "xterm", "NO_COLOR": ""}, True, False, True),
    ("tty-clicolor-0", {"TERM": "xterm", "CLICOLOR": "0"}, True, False, False),
    ("tty-clicolor-empty", {"TERM": "xterm", "CLICOLOR": ""}, True, False, True),
    ("tty-clicolor-1", {"TERM": "xterm", "CLICOLOR": "1"}, True, False, True),
    ("tty-clicolor-00", {"TERM": "xterm", "CLICOLOR": "00"}, True, False, True),
    ("tty-force-0", {"TERM": "xterm", "CLICOLOR_FORCE": "0"}, True, False, True),
    ("tty-no-color-forced", {"TERM": "xterm", "NO_COLOR": "1", "CLICOLOR_FORCE": "1"}, True, False, True),
    ("tty-clicolor-0-forced", {"TERM": "xterm", "CLICOLOR": "0", "CLICOLOR_FORCE": "1"}, True, False, True),
    ("pipe-term", {"TERM": "xterm"}, False, False, False),
    ("pipe-force", {"CLICOLOR_FORCE": "1"}, False, False, True),
    ("pipe-force-empty", {"CLICOLOR_FORCE": ""}, False, False, True),
    ("pipe-force-false", {"CLICOLOR_FORCE": "false"}, False, False, True),
    ("pipe-force-0", {"TERM": "xterm", "CLICOLOR_FORCE": "0"}, False, False, False),
    ("pipe-force-no-color", {"CLICOLOR_FORCE": "1", "NO_COLOR": "1"}, False, False, True),
    ("pipe-force-empty-no-color", {"CLICOLOR_FORCE": "", "NO_COLOR": "1"}, False, False, True),
    ("stdout-tty-only", {"TERM": "xterm"}, False, True, False),
    ("both-tty", {"TERM": "xterm"}, True, True, True),
]


@pytest.mark.parametrize(
    "env, stderr_tty, stdout_tty, coloured",
    [d[1:] for d in DECISIONS],
    ids=[d[0] for d in DECISIONS],
)
def test_colour_decision(run_child, env, stderr_tty, stdout_tty, coloured):
    [msg] = run_child(ONE_REPORT, env, stderr_tty=stderr_tty, stdout_tty=stdout_tty).out
    assert msg == (COLOURED_1X3 if coloured else WORKED_1_X_3)


def test_decision_is_kept_after_the_first_report_coloured(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    os.environ['NO_COLOR'] = '1'
    os.environ['TERM'] = 'dumb'
    os.environ['CLICOLOR'] = '0'
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    out.append(report(V.SemVer, '1.x.3'))
    out.append(report(V.Other, '1.x.3'))
    """
    first, second, third = run_child(body, {"TERM": "xterm"}, stderr_tty=True).out
    assert first == second == COLOURED_1X3
    assert SGR.search(third)


def test_decision_is_kept_after_the_first_report_plain(run_child):
    body = """
    out.append(report(V.SemVer, '1.x.3'))
    os.environ['CLICOLOR_FORCE'] = '1'
    out.append(report(V.SemVer, '1.x.3'))
    """
    assert run_child(body, {}, stderr_tty=False).out == [WORKED_1_X_3, WORKED_1_X_3]


def test_decision_is_made_at_the_first_report_not_at_import(run_child):
    body = """
    os.environ['CLICOLOR_FORCE'] = '1'
    out.append(report(V.SemVer, '1.x.3'))
    """
    assert run_child(body, {}, stderr_tty=False).out == [COLOURED_1X3]


def test_accepted_texts_do_not_make_the_decision(run_child):
    body = """
    V.SemVer('1.2.3'); V.Version('x_y'); str(V.Version('1.2')); repr(V.Other('a'))
    os.environ['CLICOLOR_FORCE'] = '1'
    out.append(report(V.SemVer, '1.x.3'))
    """
    assert run_child(body, {}, stderr_tty=False).out == [COLOURED_1X3]


def test_threads_all_see_one_answer(run_child):
    body = """
    import threading
    barrier = threading.Barrier(6)
    def worker():
        barrier.wait()
        out.append(report(V.SemVer, '1.x.3'))
    threads = [threading.Thread(target=worker) for _ in range(6)]
    for t in threads: t.start()
    for t in threads: t.join()
    """
    results = run_child(body, {"TERM": "xterm"}, stderr_tty=True).out
    assert results == [COLOURED_1X3] * 6
