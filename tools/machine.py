"""Where things are on this machine, for the project's tools, benchmark and tests: one place each.

    python tools/machine.py shared       # prints the shared data folder
    python tools/machine.py cache        # prints the cache folder
    python tools/machine.py cpythons     # prints the CPythons found, one "3.X path" a line

- The shared data (the registry version lists in corpus/, the Unicode Character Database in ucd/):
  $VEDRA_SHARED_DIR, by default the folder `shared` beside the checkout.
- The cache: everything that CI and the tools keep from one run to the next (the Debian roots, Zig's
  builds of libc++, pip's downloads) lies in $VEDRA_CACHE_DIR, by default /var/cache/vedra. Pointed at
  an empty folder, a run does everything a new machine would.
- The CPythons: the newest release build of each CPython 3.11 or later on PATH (as python3.X) or under
  pyenv; free-threaded and debug builds are left out.

Standard library only: the scripts that read it run on any interpreter.
"""

from __future__ import annotations

import glob
import os
import shutil
import subprocess
import sys
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parent.parent
SHARED_DIR = Path(os.environ.get("VEDRA_SHARED_DIR") or CHECKOUT.parent / "shared").resolve()
CACHE_DIR = Path(os.environ.get("VEDRA_CACHE_DIR") or "/var/cache/vedra").resolve()

_PROBE = ("import platform, sys, sysconfig; print(platform.python_implementation(), *sys.version_info[:3], "
          "hasattr(sys, 'gettotalrefcount') or bool(sysconfig.get_config_var('Py_GIL_DISABLED')))")


def cpythons() -> dict[int, str]:
    """The newest release build of each CPython 3.11 or later found: {minor: executable}."""
    candidates = [shutil.which(f"python3.{minor}") for minor in range(11, 40)]
    pyenv = Path(os.environ.get("PYENV_ROOT") or Path.home() / ".pyenv")
    candidates += sorted(glob.glob(str(pyenv / "versions" / "*" / "bin" / "python3")))
    newest: dict[int, tuple[tuple[int, ...], str]] = {}
    for executable in dict.fromkeys(filter(None, candidates)):
        try:
            probe = subprocess.run([executable, "-c", _PROBE], capture_output=True, text=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired):
            continue
        words = probe.stdout.split()
        if probe.returncode or len(words) != 5 or words[0] != "CPython" or words[4] != "False":
            continue
        version = tuple(int(word) for word in words[1:4])
        if version >= (3, 11) and version > newest.get(version[1], ((), ""))[0]:
            newest[version[1]] = (version, executable)
    return {minor: newest[minor][1] for minor in sorted(newest)}


if __name__ == "__main__":
    what = sys.argv[1:] or ["?"]
    if what == ["shared"]:
        print(SHARED_DIR)
    elif what == ["cache"]:
        print(CACHE_DIR)
    elif what == ["cpythons"]:
        for minor, executable in cpythons().items():
            print(f"3.{minor} {executable}")
    else:
        sys.exit("usage: python tools/machine.py shared|cache|cpythons")
