"""Debian roots for the interpreters and architectures that the host system does not carry.

    python tools/debian_root.py NAME [--run COMMAND]

A root is a Debian system made with debootstrap in a folder, used through chroot: CPython 3.14 and 3.15
(and their debug builds) come from Debian unstable, and an arm64 root runs aarch64 interpreters under
qemu-user emulation. Each root named in ROOTS is made once and kept under $VEDRA_ROOTS_DIR (default
/var/cache/vedra/roots); a stamp file records the packages it was made with, so a root whose package list
changed, or whose making was interrupted, is made anew. Making one needs root, debootstrap (and for a
foreign architecture qemu-user-static and binfmt-support), all installed with apt-get when missing.

While in use, a root has /proc, /dev and /dev/pts mounted, and the checkout, the shared data folder and
the Zig cache bind-mounted at their own paths, so that a path means the same inside and outside.

A root has one user at a time, and one maker: using and making both hold the root's lock file, and the
host's apt-get runs under a lock of its own, so that runs started side by side (CI's lanes) wait for
each other instead of racing.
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
import threading
from dataclasses import dataclass
from pathlib import Path

ROOT_OF_CHECKOUT = Path(__file__).resolve().parent.parent
ROOTS_DIR = Path(os.environ.get("VEDRA_ROOTS_DIR") or "/var/cache/vedra/roots")
MIRROR = "http://deb.debian.org/debian"
STAMP = ".vedra-root"
# The mirror's copy of unstable is older than its Release file's Valid-Until date.
APT_OPTIONS = ["-o", "Acquire::Check-Valid-Until=false", "-q"]
PATH_INSIDE = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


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
        # CPython 3.14 and 3.15 with their debug builds, and a compiler for building from the checkout.
        Root("unstable-amd64", "unstable", "amd64", (
            "python3.14-dev", "python3.14-venv", "python3.14-dbg",
            "python3.15-dev", "python3.15-venv", "python3.15-dbg",
            "g++", "cmake", "ninja-build", "ca-certificates",
        )),
        # The aarch64 wheels' test bed: Debian 12's own CPython 3.11 on arm64.
        Root("bookworm-arm64", "bookworm", "arm64", (
            "python3", "python3-venv", "ca-certificates",
        )),
    ]
}


_output = threading.local()


@contextlib.contextmanager
def output_to(log):
    """Within the calling thread, run() echoes its commands to the open file log and sends their
    output there, so that jobs running side by side each keep a readable log of their own."""
    previous = getattr(_output, "log", None)
    _output.log = log
    try:
        yield log
    finally:
        _output.log = previous


def run(command, **kwargs):
    log = getattr(_output, "log", None)
    print("+", shlex.join(str(part) for part in command), file=log or sys.stdout, flush=True)
    if log is not None and not kwargs.get("capture_output"):
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", subprocess.STDOUT)
    return subprocess.run([str(part) for part in command], check=True, **kwargs)


@contextlib.contextmanager
def locked(name: str):
    """Holds the lock file ROOTS_DIR/<name>.lock, waiting for whoever holds it."""
    ROOTS_DIR.mkdir(parents=True, exist_ok=True)
    with open(ROOTS_DIR / f"{name}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def host_arch() -> str:
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


def apt_install_on_host(*packages: str) -> None:
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # One apt-get at a time (two roots may be made at once); one started by someone else is waited
    # for through dpkg's own lock.
    with locked("host-apt"):
        run(["apt-get", "update", "-q"], env=env)
        run(["apt-get", "install", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", "--no-install-recommends",
             *packages], env=env)


def enable_emulation(arch: str) -> None:
    """Lets the kernel run binaries of a foreign architecture through qemu-user."""
    qemu = {"arm64": "aarch64"}[arch]
    if not shutil.which(f"qemu-{qemu}-static") or not shutil.which("update-binfmts"):
        apt_install_on_host("qemu-user-static", "binfmt-support")
    binfmt = Path("/proc/sys/fs/binfmt_misc")
    if not (binfmt / "register").exists():
        run(["mount", "-t", "binfmt_misc", "binfmt_misc", binfmt])
    if not (binfmt / f"qemu-{qemu}").exists():
        run(["update-binfmts", "--enable", f"qemu-{qemu}"])


def mounts_below(path: Path) -> list[str]:
    """The mount points at or below path, deepest first."""
    prefix = str(path).rstrip("/") + "/"
    points = []
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            point = line.split()[1].replace("\\040", " ")
            if point == str(path) or point.startswith(prefix):
                points.append(point)
    return sorted(points, key=len, reverse=True)


def unmount_all(path: Path) -> None:
    for point in mounts_below(path):
        subprocess.run(["umount", "-l", point], check=False)


def ensure(root: Root) -> Path:
    """Makes the root unless it is there with the packages asked for; returns its path. A run that
    finds another making it (or using it) waits, then takes what that one made."""
    stamp = root.path / STAMP
    wanted = "\n".join(root.packages) + "\n"
    if stamp.exists() and stamp.read_text() == wanted:
        return root.path
    with locked(root.name):
        if stamp.exists() and stamp.read_text() == wanted:
            return root.path
        make(root, stamp, wanted)
    return root.path


def make(root: Root, stamp: Path, wanted: str) -> None:
    """debootstrap and the packages; the caller holds the root's lock."""
    if not shutil.which("debootstrap"):
        apt_install_on_host("debootstrap")
    if root.arch != host_arch():
        enable_emulation(root.arch)
    if root.path.exists():
        unmount_all(root.path)  # never remove through a bind mount of the checkout
        if mounts_below(root.path):
            sys.exit(f"{root.path}: still has mounts below it; not removing it")
        shutil.rmtree(root.path)
    root.path.parent.mkdir(parents=True, exist_ok=True)
    run(["debootstrap", "--variant=minbase", f"--arch={root.arch}", root.suite, root.path, MIRROR])
    copy_host_network_settings(root)
    with mounts(root, []):
        inside(root, ["apt-get", "update", *APT_OPTIONS])
        inside(root, ["apt-get", "install", "-y", *APT_OPTIONS, "--no-install-recommends",
                      *root.packages])
    stamp.write_text(wanted)


def copy_host_network_settings(root: Root) -> None:
    """The host's name servers, and its certificate authorities: pip in the root reaches the package
    index through whatever the host trusts."""
    shutil.copyfile("/etc/resolv.conf", root.path / "etc" / "resolv.conf")
    bundle = Path("/etc/ssl/certs/ca-certificates.crt")
    if bundle.exists() and (root.path / bundle.parent).is_dir():
        shutil.copyfile(bundle, root.path / bundle.relative_to("/"))


def shared_dir() -> Path:
    return Path(os.environ.get("VEDRA_SHARED_DIR") or ROOT_OF_CHECKOUT.parent / "shared").resolve()


def zig_cache_dir() -> Path:
    """Zig's cache of libc++ builds per target, kept beside the roots and used from both sides."""
    return ROOTS_DIR.parent / "zig-cache"


@contextlib.contextmanager
def mounted(root: Root, folders: list[Path] | None = None):
    """Mounts /proc, /dev, /dev/pts and binds each folder (default: the checkout, the shared data
    and the Zig cache) at its own path inside the root; unmounts everything on the way out."""
    if folders is None:
        folders = [ROOT_OF_CHECKOUT, shared_dir(), zig_cache_dir()]
    # One user of a root at a time: another run waits rather than unmount what this one uses.
    with locked(root.name), mounts(root, folders):
        yield root.path


@contextlib.contextmanager
def mounts(root: Root, folders: list[Path]):
    """The mounts of mounted(), for a caller that holds the root's lock."""
    unmount_all(root.path)  # whatever an interrupted run left behind
    try:
        run(["mount", "-t", "proc", "proc", root.path / "proc"])
        run(["mount", "--bind", "/dev", root.path / "dev"])
        run(["mount", "--bind", "/dev/pts", root.path / "dev" / "pts"])
        zig_cache_dir().mkdir(parents=True, exist_ok=True)
        for folder in folders:
            if not folder.is_dir():
                continue
            target = root.path / folder.relative_to("/")
            target.mkdir(parents=True, exist_ok=True)
            run(["mount", "--bind", folder, target])
        copy_host_network_settings(root)
        yield root.path
    finally:
        unmount_all(root.path)


def inside(root: Root, command, cwd: Path | str = "/", env: dict[str, str] | None = None, **kwargs):
    """Runs a command in the root, in cwd (a path that means the same inside), with a clean
    environment plus env."""
    variables = {"PATH": PATH_INSIDE, "HOME": "/root", "LANG": "C.UTF-8",
                 "DEBIAN_FRONTEND": "noninteractive", **(env or {})}
    script = f"cd {shlex.quote(str(cwd))} && exec " + shlex.join(str(part) for part in command)
    return run(["chroot", root.path, "/usr/bin/env", "-i",
                *(f"{key}={value}" for key, value in variables.items()),
                "/bin/sh", "-c", script], **kwargs)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("name", choices=sorted(ROOTS))
    parser.add_argument("--run", help="a shell command to run inside, in the checkout")
    args = parser.parse_args()
    root = ROOTS[args.name]
    print(ensure(root))
    if args.run:
        with mounted(root):
            inside(root, ["/bin/sh", "-c", args.run], cwd=ROOT_OF_CHECKOUT)


def run_script(main, failed: str) -> None:
    """Runs a script's main(): a failed command ends it with `failed: <command>`, and SIGTERM (CI
    ending a lane) leaves through the clean-ups, which unmount the roots."""
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    try:
        main()
    except subprocess.CalledProcessError as error:
        sys.exit(f"{failed}: {error}")


if __name__ == "__main__":
    run_script(main, "failed")
