"""Benchmark vedra on the interpreters users run, from the release wheel and from source, and print tables.

The main table is measured on the CPythons that distributions ship, built with profile-guided and
link-time optimisation: Debian's own 3.11 (/usr/bin/python3.11) and Debian unstable's 3.14 and 3.15 (in
the root that tools/debian_root.py makes). Each is measured twice, side by side in one run: with the
release wheel (built by tools/release.py from this checkout) and with a build from source. A secondary
table measures Debian unstable's PyPy 3.11 with its release wheel (the core called through cffi), after
warm-up, against the pure-Python peers and tuples there. A third table measures a source build on the
other CPythons found on the machine (pyenv's, built without PGO/LTO). For each, the driver makes (or reuses) an environment under build/bench/, installs the peers
of bench/requirements.txt and vedra into it, runs bench/measure.py there and collects what it measured.
Every figure is a ratio to a baseline timed in the same process, in turn with it: mostly the floor
(bench/floor.c), the least work any version constructor must do.

    python bench/run.py             # every table; about 25 minutes
    python bench/run.py --quick     # checks that everything runs; reports no time worth reading
    python bench/run.py --markdown  # the tables in Markdown, with the date and the interpreters
    python bench/run.py --wheels dist       # release wheels already built, instead of building them
    python bench/run.py --no-distributions  # the other CPythons only (no root, no wheels, no PyPy)
    python bench/run.py --distributions-only  # the distributions' CPythons and PyPy only
    python bench/run.py --no-pypy   # leave PyPy out
    python bench/run.py --pypy-only # PyPy's table only
    python bench/run.py --python /usr/bin/python3.12 --python ...   # these interpreters, source builds
    python bench/run.py --here      # the running interpreter (CPython or PyPy) as it is, vedra importable

The registry lists are read from $VEDRA_SHARED_DIR/corpus (default: the `shared` folder beside the
checkout). Reports are measured without colour, whatever the terminal.
"""

import argparse
import contextlib
import dataclasses
import datetime
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "bench"
ENVIRONMENTS = ROOT / "build" / "bench"
BUILT_WHEELS = ENVIRONMENTS / "wheels"
TOOLS = ROOT / "tools"

QUERY = ("import json, platform, sys, sysconfig; print(json.dumps({'version': platform.python_version(), "
         "'implementation': platform.python_implementation(), 'executable': sys.executable, "
         "'pypy': '.'.join(map(str, sys.pypy_version_info[:3])) if hasattr(sys, 'pypy_version_info') else None, "
         "'free_threaded': bool(sysconfig.get_config_var('Py_GIL_DISABLED'))}))")

# The distributions' interpreters: where each runs (None: the host; else a root of tools/debian_root.py).
DISTRIBUTION = [("Debian 12", None, "/usr/bin/python3.11"),
                ("Debian unstable", "unstable-amd64", "/usr/bin/python3.14"),
                ("Debian unstable", "unstable-amd64", "/usr/bin/python3.15")]
PYPY = ("Debian unstable", "unstable-amd64", "/usr/bin/pypy3")


@dataclasses.dataclass
class Target:
    """One interpreter with one build of vedra: what the driver prepares and measures."""
    group: str  # "distribution", "pypy" or "other"
    distribution: str  # who built the interpreter
    root: str | None  # the Debian root it runs in; None for the host
    requested: str  # the interpreter, as seen from where it runs
    build: str  # "wheel" or "source"
    facts: dict | None = None
    folders: tuple = ()  # bound inside the root besides the checkout and the shared data

    @property
    def label(self):
        pypy = self.facts["pypy"]
        name = f"PyPy {pypy} ({self.facts['version']})" if pypy else self.facts["version"]
        return f"{name} {self.distribution}, {self.build}"

    @property
    def tag(self):
        """The interpreter's wheel tag: cp311, ..., pp311."""
        return ("pp" if self.facts["pypy"] else "cp") + self.facts["minor"].replace(".", "")

    @property
    def folder(self):
        where = "host" if self.root is None else self.root
        return ENVIRONMENTS / f"{where}-{self.tag}-{self.build}"

    def run(self, command, **kwargs):
        """Runs a command where the interpreter is, in the checkout."""
        if self.root is None:
            return subprocess.run(command, cwd=ROOT, **kwargs)
        debian_root = tool("debian_root")
        root = debian_root.ROOTS[self.root]
        debian_root.ensure(root)
        env = kwargs.pop("env", None) or {}
        folders = [debian_root.machine.CHECKOUT, debian_root.machine.SHARED_DIR, *self.folders]
        try:
            with contextlib.redirect_stdout(sys.stderr):  # the root's echo of each command
                return debian_root.inside(root, command, cwd=ROOT, env=env, folders=folders, **kwargs)
        except subprocess.CalledProcessError as error:
            return error


def tool(name):
    """A module of tools/ (debian_root, release, machine)."""
    sys.path.insert(0, str(TOOLS))
    try:
        return __import__(name)
    finally:
        sys.path.remove(str(TOOLS))


# --- interpreters and their environments --------------------------------------------------------------

def describe(target, pypy=False):
    """Fills in what the target's interpreter is; false when it does not run or is not a CPython 3.11 or
    later (or, with `pypy`, a PyPy 3.11 or later)."""
    try:
        done = target.run([target.requested, "-c", QUERY], capture_output=True, text=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired):
        return False
    if done.returncode != 0:
        return False
    facts = json.loads(done.stdout)
    version = tuple(int(part) for part in facts["version"].split(".")[:2])
    if facts["implementation"] != ("PyPy" if pypy else "CPython") or version < (3, 11) or facts["free_threaded"]:
        return False
    target.facts = {**facts, "minor": f"{version[0]}.{version[1]}"}
    return True


def distribution_targets():
    """Debian's interpreters, each with the release wheel and with a source build."""
    targets = []
    for distribution, root, python in DISTRIBUTION:
        if root is None and not os.path.exists(python):
            log(f"{python} is not on this machine: left out")
            continue
        wheel = Target("distribution", distribution, root, python, "wheel")
        if not describe(wheel):
            raise SystemExit(f"bench: {python} ({root or 'host'}) does not run")
        targets += [wheel, dataclasses.replace(wheel, build="source")]
    return targets


def pypy_target():
    """Debian's PyPy with the release wheel: on PyPy the module is the core called through cffi, so only
    the wheel that users install is measured."""
    distribution, root, python = PYPY
    target = Target("pypy", distribution, root, python, "wheel")
    if not describe(target, pypy=True):
        raise SystemExit(f"bench: {python} ({root}) does not run")
    return target


def other_targets(executables=None):
    """Source builds on the given interpreters, or on the newest CPython of each minor version >= 3.11
    found on the machine (tools/machine.py) that is not a distribution's."""
    if executables is None:
        executables = [path for path in tool("machine").cpythons().values()
                       if not path.startswith("/usr/bin/")]
    targets = []
    for executable in executables:
        target = Target("other", "pyenv" if "/.pyenv/" in executable else "local", None, executable, "source")
        if not describe(target):
            raise SystemExit(f"bench: {executable} is not a CPython 3.11 or later")
        targets.append(target)
    return targets


def run_quietly(target, command, what):
    done = target.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write((done.stdout or "") + (done.stderr or ""))
        raise SystemExit(f"bench: {what} failed: {' '.join(map(str, command))}")


def release_wheels(targets, given):
    """The release wheel of each wheel target's interpreter, from `given` or built from the checkout."""
    tags = sorted({target.tag for target in targets if target.build == "wheel"})
    folder = given or BUILT_WHEELS
    if given is None and tags:
        release = [sys.executable, str(TOOLS / "release.py")]
        log(f"building the release wheels for {', '.join(tags)} into {folder.relative_to(ROOT)}")
        subprocess.run([*release, "sdist", "--out", str(folder)], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        for tag in tags:
            subprocess.run([*release, "wheel", f"{tag}-x86_64", "--out", str(folder)], cwd=ROOT, check=True,
                           stdout=subprocess.DEVNULL)
    wheels = {}
    for tag in tags:
        abi = "none" if tag.startswith("pp") else tag
        found = sorted(folder.glob(f"vedra-*-{tag}-{abi}-*x86_64.whl"))
        if not found:
            raise SystemExit(f"bench: no {tag} x86_64 wheel in {folder}")
        wheels[tag] = found[-1].resolve()
    return wheels


def prepare(target, wheels):
    """An environment for the target with the peers and vedra (the wheel, or built from the checkout)."""
    folder = target.folder
    python = folder / "bin" / "python"
    probe = Target(target.group, target.distribution, target.root, str(python), target.build)
    if (not os.path.lexists(python) or not describe(probe, pypy=bool(target.facts["pypy"]))
            or probe.facts["version"] != target.facts["version"]):
        log(f"making {folder.relative_to(ROOT)} for {target.label}")
        run_quietly(target, [target.requested, "-m", "venv", "--clear", str(folder)], "making the environment")
    pip = [str(python), "-m", "pip", "install", "--quiet", "--disable-pip-version-check"]
    log(f"installing the peers and vedra into {folder.relative_to(ROOT)}")
    run_quietly(target, pip + ["-r", str(BENCH / "requirements.txt")], "installing bench/requirements.txt")
    if target.build == "wheel":
        wheel = wheels[target.tag]
        target.folders = (wheel.parent,)
        run_quietly(target, pip + ["--force-reinstall", "--no-deps", str(wheel)], "installing the wheel")
    else:
        # The backend comes from the requirements, so the build reuses its folder and stays incremental.
        run_quietly(target, pip + ["--no-build-isolation", "--force-reinstall", "--no-deps", "."],
                    "installing vedra")
    return str(python)


def measure(target, python, quick, skip_corpus):
    environment = {} if target.root is not None else dict(os.environ)
    # The colour decision and call-stack capture change what a refusal costs; measure the plain report.
    for name in ("CLICOLOR_FORCE", "VEDRA_BACKTRACE", "VEDRA_LIB_BACKTRACE"):
        environment.pop(name, None)
    environment["NO_COLOR"] = "1"
    if target.root is not None:
        environment["VEDRA_SHARED_DIR"] = str(tool("machine").SHARED_DIR)
    command = [python, str(BENCH / "measure.py")]
    command += ["--quick"] * quick + ["--skip-corpus"] * skip_corpus
    done = target.run(command, env=environment, stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit(f"bench: measuring {target.label} failed")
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


def semver_sort(key):
    return lambda result: result["corpus"] and result["corpus"].get(key)


def sort_show(figure):
    return times(figure["ratio"]) + ("" if figure["same_order"] else " (ORDER DIFFERS)")


GOALS = [
    Row("SemVer('1.2.3') / floor", "<= 1.25x", short("semver_over_floor"),
        met=lambda figure, _: figure["ratio"] <= 1.25),
    Row("Version('1.2.3') / floor", "<= 1.30x", short("version_over_floor"),
        met=lambda figure, _: figure["ratio"] <= 1.30),
    Row("sorted() of 100k real SemVer / floor objects", "<= 1.05x", semver_sort("semver_sort"),
        show=sort_show, met=lambda figure, _: figure["ratio"] <= 1.05),
    Row("packaging Version('1.2.3') / SemVer('1.2.3')", ">= 10x", short("packaging_semver"),
        met=lambda figure, _: figure["ratio"] >= 10),
    Row("SemVer('1.x.3') refusal / int('1.x') refusal", "<= 1.3x", short("refusal"),
        met=lambda figure, _: figure["ratio"] <= 1.3),
    Row("both registry lists through Version / split at dots", "<= 0.6x", corpus_row("Version"),
        met=lambda figure, _: figure["ratio"] <= 0.6),
    Row("memory per registry text: Version / split at dots", "", memory_row("Version"),
        show=lambda figure: f"{figure['bytes_ratio']:.2f}x, {figure['bytes_per_text']:.0f} B"),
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
    Row("floor, ns per call", "", short("semver_over_floor"), show=lambda figure: f"{figure['baseline_ns']:.0f} ns"),
    Row("SemVer('1.2.3'), ns per call", "", short("semver_over_floor"),
        show=lambda figure: f"{figure['measured_ns']:.0f} ns"),
    Row("int('123') / floor", "", short("int_over_floor")),
    Row("packaging Version('1.2.3') / floor (bounds packaging / SemVer)", "", short("peer_packaging_over_floor")),
    Row("SemVer('1.2.3') / int('123')", "", short("semver_int")),
    Row("Version('1.2.3') / int('123')", "", short("version_int")),
    Row("sorted() of 100k real SemVer / equivalent tuples", "", semver_sort("semver_sort_tuples"),
        show=sort_show),
    Row("semver.Version.parse('1.2.3') / SemVer('1.2.3')", "", short("semver_semver")),
    Row("semantic_version.Version('1.2.3') / SemVer('1.2.3')", "", short("semantic_version_semver")),
    Row("SemVer('1.2.3-rc.1+build') / int('123')", "", short("semver_rc_meta_int")),
    Row("Version('1.2.3.4') / int('123')", "", short("version_four_int")),
    Row("DotSeparated('2024.05.1') / int('123')", "", short("dot_separated_int")),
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

def floor_over_tuples(result):
    """The floor's objects sorted against the equivalent tuples: the quotient of two figures of one run."""
    corpus = result["corpus"]
    if not corpus:
        return None
    return {"ratio": corpus["semver_sort_tuples"]["ratio"] / corpus["semver_sort"]["ratio"]}


# On PyPy the peers run at the JIT's speed and a C extension type pays for the emulation of CPython's C
# API: the goals there are against the peers and against tuples; the floor (bench/floor.py) is context.
PYPY_GOALS = [
    Row("packaging Version('1.2.3') / SemVer('1.2.3')", ">= 5x", short("packaging_semver"),
        met=lambda figure, _: figure["ratio"] >= 5),
    Row("sorted() of 100k real SemVer / equivalent tuples", "<= 1.00x", semver_sort("semver_sort_tuples"),
        show=sort_show, met=lambda figure, _: figure["ratio"] <= 1.0),
    Row("refused 1 MB text, per byte (4 MB / 1 MB)", "linear", lambda result: result["refused_long"],
        show=lambda figure: f"{figure['ns_per_byte']:.1f} ns ({figure['growth']:.2f})",
        met=lambda figure, _: figure["growth"] <= LINEAR),
]

PYPY_CONTEXT = [
    Row("SemVer('1.2.3'), ns per call", "", short("semver_over_floor"),
        show=lambda figure: f"{figure['measured_ns']:.0f} ns"),
    Row("Version('1.2.3'), ns per call", "", short("version_over_floor"),
        show=lambda figure: f"{figure['measured_ns']:.0f} ns"),
    Row("floor (bench/floor.py), ns per call", "", short("semver_over_floor"),
        show=lambda figure: f"{figure['baseline_ns']:.0f} ns"),
    Row("SemVer('1.2.3') / floor", "", short("semver_over_floor")),
    Row("Version('1.2.3') / floor", "", short("version_over_floor")),
    Row("packaging Version('1.2.3') / floor", "", short("peer_packaging_over_floor")),
    Row("sorted() of 100k real SemVer / floor objects", "", semver_sort("semver_sort"), show=sort_show),
    # What a class whose `__lt__` is Python code costs to sort, beside tuples that PyPy compares itself.
    Row("sorted() of the floor's objects / equivalent tuples", "", floor_over_tuples),
    Row("semver.Version.parse('1.2.3') / SemVer('1.2.3')", "", short("semver_semver")),
    Row("semantic_version.Version('1.2.3') / SemVer('1.2.3')", "", short("semantic_version_semver")),
    Row("SemVer('1.x.3') refusal / int('1.x') refusal", "", short("refusal")),
    Row("SemVer('1.2.3-rc.1+build'), ns per call", "", short("semver_rc_meta_int"),
        show=lambda figure: f"{figure['measured_ns']:.0f} ns"),
    Row("SemVer(major=1, ..., rc=[...], meta=[...]), ns per call", "", short("keyword"),
        show=lambda figure: f"{figure['measured_ns']:.0f} ns"),
    Row("both registry lists through Version / split at dots", "", corpus_row("Version")),
    Row("registry lists, each result dropped: Version / split at dots", "",
        lambda result: result["corpus"] and result["corpus"]["dropped"]),
    Row("sorted() of every parsed Version / tuple(text.split('.'))", "",
        lambda result: result["corpus"] and result["corpus"]["sort_all"]),
    Row("refused 1 MB text through Version, per byte", "", lambda result: result["refused_long"],
        show=lambda figure: f"{figure['version_ns_per_byte']:.1f} ns"),
]

CORPUS_NAMES = {"split": "text.split('.') (baseline)", "Version": "vedra Version", "SemVer": "vedra SemVer",
                "packaging": "packaging Version", "semver": "semver.Version.parse",
                "semantic_version": "semantic_version.Version"}


def corpus_cell(name):
    def pick(result):
        return result["corpus"] and result["corpus"]["rows"].get(name)

    def show(figure):
        memory = ("" if figure["bytes_per_text"] is None  # not weighed on PyPy
                  else f"{figure['bytes_per_text']:.0f} B {figure['bytes_ratio']:.2f}x, ")
        return (f"{figure['ns_per_text']:.0f} ns {figure['ratio']:.2f}x, {memory}"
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
    header = [title] + (["goal"] if with_goal else []) + [r["label"] for r in results]
    lines = [[row.label] + ([row.goal] if with_goal else []) + [row.cell(r, noise) for r in results]
             for row in rows]
    return render(header, lines, markdown)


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
        parts.append(f"{result['label']}: median {statistics.median(found.values()) * 100:.1f}%, "
                     f"widest {found[worst] * 100:.1f}% ({worst})")
    return ("Spread between rounds (interquartile range of the per-round ratios, relative): "
            + "; ".join(parts)) if parts else ""


# The figures whose wheel and source builds are compared: every ratio of the main table that is timed.
COMPARED = [row for row in GOALS if not row.label.startswith(("memory", "bytes", "refused 1 MB"))]


def wheel_against_source(results):
    """Each timed figure's ratio with the release wheel over the same with the source build, per interpreter:
    both are ratios to a baseline of their own process, so their quotient compares the two builds."""
    pairs = {}
    for result in results:
        pairs.setdefault((result["python"], result["distribution"]), {})[result["build"]] = result
    columns = [(key, pair) for key, pair in pairs.items() if {"wheel", "source"} <= set(pair)]
    if not columns:
        return None

    def cell(row, pair):
        wheel, source = row.pick(pair["wheel"]), row.pick(pair["source"])
        if not wheel or not source:
            return "n/a"
        quotient = wheel["ratio"] / source["ratio"]
        return f"{quotient:.2f}x" + (" ✓" if quotient <= 1.05 else "")
    header = ["wheel / source build", "goal"] + [f"{python} {distribution}" for (python, distribution), _ in columns]
    lines = [[row.label, "<= 1.05x"] + [cell(row, pair) for _, pair in columns] for row in COMPARED]
    return header, lines


def render(header, lines, markdown):
    if markdown:
        out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        out += ["| " + " | ".join(cell.replace("|", "\\|") for cell in line) + " |" for line in lines]
        return "\n".join(out)
    widths = [max(len(line[column]) for line in [header] + lines) for column in range(len(header))]
    show = lambda line: "  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip()
    return "\n".join([show(header), show(["-" * width for width in widths])] + [show(line) for line in lines])


def report(results, markdown, commit, date):
    first = results[0]
    peers = ", ".join(f"{name} {version}" for name, version in first["peers"].items()) or "none"
    lines = []
    if markdown:
        lines.append(f"Measured {date} at {commit}; peers: {peers}."
                     + (" Quick mode: not figures to read." if first["quick"] else ""))
        lines.append("")
    groups = [("distribution", "Distributions' CPython (built with PGO and LTO)", GOALS, CONTEXT),
              ("pypy", "PyPy (the release wheel, after warm-up; the floor is bench/floor.py; "
                       "PyPy weighs no objects)", PYPY_GOALS, PYPY_CONTEXT),
              ("other", "Other CPythons on the machine (pyenv's: built without PGO or LTO), source builds",
               GOALS, CONTEXT)]
    for group, title, goals, context in groups:
        members = [result for result in results if result.get("group", "other") == group]
        if not members:
            continue
        lines += [f"{'### ' if markdown else ''}{title}", ""]
        lines.append(table("figure", goals, members, markdown, not markdown))
        lines.append("")
        if group == "distribution":
            compared = wheel_against_source(members)
            if compared:
                lines += [render(*compared, markdown), ""]
        lines.append(table("context", context, members, markdown, not markdown, with_goal=False))
        rows = [corpus_cell(name) for name in CORPUS_NAMES
                if any(r["corpus"] and name in r["corpus"]["rows"] for r in members)]
        if rows:
            texts = next(result["corpus"]["texts"] for result in members if result["corpus"])
            lines.append("")
            lines.append(table(f"{texts:,} registry texts: per text, x split", rows, members, markdown, False,
                               with_goal=False))
            lines += ["", peer_note(members)]
        lines.append("")
    lines.append("A ratio is the measured call's best round over its baseline's best round, timed in turn in "
                 "the same process; the floor is bench/floor.c (on PyPy, bench/floor.py); ✓ marks a goal "
                 "met.")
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
                        help="measure a source build with this interpreter (repeatable) instead of the "
                             "other CPythons found")
    parser.add_argument("--no-distributions", action="store_true",
                        help="leave out the distributions' interpreters (and so the wheels and the root)")
    parser.add_argument("--distributions-only", action="store_true",
                        help="only the distributions' interpreters (their CPythons and PyPy), no other CPython")
    parser.add_argument("--no-pypy", action="store_true", help="leave out Debian's PyPy")
    parser.add_argument("--pypy-only", action="store_true", help="only Debian's PyPy, with its release wheel")
    parser.add_argument("--wheels", type=pathlib.Path, metavar="DIR",
                        help="the release wheels to measure (default: built from the checkout)")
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
        pypy = sys.implementation.name == "pypy"
        target = Target("pypy" if pypy else "other", "here", None, sys.executable, "installed")
        if not describe(target, pypy=pypy):
            raise SystemExit("bench: the running interpreter is not a CPython or PyPy 3.11 or later")
        targets = [target]
    elif args.pypy_only:
        targets = [pypy_target()]
    else:
        distributions = not args.no_distributions
        targets = distribution_targets() if distributions else []
        targets += [pypy_target()] if distributions and not args.no_pypy else []
        targets += [] if args.distributions_only else other_targets(args.python)
    if not targets:
        raise SystemExit("bench: no interpreter to measure with")
    wheels = {} if args.here else release_wheels(targets, args.wheels and args.wheels.resolve())
    results = []
    for target in targets:
        began = time.monotonic()
        python = target.facts["executable"] if args.here else prepare(target, wheels)
        log(f"measuring {target.label}")
        measuring = time.monotonic()
        result = measure(target, python, args.quick, args.skip_corpus)
        log(f"{target.label}: {measuring - began:.0f} s to install, {time.monotonic() - measuring:.0f} s to measure")
        results.append({**result, "minor": target.facts["minor"], "label": target.label, "group": target.group,
                        "build": target.build, "distribution": target.distribution})
    saved = {"commit": commit(), "date": datetime.date.today().isoformat(), "results": results}
    if args.json:
        args.json.write_text(json.dumps(saved, indent=1) + "\n", encoding="utf-8")
    print(report(results, args.markdown, saved["commit"], saved["date"]))
    log(f"done in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
