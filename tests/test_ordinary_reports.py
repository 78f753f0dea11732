"""Reports of ordinary refused texts stay exactly as they are, byte for byte, plain and coloured:
the registry version lists, and texts with tabs, spaces, line feeds, wide characters,
right-to-left letters, emoji, and combining marks or joiners inside identifiers (see
ordinary_reports.py, which says how the digests in data/ordinary_reports.json were taken)."""

import json

import pytest

import ordinary_reports
from support import SHARED_DIR, run_python

FIXTURE = json.loads(ordinary_reports.FIXTURE.read_text(encoding="utf-8"))
SETTINGS = list(ordinary_reports.COLOUR_SETTINGS)


@pytest.fixture(scope="module")
def digests(tmp_path_factory):
    texts = [entry["text"] for entry in FIXTURE["texts"]]
    return ordinary_reports.take_digests(
        run_python, texts, SHARED_DIR / "corpus", tmp_path_factory.mktemp("ordinary")
    )


@pytest.mark.parametrize("setting", SETTINGS)
def test_reports_of_ordinary_texts_are_unchanged(digests, setting):
    changed = [
        (entry["text"], name)
        for entry, now in zip(FIXTURE["texts"], digests[setting]["texts"])
        for name, kept in entry[setting].items()
        if now[name] != kept
    ]
    assert changed == []


def test_reports_of_the_registry_lists_are_unchanged(digests):
    now = {setting: digests[setting]["lists"] for setting in SETTINGS}
    if any(answer is None for lists in now.values() for answer in lists.values()):
        pytest.skip("version corpus not available")
    assert now == FIXTURE["lists"]


def test_the_fixture_covers_every_kind_of_ordinary_text():
    texts = [entry["text"] for entry in FIXTURE["texts"]]
    assert set(ordinary_reports.CHOSEN) <= set(texts)
    # Every class refuses a good share of the texts, so each is really checked.
    for setting in SETTINGS:
        for name in ordinary_reports.CLASSES:
            refused = sum(entry[setting][name] is not None for entry in FIXTURE["texts"])
            assert refused > len(texts) // 2, (setting, name)
