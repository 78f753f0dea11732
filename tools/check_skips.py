"""The skips that pytest's summary lists, against the install page's account of them (docs/install.md,
"Skipped tests").

    python tools/check_skips.py LOG

LOG is what a run of the whole suite printed (the project's settings give it `-ra`, so its summary
lists each skip as `SKIPPED [n] tests/test_x.py:12: reason`). Each skip must be a row of the page's
first table, with that test module, reason and number, or a reason of its second table; on CPython
3.11 the number of skips must be the one the page states for a run with the shared folder, or
without it, as this machine has it. `make readme` runs it on README.md's test command.

Standard library only: it runs on any interpreter.
"""

from __future__ import annotations

import collections
import re
import sys
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402

PAGE = machine.CHECKOUT / "docs" / "install.md"
# The Debian interpreter that the page's numbers are for, and the one CI runs README.md with.
STATED_FOR = (3, 11)

SKIPPED = re.compile(r"^SKIPPED \[(\d+)\] (?:.*/)?([^/:\s]+\.py)(?::\d+)?: (.*)$", re.MULTILINE)
OUTCOMES = re.compile(r"^=*\s*(?:\d+ \w+(?:, )?)+ in [\d.]+s", re.MULTILINE)
STATED = re.compile(r"`(\d+) skipped` without the shared folder and `(\d+) skipped` with it")


@dataclass(frozen=True)
class Row:
    count: int
    module: str
    reason: re.Pattern


def reason_pattern(text: str) -> re.Pattern:
    """A reason as the page writes it, "…" standing for any text."""
    return re.compile(".*".join(re.escape(part) for part in text.split("…")), re.DOTALL)


def tables(page: str) -> tuple[list[Row], list[re.Pattern]]:
    """The page's two tables of skips: its rows with a number (`| 4 in `test_x.py` | … | `reason` |
    … |`), and the reasons of the second (`| `reason`, `reason` | where |`)."""
    section = page.partition("\n## Skipped tests\n")[2].partition("\n## ")[0]
    first, _, second = section.partition("Elsewhere pytest may skip")
    rows = []
    for line in first.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split(" | ")]
        counted = re.fullmatch(r"(\d+) in `(test_\w+\.py)`", cells[0])
        if counted and len(cells) == 4:
            rows.append(Row(int(counted[1]), counted[2], reason_pattern(cells[2].strip("`"))))
    reasons = []
    for line in second.splitlines():
        if line.startswith("| `"):
            cell = line.strip("|").split(" | ")[0]
            reasons += [reason_pattern(reason) for reason in re.findall(r"`([^`]+)`", cell)]
    return rows, reasons


def summary(log: str) -> tuple[int, collections.Counter]:
    """The number of skips in a run's last line of outcomes, and the skips by (module, reason)."""
    outcomes = OUTCOMES.findall(log)
    if not outcomes:
        raise ValueError("no line of outcomes (such as '2 passed, 1 skipped in 0.10s') in the run")
    total = re.search(r"(\d+) skipped", outcomes[-1])
    skips = collections.Counter()
    for count, module, reason in SKIPPED.findall(log):
        skips[module, reason.strip()] += int(count)
    return (int(total[1]) if total else 0), skips


def problems(log: str, page: str, shared: bool, interpreter: tuple[int, int]) -> list[str]:
    """What the page says wrongly of the run, given whether the shared folder was there and the
    interpreter's version; nothing when it is right."""
    total, skips = summary(log)
    rows, reasons = tables(page)
    found = []
    if not rows:
        found.append("the page has no table of skips")
    if sum(skips.values()) != total:
        found.append(f"the run lists {sum(skips.values())} skips but counts {total}: run it with -ra")
    for (module, reason), count in sorted(skips.items()):
        row = next((row for row in rows if row.module == module and row.reason.fullmatch(reason)), None)
        if row is not None:
            if row.count != count:
                found.append(f"{count} skipped in {module} ({reason}), the page says {row.count}")
        elif not any(pattern.fullmatch(reason) for pattern in reasons):
            found.append(f"{count} skipped in {module} for a reason that the page does not give: {reason}")
    stated = STATED.search(page)
    if stated is None:
        found.append("the page does not state how many tests are skipped with and without the shared folder")
    elif interpreter == STATED_FOR and int(stated[2 if shared else 1]) != total:
        found.append(f"{total} skipped {'with' if shared else 'without'} the shared folder, "
                     f"the page says {stated[2 if shared else 1]}")
    return found


def shared_folder_present() -> bool:
    return (machine.SHARED_DIR / "corpus").is_dir() and (machine.SHARED_DIR / "ucd" / "17.0.0").is_dir()


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    log = Path(sys.argv[1]).read_text(encoding="utf-8", errors="replace")
    found = problems(log, PAGE.read_text(encoding="utf-8"), shared_folder_present(), sys.version_info[:2])
    if found:
        sys.exit("docs/install.md's skipped tests are not what pytest reports:\n" + "\n".join(found))
    total, _ = summary(log)
    print(f"docs/install.md's skipped tests are what pytest reports ({total} skipped)")


if __name__ == "__main__":
    main()
