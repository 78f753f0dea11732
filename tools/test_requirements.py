#!/usr/bin/env python3
"""The test suite's requirements, as pyproject.toml's extras give them, one per line, for the runs
that install them without installing the module from the checkout (the debug interpreters, PyPy,
the release's test beds):

    python tools/test_requirements.py                      # the extra `test-runtime`
    python tools/test_requirements.py --extra test         # with the type checkers
    python tools/test_requirements.py --implementation pypy
        # markers settled for another interpreter than the running one (pip evaluates markers
        # against the interpreter it runs on, also when it installs for another)

An extra that names the project itself (`vedra[test-runtime]`) stands for that extra's entries.
"""

import argparse
import pathlib
import re
import sys
import tomllib

PYPROJECT = pathlib.Path(__file__).resolve().parents[1] / "pyproject.toml"


def requirements(extra, project=None):
    """The entries of `extra`, the project's own extras expanded in place."""
    project = project or tomllib.loads(PYPROJECT.read_text(encoding="utf-8"))["project"]
    name = project["name"]
    out = []
    for entry in project["optional-dependencies"][extra]:
        own = re.fullmatch(rf"{re.escape(name)}\[([\w,-]+)\]", entry.strip())
        if own:
            for inner in own[1].split(","):
                out.extend(requirements(inner.strip(), project))
        else:
            out.append(entry)
    return out


def settled(entries, implementation):
    """`entries` as they apply to an interpreter of `implementation` ("cpython", "pypy"), without
    their markers: those whose markers do not hold there are left out."""
    from packaging.requirements import Requirement

    environment = {"implementation_name": implementation,
                   "platform_python_implementation": {"cpython": "CPython", "pypy": "PyPy"}[implementation]}
    out = []
    for entry in entries:
        requirement = Requirement(entry)
        if requirement.marker is None or requirement.marker.evaluate(environment):
            requirement.marker = None
            out.append(str(requirement))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--extra", default="test-runtime")
    parser.add_argument("--implementation", choices=["cpython", "pypy"])
    args = parser.parse_args(argv)
    entries = requirements(args.extra)
    if args.implementation:
        entries = settled(entries, args.implementation)
    print("\n".join(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
