"""The release's output folder (tools/release.py --out DIR): a previous release in it is replaced,
and a folder that holds anything else is refused and left exactly as it was. Each wheel is installed
from it with README.md's command."""

import json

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


def test_each_wheel_is_installed_with_the_readmes_command(release, tmp_path):
    """README.md's command for the release's wheels, with the output folder in place of its dist,
    is what the test of each wheel runs; pip's installation report says which file it took."""
    assert release.readme_wheel_command(tmp_path / "out") == [
        "install", "--no-index", "--find-links", str(tmp_path / "out"), "vedra"]
    report = tmp_path / "report.json"
    wheel = PREVIOUS_RELEASE[1]
    report.write_text(json.dumps({"install": [
        {"metadata": {"name": "vedra"}, "download_info": {"url": f"file://{tmp_path}/out/{wheel}"}}]}))
    assert release.installed_file(report) == wheel
