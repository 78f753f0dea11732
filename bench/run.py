"""Benchmark vedra on every CPython 3.11 or later on the machine and print the figures as tables.

For each interpreter the driver makes (or reuses) an environment under build/bench/, installs the peers of
bench/requirements.txt and vedra from this checkout into it, runs bench/measure.py there and collects what
it measured. Every figure is a ratio to a baseline timed in the same process, in turn with it, plus the
absolute figure where the goal is absolute.

    python bench/run.py             # every interpreter found; one to two minutes each
    python bench/run.py --quick     # checks that everything runs; reports no time worth reading
    python bench/run.py --markdown  # the tables in Markdown, with the date and the interpreters
    python bench/run.py --python /usr/bin/python3.12 --python ...   # these interpreters only
    python bench/run.py --here      # the running interpreter as it is, vedra already importable

The registry lists are read from $VEDRA_SHARED_DIR/corpus (default: the `shared` folder beside the
checkout). Reports are measured without colour, whatever the terminal.
"""

import argparse
import datetime
import json
import os
import pathlib
import runpy
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "bench"
ENVIRONMENTS = ROOT / "build" / "bench"

QUERY = ("import json, platform, sys, sysconfig; print(json.dumps({'version': platform.python_version(), "
         "'implementation': platform.python_implementation(), 'executable': sys.executable, "
         "'free_threaded': bool(sysconfig.get_config_var('Py_GIL_DISABLED'))}))")


# --- interpreters and their environments --------------------------------------------------------------

def describe(executable):
    """What `executable` is, or None when it does not run or is not a CPython 3.11 or later."""
    try:
        done = subprocess.run([executable, "-c", QUERY], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if done.returncode != 0:
        return None
    facts = json.loads(done.stdout)
    version = tuple(int(part) for part in facts["version"].split(".")[:2])
    if facts["implementation"] != "CPython" or version < (3, 11) or facts["free_threaded"]:
        return None
    return {**facts, "minor": f"{version[0]}.{version[1]}", "requested": executable}


def discover():
    """The newest CPython of each minor version >= 3.11 on the machine (tools/machine.py), in version order."""
    found = runpy.run_path(str(ROOT / "tools" / "machine.py"))["cpythons"]()
    return [facts for facts in map(describe, found.values()) if facts is not None]


def run_quietly(command, what):
    done = subprocess.run(command, cwd=ROOT, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise SystemExit(f"bench: {what} failed: {' '.join(map(str, command))}")


def prepare(facts):
    """An environment for this interpreter with the peers and the checkout's vedra; its python."""
    folder = ENVIRONMENTS / f"cp{facts['minor'].replace('.', '')}"
    python = folder / "bin" / "python"
    made = describe(str(python)) if python.exists() else None
    if made is None or made["version"] != facts["version"]:
        log(f"making {folder.relative_to(ROOT)} for Python {facts['version']}")
        run_quietly([facts["requested"], "-m", "venv", "--clear", str(folder)], "making the environment")
    pip = [str(python), "-m", "pip", "install", "--quiet", "--disable-pip-version-check"]
    log(f"installing the peers and vedra into {folder.relative_to(ROOT)}")
    run_quietly(pip + ["-r", str(BENCH / "requirements.txt")], "installing bench/requirements.txt")
    # The backend comes from the requirements, so the build reuses its folder and stays incremental.
    run_quietly(pip + ["--no-build-isolation", "--force-reinstall", "--no-deps", "."], "installing vedra")
    return str(python)


def measure(python, quick, skip_corpus):
    environment = dict(os.environ)
    # The colour decision and call-stack capture change what a refusal costs; measure the plain report.
    for name in ("CLICOLOR_FORCE", "VEDRA_BACKTRACE", "VEDRA_LIB_BACKTRACE"):
        environment.pop(name, None)
    environment["NO_COLOR"] = "1"
    command = [python, str(BENCH / "measure.py")]
    command += ["--quick"] * quick + ["--skip-corpus"] * skip_corpus
    done = subprocess.run(command, cwd=ROOT, env=environment, stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit(f"bench: measuring with {python} failed")
    return json.loads(done.stdout)


def log(message):
    print(f"bench: {message}", file=sys.stderr, flush=True)


# --- figures and goals --------------------------------------------------------------------------------

# Work that grows faster than the text would show at least twice the time per byte on four times the text;
# caches alone add a fifth or so.
LINEAR = 1.5

# The keyword form's ratio to dict() with the same keywords at commit eaff769, by interpreter: its goal
# is a fraction of that.
KEYWORD_BEFORE = {"3.11": 3.50, "3.12": 2.93, "3.13": 3.04}


def times(value):
    return f"{value:.2f}x"


def short(key):
    return lambda result: result["short"].get(key)


def corpus_row(name):
    return lambda result: result["corpus"] and result["corpus"]["rows"].get(name)


def memory_row(name):
    def pick(result):
        row = corpus_row(name)(result)
        return row and {"bytes_ratio": row["bytes_ratio"], "bytes_per_text": row["bytes_per_text"]}
    return pick


def semver_int_goal(figure, minor):
    return figure["ratio"] <= (1.0 if minor == "3.13" else 0.5)


def keyword_goal(figure, minor):
    before = KEYWORD_BEFORE.get(minor)
    return before is not None and figure["ratio"] <= 0.6 * before


class Row:
    """One line of a table: where its figure is in the results, how it prints, when it meets its goal."""

    def __init__(self, label, goal, pick, show=lambda figure: times(figure["ratio"]), met=None):
        self.label, self.goal, self.pick, self.show, self.met = label, goal, pick, show, met

    def cell(self, result, noise):
        figure = self.pick(result)
        if not figure:
            return "n/a"
        text = self.show(figure)
        if noise and figure.get("spread") is not None:
            text += f" ±{figure['spread'] * 50:.0f}%"
        if self.met is not None and self.met(figure, result["minor"]):
            text += " ✓"
        return text


GOALS = [
    Row("SemVer('1.2.3') / int('123')", "<= 0.5x (3.13: <= 1.0x)", short("semver_int"),
        met=semver_int_goal),
    Row("Version('1.2.3') / int('123')", "<= 0.6x", short("version_int"),
        met=lambda figure, _: figure["ratio"] <= 0.6),
    Row("packaging Version('1.2.3') / SemVer('1.2.3')", ">= 20x", short("packaging_semver"),
        met=lambda figure, _: figure["ratio"] >= 20),
    Row("SemVer('1.x.3') refusal / int('1.x') refusal", "<= 1.3x", short("refusal"),
        met=lambda figure, _: figure["ratio"] <= 1.3),
    Row("both registry lists through Version / split at dots", "<= 0.6x", corpus_row("Version"),
        met=lambda figure, _: figure["ratio"] <= 0.6),
    Row("memory per registry text: Version / split at dots", "", memory_row("Version"),
        show=lambda figure: f"{figure['bytes_ratio']:.2f}x, {figure['bytes_per_text']:.0f} B"),
    Row("sorted() of 100k real SemVer / equivalent tuples", "<= 0.4x",
        lambda result: result["corpus"] and result["corpus"]["semver_sort"],
        show=lambda figure: times(figure["ratio"]) + ("" if figure["same_order"] else " (ORDER DIFFERS)"),
        met=lambda figure, _: figure["ratio"] <= 0.4),
    Row("bytes per SemVer('1.2.3') (+ native heap)", "48", lambda result: result["bytes"]["semver"],
        show=lambda figure: f"{figure['getsizeof']} B (+{figure['native'] or 0:.0f})",
        met=lambda figure, _: figure["getsizeof"] + (figure["native"] or 0) <= 48.5),
    Row("keyword form with rc and meta / dict() of the same", "<= 0.6x of eaff769", short("keyword"),
        show=lambda figure: f"{times(figure['ratio'])}, {figure['measured_ns']:.0f} ns", met=keyword_goal),
    Row("refused 1 MB text, per byte (4 MB / 1 MB)", "<= 10 ns, linear",
        lambda result: result["refused_long"],
        show=lambda figure: f"{figure['ns_per_byte']:.1f} ns ({figure['growth']:.2f})",
        met=lambda figure, _: figure["ns_per_byte"] <= 10 and figure["growth"] <= LINEAR),
]

CONTEXT = [
    Row("semver.Version.parse('1.2.3') / SemVer('1.2.3')", "", short("semver_semver")),
    Row("semantic_version.Version('1.2.3') / SemVer('1.2.3')", "", short("semantic_version_semver")),
    Row("SemVer('1.2.3-rc.1+build') / int('123')", "", short("semver_rc_meta_int")),
    Row("Version('1.2.3.4') / int('123')", "", short("version_four_int")),
    Row("DotSeparated('2024.05.1') / int('123')", "", short("dot_separated_int")),
    Row("SemVer('1.2.3') / int('123'), ns per call", "", short("semver_int"),
        show=lambda figure: f"{figure['measured_ns']:.0f} / {figure['baseline_ns']:.0f} ns"),
    Row("bytes per SemVer('1.2.3-rc.1+build') (+ native heap)", "",
        lambda result: result["bytes"]["semver_rc_meta"],
        show=lambda figure: f"{figure['getsizeof']} B (+{figure['native'] or 0:.0f})"),
    Row("refused 1 MB text through Version, per byte", "", lambda result: result["refused_long"],
        show=lambda figure: f"{figure['version_ns_per_byte']:.1f} ns"),
    Row("registry lists, each result dropped: Version / split at dots", "",
        lambda result: result["corpus"] and result["corpus"]["dropped"]),
    Row("sorted() of every parsed Version / tuple(text.split('.'))", "",
        lambda result: result["corpus"] and result["corpus"]["sort_all"]),
]

CORPUS_NAMES = {"split": "text.split('.') (baseline)", "Version": "vedra Version", "SemVer": "vedra SemVer",
                "packaging": "packaging Version", "semver": "semver.Version.parse",
                "semantic_version": "semantic_version.Version"}


def corpus_cell(name):
    def pick(result):
        return result["corpus"] and result["corpus"]["rows"].get(name)

    def show(figure):
        return (f"{figure['ns_per_text']:.0f} ns {figure['ratio']:.2f}x, "
                f"{figure['bytes_per_text']:.0f} B {figure['bytes_ratio']:.2f}x, "
                f"{figure['refused'] / figure['texts']:.1%} refused")
    return Row(CORPUS_NAMES[name], "", pick, show=show)


def peer_note(results):
    """Which rows of the registry table were measured on a slice of the texts."""
    for result in results:
        corpus = result["corpus"]
        for name, row in (corpus["rows"].items() if corpus else ()):
            if row["texts"] < corpus["texts"]:
                step = round(corpus["texts"] / row["texts"])
                return f"The peers parse every {step}th text; their ratios are to split over the same texts."
    return ""


# --- tables -------------------------------------------------------------------------------------------

def table(title, rows, results, markdown, noise, with_goal=True):
    header = [title] + (["goal"] if with_goal else []) + [f"Python {r['python']}" for r in results]
    lines = [[row.label] + ([row.goal] if with_goal else []) + [row.cell(r, noise) for r in results]
             for row in rows]
    if markdown:
        out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        out += ["| " + " | ".join(cell.replace("|", "\\|") for cell in line) + " |" for line in lines]
        return "\n".join(out)
    widths = [max(len(line[column]) for line in [header] + lines) for column in range(len(header))]
    render = lambda line: "  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip()
    return "\n".join([render(header), render(["-" * width for width in widths])] + [render(l) for l in lines])


def spreads(result):
    """Every relative spread between rounds in one result, by figure."""
    found = {f"short {key}": figure["spread"] for key, figure in result["short"].items()}
    found["refused long"] = result["refused_long"]["spread"]
    if result["corpus"]:
        for key, figure in result["corpus"]["rows"].items():
            found[f"corpus {key}"] = figure.get("spread")
        found["corpus dropped"] = result["corpus"]["dropped"]["spread"]
        found["semver sort"] = result["corpus"]["semver_sort"]["spread"]
        found["sort all"] = result["corpus"]["sort_all"]["spread"]
    return {key: value for key, value in found.items() if value is not None}


def noise_note(results):
    parts = []
    for result in results:
        found = spreads(result)
        if not found:
            continue
        worst = max(found, key=found.get)
        parts.append(f"Python {result['python']}: median {statistics.median(found.values()) * 100:.1f}%, "
                     f"widest {found[worst] * 100:.1f}% ({worst})")
    return ("Spread between rounds (interquartile range of the per-round ratios, relative): "
            + "; ".join(parts)) if parts else ""


def report(results, markdown, commit, date):
    rows = [corpus_cell(name) for name in CORPUS_NAMES
            if any(r["corpus"] and name in r["corpus"]["rows"] for r in results)]
    first = results[0]
    peers = ", ".join(f"{name} {version}" for name, version in first["peers"].items()) or "none"
    lines = []
    if markdown:
        lines.append(f"Measured {date} at {commit} with "
                     + ", ".join(f"CPython {r['python']}" for r in results)
                     + f"; peers: {peers}." + (" Quick mode: not figures to read." if first["quick"] else ""))
        lines.append("")
    lines.append(table("figure", GOALS, results, markdown, not markdown))
    lines.append("")
    lines.append(table("context", CONTEXT, results, markdown, not markdown, with_goal=False))
    if rows:
        texts = next(result["corpus"]["texts"] for result in results if result["corpus"])
        lines.append("")
        lines.append(table(f"{texts:,} registry texts: per text, x split", rows, results, markdown, False,
                           with_goal=False))
        lines += ["", peer_note(results)]
    lines.append("")
    lines.append("A ratio is the measured call's best round over its baseline's best round, timed in turn in "
                 "the same process; ✓ marks a goal met.")
    note = noise_note(results)
    if note:
        lines.append(note + ".")
    if not markdown:
        lines.append(f"Commit {commit}; peers: {peers}" + ("; quick mode" if first["quick"] else "") + ".")
    return "\n".join(lines)


def commit():
    try:
        head = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                              text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=ROOT,
                               capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "an unknown commit"
    return head + (" (modified)" if dirty else "")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true",
                        help="tiny repeat counts and a slice of the registry lists: checks that it all runs")
    parser.add_argument("--markdown", action="store_true", help="print Markdown tables")
    parser.add_argument("--python", action="append", metavar="EXECUTABLE",
                        help="measure with this interpreter (repeatable; default: every one found)")
    parser.add_argument("--here", action="store_true",
                        help="measure with the running interpreter as it is, installing nothing")
    parser.add_argument("--skip-corpus", action="store_true", help="leave out the registry lists")
    parser.add_argument("--json", type=pathlib.Path, metavar="FILE", help="also save the raw figures")
    parser.add_argument("--load", type=pathlib.Path, metavar="FILE",
                        help="print the tables of figures saved by --json, measuring nothing")
    args = parser.parse_args(argv)

    if args.load:
        saved = json.loads(args.load.read_text(encoding="utf-8"))
        print(report(saved["results"], args.markdown, saved["commit"], saved["date"]))
        return
    started = time.monotonic()
    if args.here:
        interpreters = [describe(sys.executable)]
    else:
        interpreters = [describe(executable) for executable in args.python] if args.python else discover()
    if not interpreters or None in interpreters:
        raise SystemExit("bench: no CPython 3.11 or later to measure with")
    results = []
    for facts in interpreters:
        began = time.monotonic()
        python = facts["executable"] if args.here else prepare(facts)
        log(f"measuring with Python {facts['version']}")
        measuring = time.monotonic()
        result = measure(python, args.quick, args.skip_corpus)
        log(f"Python {facts['version']}: {measuring - began:.0f} s to install, "
            f"{time.monotonic() - measuring:.0f} s to measure")
        results.append({**result, "minor": facts["minor"]})
    saved = {"commit": commit(), "date": datetime.date.today().isoformat(), "results": results}
    if args.json:
        args.json.write_text(json.dumps(saved, indent=1) + "\n", encoding="utf-8")
    print(report(results, args.markdown, saved["commit"], saved["date"]))
    log(f"done in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
