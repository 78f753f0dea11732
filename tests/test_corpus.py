"""Every distinct version text of the npm and PyPI registries, as real-world regression cases.

The lists lie in the folder `corpus` of the shared data (support.SHARED_DIR); the tests are skipped
where they are absent.
"""

import functools

import pytest

from support import SHARED_DIR, DotSeparated, Other, SemVer, Version

CORPUS = SHARED_DIR / "corpus"
FILES = ["npm-versions.txt", "pypi-versions.txt"]

needs_corpus = pytest.mark.skipif(not CORPUS.is_dir(), reason="version corpus not available")

KIND_CLASS = {"SemVer": SemVer, "DotSeparated": DotSeparated, "Other": Other}


@functools.cache
def distinct_texts():
    texts = set()
    for name in FILES:
        texts.update((CORPUS / name).read_text(encoding="utf-8").splitlines())
    return sorted(texts)


@functools.cache
def parsed():
    accepted, refused = {}, {}
    for text in distinct_texts():
        try:
            accepted[text] = Version(text)
        except RuntimeError as error:
            refused[text] = str(error)
    return accepted, refused


def kind_of(version):
    return repr(version).removeprefix("Version::").split(" ", 1)[0]


@needs_corpus
def test_every_text_is_either_a_value_or_a_report():
    accepted, refused = parsed()
    assert len(accepted) + len(refused) == len(distinct_texts())
    assert len(accepted) > 0.9 * len(distinct_texts())
    for text, message in refused.items():
        assert message.startswith("Error: \n   ╭─[ vedra::package::version::Version:1:"), text
        assert message.endswith("───╯\n"), text


@needs_corpus
def test_text_form_parses_back_to_an_equal_value_of_the_same_kind():
    accepted, _ = parsed()
    for text, version in accepted.items():
        again = Version(str(version))
        assert again == version, text
        assert repr(again) == repr(version), text


@needs_corpus
def test_the_kind_class_agrees_with_version():
    accepted, refused = parsed()
    for text, version in accepted.items():
        kind = kind_of(version)
        value = KIND_CLASS[kind](text)
        assert repr(version) == "Version::" + repr(value), text
        assert KIND_CLASS[kind](version) == value, text
    for text in refused:
        with pytest.raises(RuntimeError):
            SemVer(text)


@needs_corpus
def test_all_values_sort_into_a_consistent_total_order():
    accepted, _ = parsed()
    ordered = sorted(accepted.values())
    for smaller, larger in zip(ordered, ordered[1:]):
        assert smaller <= larger and not smaller > larger
        assert (smaller == larger) == (not smaller < larger)


@pytest.mark.parametrize(
    ("text", "expected"),
    [
        ("1.0a8", 'Version::DotSeparated { parts: ["1", "0a8"] }'),
        ("0.0.3.post2", 'Version::DotSeparated { parts: ["0", "0", "3", "post2"] }'),
        ("v1.8", 'Version::DotSeparated { parts: ["v1", "8"] }'),
        ("0.0-1", 'Version::DotSeparated { parts: ["0", "0-1"] }'),
        ("20260715", 'Version::DotSeparated { parts: ["20260715"] }'),
        ("2.0.0b9", 'Version::DotSeparated { parts: ["2", "0", "0b9"] }'),
        ("1.2.3-beta.1", 'Version::SemVer { major: 1, minor: 2, patch: 3, rc: Some(["beta", "1"]), meta: None }'),
        (
            "0.0.1.post2311281817",
            'Version::DotSeparated { parts: ["0", "0", "1", "post2311281817"] }',
        ),
    ],
    ids=lambda value: value if isinstance(value, str) and not value.startswith("Version") else "",
)
def test_real_world_forms(text, expected):
    assert repr(Version(text)) == expected


@pytest.mark.parametrize("text", ["1!2.0", ".11", "0...1", "1.0+local_tag"])
def test_real_world_mistakes_are_refused(text):
    with pytest.raises(RuntimeError):
        Version(text)
