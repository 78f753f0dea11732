"""Draws docs/report.svg: coloured reports of refused texts, exactly as the module writes them.

    python tools/report_picture.py            # rewrite docs/report.svg
    python tools/report_picture.py --check    # exit 1 if docs/report.svg is not current

The reports come from the `vedra` that this interpreter imports, run in a child process with
CLICOLOR_FORCE=1 so that they carry their colour codes; rich turns the codes into the SVG.
Only what a terminal shows counts: runs of characters in the same colour are drawn as one run,
however the codes were split.
"""

import argparse
import importlib.metadata
import io
import os
import subprocess
import sys
from pathlib import Path

from rich.console import Console
from rich.text import Text

PICTURE = Path(__file__).resolve().parent.parent / "docs" / "report.svg"

# The calls shown, each as the interactive prompt would show it.
CALLS = ['SemVer("1.x.3")', 'Version("1.2.3-rc..1")']

CHILD = """
import sys
import vedra

for call in sys.argv[1:]:
    try:
        eval(call, dict(vars(vedra.package.version)))
    except RuntimeError as error:
        sys.stdout.write(">>> %s\\nRuntimeError: %s\\x00" % (call, error))
"""


def coloured_reports():
    """The prompt lines and reports, with colour codes, from a child process."""
    import vedra

    env = {"CLICOLOR_FORCE": "1", "PYTHONPATH": os.path.dirname(os.path.abspath(vedra.__file__))}
    for name in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS"):  # a sanitizer build needs them
        if name in os.environ:
            env[name] = os.environ[name]
    result = subprocess.run(
        [sys.executable, "-c", CHILD, *CALLS],
        env=env, capture_output=True, text=True, check=True, timeout=60,
    )
    return [chunk for chunk in result.stdout.split("\x00") if chunk]


def same_colour_runs(text, console):
    """`text` rebuilt from runs of characters that share one style."""
    runs, current, style = [], "", None
    for offset, character in enumerate(text.plain):
        here = text.get_style_at_offset(console, offset)
        if current and here != style:
            runs.append((current, style))
            current = ""
        current, style = current + character, here
    if current:
        runs.append((current, style))
    return Text.assemble(*runs)


def render():
    """The SVG text of the picture."""
    console = Console(record=True, width=64, file=io.StringIO(), force_terminal=True,
                      color_system="256", legacy_windows=False)
    for report in coloured_reports():
        console.print(same_colour_runs(Text.from_ansi(report), console))
    svg = console.export_svg(title="vedra: reports of refused version texts")
    stamp = (f"<!-- Drawn by tools/report_picture.py with rich "
             f"{importlib.metadata.version('rich')}; regenerate with "
             f"`python tools/report_picture.py`. -->\n")
    return stamp + svg


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only check that the file is current")
    args = parser.parse_args()
    svg = render()
    if args.check:
        current = PICTURE.is_file() and PICTURE.read_text(encoding="utf-8") == svg
        print(f"{PICTURE} is {'current' if current else 'out of date'}")
        return 0 if current else 1
    PICTURE.parent.mkdir(exist_ok=True)
    PICTURE.write_text(svg, encoding="utf-8")
    print(f"wrote {PICTURE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
