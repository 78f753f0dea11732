"""The module tree, the class and function objects, and the type properties of the classes."""

import copy
import importlib
import importlib.util
import os
import pickle
import subprocess
import sys
import textwrap
import types
import weakref

import pytest

import vedra
from support import (
    FREE_THREADED,
    SANITIZER_VARIABLES,
    DotSeparated,
    Other,
    CPYTHON,
    EXTENSION,
    SemVer,
    Version,
    cpython_only,
    extension_only,
    run_python,
)

version = vedra.package.version


CLASS_NAMES = ["Version", "SemVer", "DotSeparated", "Other"]


def make_instances():
    """One instance of each class, none of them built through a grammar."""
    semver = SemVer(major=1, minor=2, patch=3)
    return {
        "Version": Version(semver),
        "SemVer": semver,
        "DotSeparated": DotSeparated(parts=["1", "2"]),
        "Other": Other(value="abc"),
    }


# --- the tree --------------------------------------------------------------------------------


def test_top_module():
    assert vedra.__name__ == "vedra"
    assert vedra.__all__ == ["package", "test_function", "init_tracing"]
    assert isinstance(vedra.__doc__, str) and vedra.__doc__.strip()
    assert sys.modules["vedra"] is vedra


@pytest.mark.parametrize(
    "path, name, all_names",
    [
        ("package", "package", ["version"]),
        ("package.version", "version", CLASS_NAMES),
    ],
    ids=["package", "version"],
)
def test_submodules(path, name, all_names):
    module = vedra
    for step in path.split("."):
        module = getattr(module, step)
    assert type(module) is types.ModuleType
    assert module.__name__ == name
    assert module.__all__ == all_names
    assert module.__doc__ is None
    for attribute in all_names:
        assert hasattr(module, attribute)


def test_submodules_are_not_registered():
    assert "vedra.package" not in sys.modules
    assert "vedra.package.version" not in sys.modules
    assert sys.modules.get("package") is not vedra.package
    assert sys.modules.get("version") is not vedra.package.version


def test_from_import_of_package():
    from vedra import package

    assert package is vedra.package
    assert package.version.SemVer is SemVer


@pytest.mark.parametrize("dotted", ["vedra.package", "vedra.package.version"])
def test_dotted_import_fails(dotted):
    with pytest.raises(ModuleNotFoundError):
        importlib.import_module(dotted)


def test_dotted_import_statement_fails():
    with pytest.raises(ModuleNotFoundError):
        exec("import vedra.package.version", {})
    with pytest.raises(ModuleNotFoundError):
        exec("from vedra.package.version import SemVer", {})


def test_reimport_gives_the_identical_module():
    first = sys.modules.pop("vedra")
    try:
        again = importlib.import_module("vedra")
        assert again is first
        assert again.package is first.package
        assert again.package.version.SemVer is SemVer
        assert again.test_function is first.test_function
    finally:
        sys.modules["vedra"] = first


# --- class and function objects ----------------------------------------------------------------

CLASS_DOCS = [
    ("Version", "Python wrapper around a [`Version`]", "(*args)"),
    ("SemVer", "Python wrapper type for [`SemVer`]", "(*args, **kwargs)"),
    ("DotSeparated", "Python wrapper around [`DotSeparated`]", "(*args, **kwargs)"),
    ("Other", "Python wrapper around the [`Other`] version type", "(*args, **kwargs)"),
]


@pytest.mark.parametrize("name, doc, signature", CLASS_DOCS, ids=[row[0] for row in CLASS_DOCS])
def test_class_object(name, doc, signature):
    cls = getattr(version, name)
    assert isinstance(cls, type)
    assert cls.__name__ == name
    assert cls.__qualname__ == name
    assert cls.__module__ == "builtins"
    assert repr(cls) == f"<class 'builtins.{name}'>"
    assert cls.__doc__ == doc
    assert cls.__text_signature__ == signature


@pytest.mark.parametrize(
    "name, signature",
    [("test_function", "(version)"), ("init_tracing", "()")],
    ids=["test_function", "init_tracing"],
)
@pytest.mark.skipif(CPYTHON and not EXTENSION,
                    reason="CPython makes built-in functions of native code only, not of the layer's")
def test_function_object(name, signature):
    function = getattr(vedra, name)
    assert isinstance(function, types.BuiltinFunctionType)
    assert function.__name__ == name
    assert function.__module__ == "vedra"
    assert function.__self__ is vedra
    assert function.__text_signature__ == signature
    assert function.__doc__ is None


# --- type properties shared by the four classes -----------------------------------------------


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_class_cannot_be_subclassed(name):
    base = getattr(version, name)
    with pytest.raises(TypeError):
        type("Derived", (base,), {})


@pytest.mark.parametrize("name", CLASS_NAMES)
@pytest.mark.parametrize(
    "attribute, value",
    [
        ("__new__", staticmethod(lambda cls, *args, **kwargs: object.__new__(cls))),
        ("__hash__", lambda self: 1),
        ("extra", 1),
    ],
    ids=["__new__", "__hash__", "extra"],
)
def test_classes_are_immutable(name, attribute, value):
    # Replacing __new__ would let an instance exist without a value; replacing __hash__ would
    # make instances hashable. Neither is possible.
    cls = getattr(version, name)
    with pytest.raises(TypeError, match="immutable type"):
        setattr(cls, attribute, value)
    assert attribute not in vars(cls) or vars(cls)[attribute] is not value


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_class_slots_cannot_be_removed(name):
    cls = getattr(version, name)
    with pytest.raises(TypeError, match="immutable type"):
        delattr(cls, "__repr__")
    assert repr(make_instances()[name]).startswith(("Version::", name))


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_no_arbitrary_attributes(name):
    instance = make_instances()[name]
    with pytest.raises(AttributeError):
        instance.colour = "red"
    assert not hasattr(instance, "__dict__")


@cpython_only("PyPy makes a weak reference to any object")
@pytest.mark.parametrize("name", CLASS_NAMES)
def test_no_weak_references(name):
    with pytest.raises(TypeError):
        weakref.ref(make_instances()[name])


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_instances_are_unhashable(name):
    instance = make_instances()[name]
    assert type(instance).__hash__ is None
    with pytest.raises(TypeError):
        hash(instance)
    with pytest.raises(TypeError):
        {instance: 1}
    with pytest.raises(TypeError):
        {instance}


PUBLIC_ATTRIBUTES = [
    ("Version", set()),
    ("SemVer", {"major", "minor", "patch", "rc", "meta"}),
    ("DotSeparated", {"parts"}),
    ("Other", {"value"}),
]


@pytest.mark.parametrize(
    "name, properties", PUBLIC_ATTRIBUTES, ids=[row[0] for row in PUBLIC_ATTRIBUTES]
)
def test_public_attributes_are_exactly_the_properties(name, properties):
    cls = getattr(version, name)
    assert {attr for attr in dir(cls) if not attr.startswith("_")} == properties
    for attr in properties:
        descriptor = vars(cls)[attr]
        assert hasattr(descriptor, "__get__") and hasattr(descriptor, "__set__")


# Every name that an instance or its class shows, private ones included, on either binding:
# exactly the names of any object, the module's name, and the properties. Of all the names the
# interpreter's own listing gives (a binding's private state among them), none but a property's
# takes an assignment or a deletion.
@pytest.mark.parametrize(
    "name, properties", PUBLIC_ATTRIBUTES, ids=[row[0] for row in PUBLIC_ATTRIBUTES]
)
def test_every_name_is_a_property_or_one_that_any_object_has(name, properties):
    cls = getattr(version, name)
    instance = make_instances()[name]
    shown = set(dir(object())) | {"__module__"} | properties
    assert set(dir(instance)) == shown
    assert set(dir(cls)) == shown
    before = repr(instance)
    for attr in sorted((set(object.__dir__(instance)) | {"colour", "__dict__", "__key__"}) - properties):
        expected = TypeError if attr == "__class__" else AttributeError
        with pytest.raises(expected):
            setattr(instance, attr, 1)
        with pytest.raises((AttributeError, TypeError)):
            delattr(instance, attr)
    assert repr(instance) == before
    assert type(instance) is cls


@pytest.mark.parametrize("name", CLASS_NAMES)
@pytest.mark.parametrize("operation", [copy.copy, copy.deepcopy, pickle.dumps])
def test_no_copying_or_pickling_hook(name, operation):
    with pytest.raises(TypeError):
        operation(make_instances()[name])


def test_instances_take_their_class():
    for name, instance in make_instances().items():
        assert type(instance) is getattr(version, name)


@cpython_only("PyPy has no sys.getsizeof")
def test_small_semver_is_compact():
    assert sys.getsizeof(SemVer(major=1, minor=2, patch=3)) <= 64
    assert sys.getsizeof(SemVer("4294967295.4294967295.4294967295")) <= 64


# --- a second interpreter in the same process ----------------------------------------------------

# The private module that creates interpreters: `_interpreters` from 3.13 on, `_xxsubinterpreters`
# before. Both are asked for the legacy configuration (the main interpreter's lock, no check of
# extension modules), so that the import reaches the module's own refusal; an isolated interpreter
# would have the import machinery refuse a single-phase module before the module is asked.
SUBINTERPRETER_MODULES = ("_interpreters", "_xxsubinterpreters")

SUBINTERPRETER_SCRIPT = textwrap.dedent(
    '''
    import sys

    try:
        import _interpreters as interpreters

        def run_in_new_interpreter(code):
            interpreter = interpreters.create("legacy")
            interpreters.exec(interpreter, code)
            interpreters.destroy(interpreter)
    except ImportError:
        import _xxsubinterpreters as interpreters

        def run_in_new_interpreter(code):
            interpreter = interpreters.create(isolated=False)
            interpreters.run_string(interpreter, code)
            interpreters.destroy(interpreter)

    import vedra

    before = vedra.package.version.SemVer("1.2.3")
    run_in_new_interpreter("""if True:
        try:
            import vedra
        except ImportError as error:
            print("second:", type(error).__name__, "|", error, flush=True)
        except BaseException as error:
            print("second: unexpected", type(error).__name__, "|", error, flush=True)
        else:
            print("second: imported", flush=True)
    """)

    SemVer = vedra.package.version.SemVer
    print("first:", before, SemVer(major=4, minor=5, patch=6), flush=True)
    try:
        SemVer("1.x.3")
    except RuntimeError as error:
        print("first: report", str(error).splitlines()[1].strip(), flush=True)
    del sys.modules["vedra"]
    import vedra as again
    print("first: same module", again is vedra, flush=True)
    '''
)


@extension_only("the extension refuses a second interpreter; the layer is Python code, which any may run")
def test_second_interpreter_is_refused():
    for name in SUBINTERPRETER_MODULES:
        try:
            importlib.import_module(name)
            break
        except ImportError:
            pass
    else:
        pytest.skip("this interpreter offers no way to create sub-interpreters")
    env = dict(os.environ)
    module_dir = os.path.dirname(os.path.abspath(vedra.__file__))
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [module_dir, env.get("PYTHONPATH")]))
    result = subprocess.run(
        [sys.executable, "-c", SUBINTERPRETER_SCRIPT],
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == 4, result.stdout
    kind, _, message = lines[0].partition(" | ")
    assert kind == "second: ImportError"
    if FREE_THREADED:
        # A free-threaded build refuses a single-phase module in every sub-interpreter itself.
        assert message == "module vedra does not support loading in subinterpreters"
    else:
        # The module's own refusal, not the import machinery's for isolated interpreters.
        assert message.startswith("vedra does not support sub-interpreters"), message
    assert lines[1] == "first: 1.2.3 4.5.6"
    assert lines[2] == "first: report ╭─[ vedra::package::version::semver::SemVer:1:3 ]"
    assert lines[3] == "first: same module True"


# --- a runtime initialised again in the same process -------------------------------------------

# An application that embeds the interpreter and runs it three times over in one process, importing
# the module in each runtime. Each round prints one line.
EMBEDDING_PROGRAM = r"""
#include <Python.h>
#include <stdio.h>

static const char *round_script =
    "try:\n"
    "    import vedra\n"
    "    print(vedra.package.version.SemVer(major=1, minor=2, patch=3), flush=True)\n"
    "except BaseException as error:\n"
    "    print(type(error).__name__, '|', error, flush=True)\n";

int main(void) {
    for (int round = 0; round < 3; ++round) {
        Py_Initialize();
        if (PyRun_SimpleString(round_script) != 0) return 2;
        if (Py_FinalizeEx() != 0) return 3;
    }
    return 0;
}
"""


def embedding_program(tmp_path):
    """Builds EMBEDDING_PROGRAM with this interpreter's `pythonX.Y-config --embed` flags; skips
    when there is no such tool or no C compiler."""
    import shlex
    import shutil
    import sysconfig

    config = os.path.join(
        sysconfig.get_config_var("BINDIR") or "",
        f"python{sysconfig.get_python_version()}{sys.abiflags}-config",
    )
    compiler = shlex.split(sysconfig.get_config_var("CC") or "cc")
    if not os.access(config, os.X_OK):
        pytest.skip(f"no {os.path.basename(config)} beside the interpreter")
    if shutil.which(compiler[0]) is None:
        pytest.skip(f"no C compiler ({compiler[0]})")
    flags = subprocess.run(
        [config, "--embed", "--cflags", "--ldflags"], capture_output=True, text=True, check=True
    ).stdout.split()
    source = tmp_path / "embed.c"
    source.write_text(EMBEDDING_PROGRAM)
    program = tmp_path / "embed"
    # The library directory also at run time, for an interpreter whose flags give no rpath; and
    # the interpreter's symbols exported to the extension modules it loads, which an interpreter
    # linked statically (configured without --enable-shared) needs and its flags do not give.
    libdir = sysconfig.get_config_var("LIBDIR")
    export = shlex.split(sysconfig.get_config_var("LINKFORSHARED") or "")
    subprocess.run(
        [*compiler, str(source), "-o", str(program), *flags, *export, f"-Wl,-rpath,{libdir}"],
        capture_output=True,
        check=True,
    )
    return program


@extension_only("the extension keeps objects of the runtime that first imported it")
def test_a_runtime_initialised_again_gets_a_clean_import_error(tmp_path):
    program = embedding_program(tmp_path)
    env = {"PYTHONPATH": os.path.dirname(os.path.abspath(vedra.__file__))}
    env.update((name, os.environ[name]) for name in SANITIZER_VARIABLES if name in os.environ)
    env["PYTHONHOME"] = sys.base_prefix
    result = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    assert (result.returncode, result.stderr) == (0, "")
    refusal = (
        "ImportError | vedra cannot be initialised again in this process: the Python runtime "
        "that first imported it has been finalized, and the module's objects belonged to it"
    )
    assert result.stdout.splitlines() == ["1.2.3", refusal, refusal]


# --- a sub-interpreter that imports the module first ----------------------------------------------

FIRST_IN_SUBINTERPRETER = textwrap.dedent(
    '''
    import sys
    try:
        import _interpreters as interpreters
        create = {"legacy": lambda: interpreters.create("legacy"), "isolated": interpreters.create}
        run = interpreters.exec
    except ImportError:
        import _xxsubinterpreters as interpreters
        create = {"legacy": lambda: interpreters.create(isolated=False),
                  "isolated": lambda: interpreters.create(isolated=True)}
        run = interpreters.run_string
    CODE = """if True:
        try:
            import vedra
            print(WHO, "imported", vedra.package.version.SemVer("1.2.3"), flush=True)
        except BaseException as error:
            print(WHO, type(error).__name__, "|", error, flush=True)
    """
    interpreter = create[sys.argv[1]]()
    run(interpreter, CODE.replace("WHO", "'sub'"))
    exec(CODE.replace("WHO", "'main'"))
    interpreters.destroy(interpreter)
    '''
)

OWNED_ELSEWHERE = (
    "ImportError | vedra does not support sub-interpreters: sub-interpreters are not supported, "
    "and the module already belongs to another interpreter of this process"
)
REFUSED_BY_CPYTHON = "ImportError | module vedra does not support loading in subinterpreters"

# What each kind of sub-interpreter, importing the module before the main interpreter, and then
# the main interpreter get, by CPython version. 3.13 and later run a single-phase module's
# initialisation in the main interpreter first, for any sub-interpreter: the main interpreter takes
# the module there, and the sub-interpreter's own initialisation that follows is refused.
FIRST_IN_SUBINTERPRETER_OUTCOMES = {
    ((3, 11), "legacy"): ["sub imported 1.2.3", f"main {OWNED_ELSEWHERE}"],
    ((3, 11), "isolated"): ["sub imported 1.2.3", f"main {OWNED_ELSEWHERE}"],
    ((3, 12), "legacy"): ["sub imported 1.2.3", f"main {OWNED_ELSEWHERE}"],
    ((3, 12), "isolated"): [f"sub {REFUSED_BY_CPYTHON}", "main imported 1.2.3"],
    ((3, 13), "legacy"): [f"sub {OWNED_ELSEWHERE}", "main imported 1.2.3"],
    ((3, 13), "isolated"): [f"sub {REFUSED_BY_CPYTHON}", "main imported 1.2.3"],
    ((3, 14), "legacy"): [f"sub {OWNED_ELSEWHERE}", "main imported 1.2.3"],
    ((3, 14), "isolated"): [f"sub {REFUSED_BY_CPYTHON}", "main imported 1.2.3"],
    ((3, 15), "legacy"): [f"sub {OWNED_ELSEWHERE}", "main imported 1.2.3"],
    ((3, 15), "isolated"): [f"sub {REFUSED_BY_CPYTHON}", "main imported 1.2.3"],
}
# A free-threaded build (3.13 and later) refuses a single-phase module in every sub-interpreter
# itself, before its initialisation runs.
FREE_THREADED_OUTCOME = [f"sub {REFUSED_BY_CPYTHON}", "main imported 1.2.3"]


@extension_only("the extension refuses a second interpreter; the layer is Python code, which any may run")
@pytest.mark.parametrize("kind", ["legacy", "isolated"])
def test_a_subinterpreter_that_imports_first(kind):
    expected = FIRST_IN_SUBINTERPRETER_OUTCOMES.get((sys.version_info[:2], kind))
    if FREE_THREADED:
        expected = FREE_THREADED_OUTCOME
    if expected is None:
        pytest.skip(f"no known outcome on CPython {sys.version_info[0]}.{sys.version_info[1]}")
    if not any(importlib.util.find_spec(name) for name in SUBINTERPRETER_MODULES):
        pytest.skip("this interpreter offers no way to create sub-interpreters")
    result = run_python(FIRST_IN_SUBINTERPRETER, args=[kind], timeout=120)
    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout.decode().splitlines() == expected
