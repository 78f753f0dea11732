"""The making of the Debian roots that CI and the release run interpreters in (tools/debian_root.py),
checked as file operations on a fake root in a temporary folder: no debootstrap, no chroot, no mount.
Every command the tool would run is recorded instead, and the fake debootstrap lays out what a
minbase root has: /etc without ssl/certs, /proc and /dev.
"""

import pathlib
import subprocess

import pytest

import support

HOST_BUNDLE = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")


@pytest.fixture
def debian_root(tmp_path, monkeypatch):
    module = support.load_tool("debian_root", monkeypatch)
    monkeypatch.setattr(module, "ROOTS_DIR", tmp_path / "roots")
    monkeypatch.setattr(module, "ZIG_CACHE", tmp_path / "zig", raising=False)
    monkeypatch.setattr(module, "prepare_host", lambda arch: None, raising=False)

    def no_apt(*packages):
        raise AssertionError(f"the test would install {packages} on the host")

    monkeypatch.setattr(module, "apt_install_on_host", no_apt)
    return module


class FakeCommands:
    """Stands in for debian_root.run: records each command, lays out a minbase root for
    debootstrap, and fails the commands whose text holds `failing`."""

    def __init__(self):
        self.commands = []
        self.failing = None

    def __call__(self, command, **kwargs):
        words = [str(word) for word in command]
        self.commands.append(words)
        text = " ".join(words)
        if self.failing and self.failing in text:
            raise subprocess.CalledProcessError(100, words)
        if "debootstrap" in words:
            target = pathlib.Path(words[-2])
            for folder in ("etc", "proc", "dev", "root"):
                (target / folder).mkdir(parents=True, exist_ok=True)
        return subprocess.CompletedProcess(words, 0)

    def count(self, text):
        return sum(text in " ".join(words) for words in self.commands)


@pytest.fixture
def commands(debian_root, monkeypatch):
    fake = FakeCommands()
    monkeypatch.setattr(debian_root, "run", fake)
    return fake


@pytest.fixture
def root(debian_root):
    return debian_root.Root("test-amd64", "unstable", "amd64", ("python3.14-venv", "ca-certificates"))


@pytest.mark.skipif(not HOST_BUNDLE.is_file(), reason="the host has no certificate bundle")
def test_a_new_root_gets_the_hosts_certificates_and_name_servers(debian_root, commands, root):
    """A minbase root has no /etc/ssl/certs: the folder is made, not assumed."""
    debian_root.ensure(root)
    copied = root.path / "etc/ssl/certs/ca-certificates.crt"
    assert copied.read_bytes() == HOST_BUNDLE.read_bytes()
    assert (root.path / "etc/resolv.conf").read_bytes() == pathlib.Path("/etc/resolv.conf").read_bytes()
    if pathlib.Path("/etc/hosts").is_file():  # "localhost" for the browser test's driver
        assert (root.path / "etc/hosts").read_bytes() == pathlib.Path("/etc/hosts").read_bytes()
    assert commands.count("debootstrap") == 1 and commands.count("apt-get install") == 1


def test_host_files_replace_links_instead_of_writing_through_them(debian_root, tmp_path):
    host = tmp_path / "host"
    (host / "etc/ssl/certs").mkdir(parents=True)
    (host / "etc/resolv.conf").write_text("nameserver 192.0.2.1\n")
    (host / "etc/ssl/certs/ca-certificates.crt").write_text("BUNDLE\n")
    elsewhere = tmp_path / "outside-the-root.conf"
    elsewhere.write_text("not the root's\n")
    fake_root = tmp_path / "root"
    (fake_root / "etc").mkdir(parents=True)
    (fake_root / "etc/resolv.conf").symlink_to(elsewhere)

    debian_root.copy_host_network_settings(fake_root, host)

    assert (fake_root / "etc/resolv.conf").read_text() == "nameserver 192.0.2.1\n"
    assert not (fake_root / "etc/resolv.conf").is_symlink()
    assert elsewhere.read_text() == "not the root's\n"
    assert (fake_root / "etc/ssl/certs/ca-certificates.crt").read_text() == "BUNDLE\n"


def test_the_stamp_is_written_only_after_the_packages_are_installed(debian_root, commands, root):
    commands.failing = "apt-get install"
    with pytest.raises(subprocess.CalledProcessError):
        debian_root.ensure(root)
    assert root.path.is_dir()
    assert not (root.path / debian_root.STAMP).exists()


def test_an_interrupted_make_is_made_again_from_nothing(debian_root, commands, root):
    commands.failing = "apt-get install"
    with pytest.raises(subprocess.CalledProcessError):
        debian_root.ensure(root)
    left_over = root.path / "half-made"
    left_over.write_text("")

    commands.failing = None
    debian_root.ensure(root)

    assert not left_over.exists()
    assert commands.count("debootstrap") == 2
    assert (root.path / debian_root.STAMP).read_text() == "python3.14-venv\nca-certificates\n"


def test_a_made_root_is_kept_until_its_package_list_changes(debian_root, commands, root):
    debian_root.ensure(root)
    debian_root.ensure(root)
    assert commands.count("debootstrap") == 1

    changed = debian_root.Root(root.name, root.suite, root.arch, (*root.packages, "g++"))
    debian_root.ensure(changed)
    assert commands.count("debootstrap") == 2
    assert (root.path / debian_root.STAMP).read_text().splitlines() == list(changed.packages)
