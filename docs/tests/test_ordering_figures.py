"""The ordering page's comparison with PEP 440 and semver.org (docs/ordering.md, "Beside PEP 440 and
semver.org"): its figures are what docs/ordering_figures.py measures on the registry lists, its
semver.org key gives semver.org's order on every text of npm's list, and a value's text is the
PEP 440 version of the text it came from on every text of PyPI's list that both read.

    build/docs-venv/bin/python -m pytest -q docs/tests/test_ordering_figures.py
"""

import collections
import doctest
import functools
import itertools
import random
import importlib.util
from pathlib import Path

import pytest

DOCS = Path(__file__).resolve().parents[1]
PAGE = DOCS / "ordering.md"

located = importlib.util.spec_from_file_location("ordering_figures", DOCS / "ordering_figures.py")
figures = importlib.util.module_from_spec(located)
located.loader.exec_module(figures)

CORPUS = figures.SHARED_DIR / "corpus"
SemVer, Version = figures.SemVer, figures.Version

needs_corpus = pytest.mark.skipif(not CORPUS.is_dir(), reason="version corpus not available")


@functools.cache
def page_names():
    """The names that the page's examples define (the examples run as the page's doctest does)."""
    text = PAGE.read_text(encoding="utf-8")
    test = doctest.DocTestParser().get_doctest(text, {}, PAGE.name, str(PAGE), 0)
    assert doctest.DocTestRunner(optionflags=doctest.ELLIPSIS).run(test, clear_globs=False).failed == 0
    return test.globs


def npm_values():
    values = []
    for text in figures.texts(CORPUS, "npm"):
        try:
            values.append(SemVer(text))
        except RuntimeError:
            pass
    return values


def assert_key_gives_order(values, key, compare):
    """Sorted by key, each value is at most the next by compare, and equal to it exactly when their
    keys are equal: then key and compare order the values alike (compare being a total order)."""
    ranked = sorted(values, key=key)
    wrong = [(str(a), str(b)) for a, b in zip(ranked, ranked[1:])
             if compare(a, b) > 0 or (compare(a, b) == 0) != (key(a) == key(b))]
    assert wrong == []


def test_the_semver_org_rules_give_semver_orgs_own_example():
    """The chain of precedence that semver.org's section 11 gives as its example."""
    chain = [SemVer(text) for text in (
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
        "1.0.0-rc.1", "1.0.0", "2.0.0", "2.1.0", "2.1.1")]
    assert [figures.precedence(a, b) for a, b in zip(chain, chain[1:])] == [-1] * (len(chain) - 1)
    assert [figures.precedence(b, a) for a, b in zip(chain, chain[1:])] == [1] * (len(chain) - 1)
    assert figures.precedence(SemVer("1.0.0+build.1"), SemVer("1.0.0")) == 0
    assert figures.precedence(SemVer("1.0.0-1a"), SemVer("1.0.0-2")) == 1  # letters make it non-numeric


def test_the_pair_counts_are_those_of_every_pair_taken_one_by_one():
    rng = random.Random(7)
    for size in (0, 1, 2, 3, 10, 60):
        first = [rng.randrange(size // 3 + 1) for _ in range(size)]
        second = [rng.randrange(size // 2 + 1) for _ in range(size)]
        expected = collections.Counter({"same": 0, "opposite": 0, "equal in one": 0})
        for i, j in itertools.combinations(range(size), 2):
            a, b = (first[i] > first[j]) - (first[i] < first[j]), (second[i] > second[j]) - (second[i] < second[j])
            expected["same" if a == b else "opposite" if a == -b else "equal in one"] += 1
        assert figures.pairs(first, second) == expected


@needs_corpus
def test_the_pages_figures_are_what_the_script_measures():
    text = PAGE.read_text(encoding="utf-8")
    block = text.partition("<!-- ordering-figures -->\n")[2].partition("<!-- /ordering-figures -->")[0]
    assert block == figures.figures()


@needs_corpus
def test_the_semver_org_key_gives_semver_orgs_order_on_npms_list():
    assert_key_gives_order(npm_values(), page_names()["semver_org_key"], figures.precedence)


@needs_corpus
def test_the_plain_key_gives_semvers_own_order_on_npms_list():
    def plain_key(value):
        rc = value.rc
        return (value.major, value.minor, value.patch, rc is None, rc or [])
    assert_key_gives_order(npm_values(), plain_key, lambda a, b: (a > b) - (a < b))
    assert "`(major, minor, patch, rc is None, rc or [])` gives the same order as `SemVer`" in " ".join(
        PAGE.read_text(encoding="utf-8").split())


@needs_corpus
def test_a_values_text_is_the_pep440_version_of_the_text_it_came_from():
    pep440 = page_names()["Pep440"]
    changed = []
    for text in figures.texts(CORPUS, "pypi"):
        try:
            read = pep440(text), Version(text)
        except (RuntimeError, figures.InvalidVersion):
            continue
        if pep440(str(read[1])) != read[0]:
            changed.append(text)
    assert changed == []
