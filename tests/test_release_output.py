"""The release's output folder (tools/release.py --out DIR): a previous release in it is replaced,
and a folder that holds anything else is refused and left exactly as it was."""

import pytest

import support


@pytest.fixture
def release(monkeypatch):
    return support.load_tool("release", monkeypatch)


PREVIOUS_RELEASE = ["vedra-0.1.0.tar.gz", "vedra-0.1.0-cp311-cp311-manylinux2014_x86_64.manylinux_2_17_x86_64.whl"]


@pytest.mark.parametrize("held", [[], PREVIOUS_RELEASE], ids=["empty", "previous-release"])
def test_a_previous_release_is_replaced(release, tmp_path, held):
    out = tmp_path / "dist"
    out.mkdir()
    for name in held:
        (out / name).write_text("old")
    release.empty_output_folder(out)
    assert out.is_dir() and not any(out.iterdir())


def test_a_missing_folder_is_made(release, tmp_path):
    release.empty_output_folder(tmp_path / "new" / "dist")
    assert (tmp_path / "new" / "dist").is_dir()


@pytest.mark.parametrize("other", ["notes.txt", "vedra-0.1.0.tar.gz.asc", "vedra-wheels/", "src/"],
                         ids=["a-file", "a-signature", "a-folder-named-like-a-release", "a-folder"])
def test_a_folder_holding_anything_else_is_refused_untouched(release, tmp_path, other):
    out = tmp_path / "home"
    out.mkdir()
    (out / PREVIOUS_RELEASE[0]).write_text("old")
    if other.endswith("/"):
        (out / other).mkdir()
        (out / other / "keep").write_text("mine")
    else:
        (out / other).write_text("mine")
    before = sorted(path.relative_to(out) for path in out.rglob("*"))

    with pytest.raises(SystemExit, match="holds more than a previous release"):
        release.empty_output_folder(out)

    assert sorted(path.relative_to(out) for path in out.rglob("*")) == before
