"""The binding's rule that a call which may run Python code goes through its parked form: a direct
call of one of those functions anywhere in the binding does not compile."""

import pathlib
import shutil
import subprocess
import sysconfig

import pytest

from support import cpython_only

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "src"
INCLUDE = pathlib.Path(sysconfig.get_paths()["include"])
COMPILER = shutil.which("c++")

pytestmark = [
    cpython_only("the binding through the C API is CPython's"),
    pytest.mark.skipif(
        COMPILER is None or not (INCLUDE / "Python.h").exists() or not (SOURCE / "python").is_dir(),
        reason="needs a C++ compiler, the interpreter's headers and the sources",
    ),
]


def compile_call(call):
    """Compiles a function that makes `call` in a file of the binding; gives the compiler's run."""
    code = f'#include "python/capi.hpp"\nvoid probe([[maybe_unused]] PyObject* object) {{ {call}; }}\n'
    return subprocess.run(
        [COMPILER, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
         f"-I{SOURCE}", f"-isystem{INCLUDE}", "-x", "c++", "-"],
        input=code, capture_output=True, text=True, timeout=120,
    )


# Each call, and whether the binding may make it directly.
CALLS = {
    'PyErr_SetString(PyExc_TypeError, "no")': False,
    "PyErr_Clear()": False,
    "(void)PyObject_Str(object)": False,
    "(void)PyIter_Next(object)": False,
    "(void)PyLong_AsLong(object)": False,
    "(void)PyList_New(0)": False,
    "(void)PyErr_CheckSignals()": False,
    'vedra_set_string(PyExc_TypeError, "no")': True,
    "vedra_clear_error()": True,
    "(void)vedra_str(object)": True,
    "(void)vedra::python::as_long(object)": True,
    "(void)vedra::python::new_list(0)": True,
    "Py_XDECREF(object)": True,
}


@pytest.mark.parametrize(
    ("call", "allowed"), CALLS.items(), ids=[call.removeprefix("(void)").split("(")[0] for call in CALLS]
)
def test_only_the_parked_forms_of_calls_that_may_run_python_code_compile(call, allowed):
    run = compile_call(call)
    if allowed:
        assert run.returncode == 0, run.stderr
    else:
        assert run.returncode != 0
        assert "poisoned" in run.stderr


def test_no_file_of_the_binding_includes_the_api_around_the_poison():
    direct = [
        path.name
        for path in sorted((SOURCE / "python").iterdir())
        if path.suffix in {".hpp", ".cpp"} and "<Python.h>" in path.read_text(encoding="utf-8")
    ]
    assert direct == ["capi.hpp"]
