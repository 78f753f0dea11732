"""Debian roots for the interpreters and architectures that the host system does not carry.

    python tools/debian_root.py NAME [--run COMMAND]

A root is a Debian system made with debootstrap in a folder, used through chroot: CPython 3.14 and 3.15
(and their debug builds) come from Debian unstable, and the arm64 roots run aarch64 interpreters under
qemu-user emulation. Each root named in ROOTS is made once and kept in the cache (tools/machine.py):
a stamp file, written once everything is installed, records the packages it was made with, so a
root whose package list changed, or whose making was interrupted, is made anew. Making one needs
root, debootstrap (and for a foreign architecture qemu-user-static and binfmt-support), all installed
with apt-get when missing.

Every command runs inside in a mount namespace of its own: /proc and /dev are mounted there, and the
checkout, the shared data folder and Zig's cache are bound at their own paths, so that a path means
the same inside and outside. Those mounts exist only for that command and vanish with it, whatever
ends it; the host never sees them. So any number of commands can use a root at once: they hold its
lock file shared, and its maker holds it alone.
"""

from __future__ import annotations

import argparse
import contextlib
import fcntl
import os
import shlex
import shutil
import signal
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402

ROOTS_DIR = machine.CACHE_DIR / "roots"
ZIG_CACHE = machine.CACHE_DIR / "zig"
MIRROR = "http://deb.debian.org/debian"
STAMP = ".vedra-root"
# The mirror's copy of unstable is older than its Release file's Valid-Until date.
APT_OPTIONS = ["-o", "Acquire::Check-Valid-Until=false", "-q"]
PATH_INSIDE = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# What a root takes from the host: its name servers, and its certificate authorities, so that pip in
# the root reaches the package index through whatever the host trusts; its host names, so that
# "localhost" names the loopback address there too (debootstrap writes no /etc/hosts).
HOST_NETWORK_FILES = ("etc/resolv.conf", "etc/ssl/certs/ca-certificates.crt", "etc/hosts")


@dataclass(frozen=True)
class Root:
    name: str
    suite: str
    arch: str
    packages: tuple[str, ...]

    @property
    def path(self) -> Path:
        return ROOTS_DIR / self.name


ROOTS = {
    root.name: root
    for root in [
        # CPython 3.14 and 3.15 with their debug builds, PyPy 3.11, and a compiler for building from
        # the checkout.
        Root("unstable-amd64", "unstable", "amd64", (
            "python3.14-dev", "python3.14-venv", "python3.14-dbg",
            "python3.15-dev", "python3.15-venv", "python3.15-dbg",
            "pypy3", "pypy3-venv",
            "g++", "cmake", "ninja-build", "ca-certificates",
        )),
        # The aarch64 wheels' test beds, on Debian's own interpreters: 3.11 from Debian 12, and 3.13,
        # 3.14, 3.15 and PyPy 3.11 from unstable, which carries all four.
        Root("bookworm-arm64", "bookworm", "arm64", (
            "python3", "python3-venv", "ca-certificates",
        )),
        Root("unstable-arm64", "unstable", "arm64", (
            "python3.13-venv", "python3.14-venv", "python3.15-venv", "pypy3", "pypy3-venv",
            "ca-certificates",
        )),
        # The documentation's browser test: Debian's headless Chromium and its WebDriver, driven by
        # Debian's Selenium client under pytest, with a monospace font that has the box-drawing marks,
        # a small font with CJK characters for the wide characters in the report gallery, and GNU
        # FreeFont for the control pictures (U+2400 to U+2426), which DejaVu lacks.
        Root("bookworm-amd64", "bookworm", "amd64", (
            "chromium", "chromium-driver", "python3-selenium", "python3-pytest", "fonts-dejavu-core",
            "fonts-droid-fallback", "fonts-freefont-ttf", "ca-certificates",
        )),
    ]
}


def run(command, shown: str | None = None, **kwargs):
    """Runs a command, echoing it (or what shown says of it) first; fails on a non-zero exit, with
    the same text."""
    shown = shown or shlex.join(str(part) for part in command)
    print("+", shown, flush=True)
    done = subprocess.run([str(part) for part in command], **kwargs)
    if done.returncode:
        raise subprocess.CalledProcessError(done.returncode, shown, done.stdout, done.stderr)
    return done


@contextlib.contextmanager
def locked(name: str, shared: bool = False):
    """Holds the lock file ROOTS_DIR/<name>.lock (shared or alone), waiting for whoever holds it."""
    ROOTS_DIR.mkdir(parents=True, exist_ok=True)
    with open(ROOTS_DIR / f"{name}.lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_SH if shared else fcntl.LOCK_EX)
        yield


def host_arch() -> str:
    """The host's architecture in Debian's words."""
    machine_name = os.uname().machine
    return {"x86_64": "amd64", "aarch64": "arm64"}.get(machine_name, machine_name)


def apt_install_on_host(*packages: str) -> None:
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # One apt-get at a time (two roots may be made at once); one started by someone else is waited
    # for through dpkg's own lock.
    with locked("host-apt"):
        run(["apt-get", "update", *APT_OPTIONS], env=env)
        run(["apt-get", "install", "-y", *APT_OPTIONS, "-o", "DPkg::Lock::Timeout=600",
             "--no-install-recommends", *packages], env=env)


def prepare_host(arch: str) -> None:
    """debootstrap, and for a foreign architecture the kernel's way to run its binaries through
    qemu-user."""
    if not shutil.which("debootstrap"):
        apt_install_on_host("debootstrap")
    if arch == host_arch():
        return
    qemu = {"arm64": "aarch64"}[arch]
    if not shutil.which(f"qemu-{qemu}-static") or not shutil.which("update-binfmts"):
        apt_install_on_host("qemu-user-static", "binfmt-support")
    binfmt = Path("/proc/sys/fs/binfmt_misc")
    with locked("host-binfmt"):
        if not (binfmt / "register").exists():
            run(["mount", "-t", "binfmt_misc", "binfmt_misc", binfmt])
        if not (binfmt / f"qemu-{qemu}").exists():
            run(["update-binfmts", "--enable", f"qemu-{qemu}"])


def emulation_settings(root: Root) -> dict[str, str]:
    """The environment of a foreign root's commands: qemu-user's processor without pointer
    authentication. Debian's newer arm64 builds sign every return address, which qemu computes
    slowly (a Python loop runs 19 times slower); without the feature those instructions do nothing,
    as on a processor that lacks it."""
    return {} if root.arch == host_arch() else {"QEMU_CPU": "max,pauth=off"}


def mounts_below(path: Path) -> list[str]:
    """The mount points at or below path, as this process sees them."""
    prefix = str(path).rstrip("/") + "/"
    with open("/proc/self/mounts") as mounts:
        points = [line.split()[1].replace("\\040", " ") for line in mounts]
    return [point for point in points if point == str(path) or point.startswith(prefix)]


def ensure(root: Root) -> Path:
    """Makes the root unless it is there with the packages asked for; returns its path. A run that
    finds another making it waits, then takes what that one made."""
    stamp = root.path / STAMP
    wanted = "\n".join(root.packages) + "\n"
    if stamp.exists() and stamp.read_text() == wanted:
        return root.path
    with locked(root.name):
        if not (stamp.exists() and stamp.read_text() == wanted):
            make(root, wanted)
    return root.path


def make(root: Root, wanted: str) -> None:
    """debootstrap and the packages, then the stamp; the caller holds the root's lock alone."""
    prepare_host(root.arch)
    if root.path.exists():
        if mounts_below(root.path):  # never remove through a mount (a bound checkout, say)
            sys.exit(f"{root.path}: has mounts below it; not removing it")
        shutil.rmtree(root.path)
    root.path.parent.mkdir(parents=True, exist_ok=True)
    # In a mount namespace of its own too: whatever it mounts inside the root goes with it.
    run(["unshare", "--mount", "--propagation", "private", "debootstrap", "--variant=minbase",
         f"--arch={root.arch}", root.suite, root.path, MIRROR], env={**os.environ, **emulation_settings(root)})
    inside(root, ["apt-get", "update", *APT_OPTIONS], folders=[], hold=False)
    inside(root, ["apt-get", "install", "-y", *APT_OPTIONS, "--no-install-recommends", *root.packages],
           folders=[], hold=False)
    (root.path / STAMP).write_text(wanted)


def copy_host_network_settings(path: Path, host: Path = Path("/")) -> None:
    """Copies HOST_NETWORK_FILES from the host into the root at path, making their folders where
    missing (a minbase root has no /etc/ssl/certs). A file the root has, or a symbolic link (which
    might point anywhere on the host), is replaced, never written through."""
    for name in HOST_NETWORK_FILES:
        source = host / name
        if not source.is_file():
            continue
        target = path / name
        target.parent.mkdir(parents=True, exist_ok=True)
        if target.is_symlink() or target.exists():
            target.unlink()
        shutil.copyfile(source, target)


def inside(root: Root, command, cwd: Path | str = "/", env: dict[str, str] | None = None,
           folders: list[Path] | None = None, hold: bool = True, **kwargs):
    """Runs a command in the root, in cwd (a path that means the same inside), with a clean
    environment plus env, in a mount namespace of its own with /proc and /dev mounted and each of
    folders (default: the checkout, the shared data and Zig's cache) bound at its own path. It holds
    the root's lock shared while it runs, unless hold is false (its maker, which holds it alone)."""
    if folders is None:
        folders = [machine.CHECKOUT, machine.SHARED_DIR, ZIG_CACHE]
    ZIG_CACHE.mkdir(parents=True, exist_ok=True)
    copy_host_network_settings(root.path)
    variables = {"PATH": PATH_INSIDE, "HOME": "/root", "LANG": "C.UTF-8",
                 "DEBIAN_FRONTEND": "noninteractive", **emulation_settings(root), **(env or {})}
    script = f"cd {shlex.quote(str(cwd))} && exec " + shlex.join(str(part) for part in command)
    mounts = [f"mount -t proc proc {shlex.quote(str(root.path / 'proc'))}",
              f"mount --rbind /dev {shlex.quote(str(root.path / 'dev'))}"]
    for folder in dict.fromkeys(Path(folder).resolve() for folder in folders):
        if folder.is_dir():
            target = shlex.quote(str(root.path / folder.relative_to("/")))
            mounts.append(f"mkdir -p {target} && mount --bind {shlex.quote(str(folder))} {target}")
    enter = shlex.join(["chroot", str(root.path), "/usr/bin/env", "-i",
                        *(f"{key}={value}" for key, value in variables.items()), "/bin/sh", "-c", script])
    call = ["unshare", "--mount", "--propagation", "private", "/bin/sh", "-ec",
            "\n".join([*mounts, f"exec {enter}"])]
    with locked(root.name, shared=True) if hold else contextlib.nullcontext():
        return run(call, shown=f"[{root.name}] {script}", **kwargs)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("name", choices=sorted(ROOTS))
    parser.add_argument("--run", help="a shell command to run inside, in the checkout")
    args = parser.parse_args()
    root = ROOTS[args.name]
    print(ensure(root))
    if args.run:
        inside(root, ["/bin/sh", "-c", args.run], cwd=machine.CHECKOUT)


def run_script(main, failed: str) -> None:
    """Runs a script's main(): a failed command ends it with `failed: <command>`, and SIGTERM ends
    it through its clean-ups."""
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    try:
        main()
    except subprocess.CalledProcessError as error:
        sys.exit(f"{failed}: {error}")


if __name__ == "__main__":
    run_script(main, "failed")
