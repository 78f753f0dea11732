"""The binding's rule that a call which may run Python code goes through its parked form: a direct
call of one of those functions anywhere in the binding does not compile."""

import pathlib
import shutil
import subprocess
import sysconfig

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "src"
INCLUDE = pathlib.Path(sysconfig.get_paths()["include"])
COMPILER = shutil.which("c++")

pytestmark = pytest.mark.skipif(
    COMPILER is None or not (INCLUDE / "Python.h").exists() or not (SOURCE / "python").is_dir(),
    reason="needs a C++ compiler, the interpreter's headers and the sources",
)


def compile_call(call):
    """Compiles a function that makes `call` in a file of the binding; gives the compiler's run."""
    code = f'#include "python/capi.hpp"\nvoid probe([[maybe_unused]] PyObject* object) {{ {call}; }}\n'
    return subprocess.run(
        [COMPILER, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
         f"-I{SOURCE}", f"-isystem{INCLUDE}", "-x", "c++", "-"],
        input=code, capture_output=True, text=True, timeout=120,
    )


@pytest.mark.parametrize(
    "call",
    [
        "PyErr_SetString(PyExc_TypeError, \"no\")",
        "PyErr_Clear()",
        "(void)PyObject_Str(object)",
        "(void)PyIter_Next(object)",
        "(void)PyLong_AsLong(object)",
        "(void)PyList_New(0)",
        "(void)PyErr_CheckSignals()",
    ],
    ids=lambda call: call.removeprefix("(void)").split("(")[0],
)
def test_a_direct_call_that_may_run_python_code_does_not_compile(call):
    run = compile_call(call)
    assert run.returncode != 0
    assert "poisoned" in run.stderr


@pytest.mark.parametrize(
    "call",
    [
        "vedra_set_string(PyExc_TypeError, \"no\")",
        "vedra_clear_error()",
        "(void)vedra_str(object)",
        "(void)vedra::python::as_long(object)",
        "(void)vedra::python::new_list(0)",
        "Py_XDECREF(object)",
    ],
    ids=lambda call: call.removeprefix("(void)").split("(")[0],
)
def test_the_parked_forms_and_the_interpreters_macros_compile(call):
    run = compile_call(call)
    assert run.returncode == 0, run.stderr


def test_no_file_of_the_binding_includes_the_api_around_the_poison():
    direct = [
        path.name
        for path in sorted((SOURCE / "python").iterdir())
        if path.suffix in {".hpp", ".cpp"} and "<Python.h>" in path.read_text(encoding="utf-8")
    ]
    assert direct == ["capi.hpp"]
