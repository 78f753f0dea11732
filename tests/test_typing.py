"""The type stubs: checkers accept typed code, catch planted mistakes, and agree with the module.

The stubs are the `vedra/` folder of `.pyi` files with `py.typed` that the wheel installs beside
the extension module. When the module under test was built into a folder of its own (the quick
rebuild loop, the sanitizer build), the stubs of the checkout are used instead.
"""

import ast
import importlib.metadata
import inspect
import json
import os
import re
import runpy
import subprocess
import sys
from pathlib import Path

import pytest

import vedra
from support import extension_only

REPO_ROOT = Path(__file__).resolve().parent.parent
TYPING_DIR = Path(__file__).resolve().parent / "typing"
USAGE = TYPING_DIR / "usage.py"
MISTAKES = TYPING_DIR / "mistakes.py"
MODULE_DIR = Path(vedra.__file__).resolve().parent
STUB_FILES = ("__init__.pyi", "py.typed", "package/__init__.pyi", "package/version.pyi")


def stubs_root():
    """The folder that holds the `vedra/` stubs: beside the module, else the checkout's."""
    if (MODULE_DIR / "vedra" / "__init__.pyi").is_file():
        return MODULE_DIR
    return REPO_ROOT / "stubs"


def checker_env():
    """The environment of a checker: the stubs and the module on the path. The sanitizer runtimes
    are kept only for what imports the module; the checkers themselves run without them."""
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "PYTHONPATH")}
    env["PYTHONPATH"] = os.pathsep.join(dict.fromkeys([str(stubs_root()), str(MODULE_DIR)]))
    return env


def planted_lines():
    lines = MISTAKES.read_text(encoding="utf-8").splitlines()
    return {number for number, line in enumerate(lines, 1) if line.endswith("# mistake")}


@pytest.fixture(scope="session")
def mypy_errors(tmp_path_factory):
    """{file name: set of line numbers} of mypy --strict's errors on the two example files."""
    pytest.importorskip("mypy")
    cache = tmp_path_factory.mktemp("mypy-cache")
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(cache),
         "--no-error-summary", str(USAGE), str(MISTAKES)],
        env=checker_env(), capture_output=True, text=True, timeout=600,
    )
    assert result.returncode in (0, 1), result.stdout + result.stderr
    errors = {}
    for line in result.stdout.splitlines():
        found = re.match(r"(.+?):(\d+): error: ", line)
        if found:
            errors.setdefault(Path(found[1]).name, set()).add(int(found[2]))
    return errors, result.stdout


@pytest.fixture(scope="session")
def pyright_errors(tmp_path_factory):
    """{file name: set of line numbers} of pyright's errors in strict mode on the example files."""
    pytest.importorskip("basedpyright")
    project = tmp_path_factory.mktemp("pyright")
    (project / "pyrightconfig.json").write_text(json.dumps({"typeCheckingMode": "strict"}))
    result = subprocess.run(
        [sys.executable, "-m", "basedpyright", "--outputjson",
         "--project", str(project / "pyrightconfig.json"), "--pythonpath", sys.executable,
         str(USAGE), str(MISTAKES)],
        env=checker_env(), capture_output=True, text=True, timeout=600,
    )
    report = json.loads(result.stdout)
    errors = {}
    for diagnostic in report["generalDiagnostics"]:
        if diagnostic["severity"] == "error":
            line = diagnostic["range"]["start"]["line"] + 1
            errors.setdefault(Path(diagnostic["file"]).name, set()).add(line)
    return errors, result.stdout


@pytest.fixture(params=["mypy", "pyright"])
def checker_errors(request):
    return request.getfixturevalue(f"{request.param}_errors")


def test_typed_usage_is_accepted(checker_errors):
    errors, output = checker_errors
    assert "usage.py" not in errors, output


def test_every_planted_mistake_is_caught_and_nothing_else(checker_errors):
    errors, output = checker_errors
    assert errors.get("mistakes.py", set()) == planted_lines(), output


def test_typed_usage_runs():
    runpy.run_path(str(USAGE), run_name="__main__")


@extension_only("stubtest reads the layer's own machinery (its metaclass, its slots), which the stubs do "
                "not describe; the rest of the suite holds the layer to what the stubs say")
def test_stubs_agree_with_the_runtime():
    """mypy's stubtest: every name, class, property and signature of the stubs against the module.
    The submodules exist only as attributes, so they are entered in sys.modules for it first."""
    pytest.importorskip("mypy")
    env = checker_env()
    if "LD_PRELOAD" in os.environ:  # stubtest imports the module: a sanitizer build needs it
        env["LD_PRELOAD"] = os.environ["LD_PRELOAD"]
    code = (
        "import sys, vedra\n"
        "sys.modules['vedra.package'] = vedra.package\n"
        "sys.modules['vedra.package.version'] = vedra.package.version\n"
        "from mypy.stubtest import main\n"
        "sys.exit(main())\n"
    )
    result = subprocess.run(
        [sys.executable, "-c", code, "vedra"],
        env=env, capture_output=True, text=True, timeout=600,
    )
    assert result.returncode == 0, result.stdout + result.stderr


def test_types_are_complete():
    pytest.importorskip("basedpyright")
    result = subprocess.run(
        [sys.executable, "-m", "basedpyright", "--outputjson", "--pythonpath", sys.executable,
         "--verifytypes", "vedra"],
        env=checker_env(), capture_output=True, text=True, timeout=600,
    )
    report = json.loads(result.stdout)
    assert report["typeCompleteness"]["completenessScore"] == 1, result.stdout
    assert report["summary"]["errorCount"] == 0, result.stdout


def test_stubs_are_installed_with_the_module():
    """A module installed from the wheel has the stubs beside it, listed in its record."""
    try:
        files = importlib.metadata.distribution("vedra").files or []
    except importlib.metadata.PackageNotFoundError:
        files = []
    located = {str(file.locate().resolve()) for file in files}
    if str(Path(vedra.__file__).resolve()) not in located:
        pytest.skip("the module under test was not installed from a wheel")
    listed = {str(file).replace(os.sep, "/") for file in files}
    assert {f"vedra/{name}" for name in STUB_FILES} <= listed


# --- the constructors' keywords and the properties, read from the stubs -------------------------

SAMPLES = {"SupportsIndex": 1, "str": "a", "_SequenceNotStr": ["a"], "_SequenceNotStr | None": ["a"]}


def stub_classes():
    """{class name: (keywords {name: required}, {property name: setter annotation or None})}."""
    tree = ast.parse((stubs_root() / "vedra" / "package" / "version.pyi").read_text("utf-8"))
    classes = {}
    for node in tree.body:
        if not isinstance(node, ast.ClassDef):
            continue
        keywords, properties = {}, {}
        for item in node.body:
            if not isinstance(item, ast.FunctionDef):
                continue
            decorators = [ast.unparse(d) for d in item.decorator_list]
            if item.name == "__new__":
                for arg, default in zip(item.args.kwonlyargs, item.args.kw_defaults):
                    keywords[arg.arg] = (default is None, ast.unparse(arg.annotation))
            elif "property" in decorators:
                properties.setdefault(item.name, None)
            elif f"{item.name}.setter" in decorators:
                properties[item.name] = ast.unparse(item.args.args[1].annotation)
        classes[node.name] = (keywords, properties)
    return classes


INSTANCE_TEXTS = {"Version": "1.2.3", "SemVer": "1.2.3-a+b", "DotSeparated": "1.2", "Other": "a_b"}


@pytest.mark.parametrize("name", vedra.package.version.__all__)
def test_stub_keywords_are_the_constructor_keywords(name):
    keywords, _ = stub_classes()[name]
    cls = getattr(vedra.package.version, name)
    sample = {key: SAMPLES[annotation] for key, (_, annotation) in keywords.items()}
    required = {key: value for key, value in sample.items() if keywords[key][0]}
    if not keywords:  # Version: no keyword form at all
        with pytest.raises(TypeError, match="unexpected keyword argument"):
            cls(version="1.2.3")
        return
    cls(**sample)
    cls(**required)
    for key in required:
        rest = {k: v for k, v in sample.items() if k != key}
        # With no keyword left, the call has no arguments at all.
        missing = f"'{key}'" if rest else rf"{name}\(\) requires arguments"
        with pytest.raises((TypeError, ValueError), match=missing):
            cls(**rest)


@pytest.mark.parametrize("name", vedra.package.version.__all__)
def test_stub_properties_are_the_runtime_properties(name):
    _, properties = stub_classes()[name]
    cls = getattr(vedra.package.version, name)
    runtime = {key for key, value in vars(cls).items()
               if not key.startswith("__") and inspect.isdatadescriptor(value)}
    assert set(properties) == runtime
    instance = cls(INSTANCE_TEXTS[name])
    for key, annotation in properties.items():
        assert annotation is not None, f"{name}.{key} has no setter in the stubs"
        setattr(instance, key, SAMPLES[annotation])
