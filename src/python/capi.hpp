// The interpreter's C API as the binding may use it. Every file of the binding that uses the API
// includes this instead of <Python.h>, and first, as <Python.h> asks.
//
// A call that can run Python code may see its thread ended by the interpreter's exit
// (threads.md): the binding makes such calls only through the `vedra_*` functions below
// (parked_calls.c), which park the thread there. The direct forms are poisoned at the end of
// this file, so that calling one anywhere in the binding fails to compile; the interpreter's own
// macros, defined before, may still expand to them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

extern "C" {
// PyLong_AsLong (through `__index__`), PySequence_Size, PyObject_GetIter, PyIter_Next,
// PyErr_CheckSignals and PyEval_RestoreThread.
long vedra_as_long(PyObject* object) noexcept;
Py_ssize_t vedra_sequence_size(PyObject* object) noexcept;
PyObject* vedra_get_iter(PyObject* object) noexcept;
PyObject* vedra_iter_next(PyObject* iterator) noexcept;
int vedra_check_signals() noexcept;
void vedra_restore_thread(PyThreadState* state) noexcept;
// PyEval_RestoreThread, where a thread that is ended during the call first runs
// `before_parking(argument)`, then parks.
void vedra_restore_thread_or(PyThreadState* state, void (*before_parking)(void*),
                             void* argument) noexcept;
// Py_XDECREF (a finalizer), PyErr_Clear, PyObject_Str, PyObject_CallOneArg and PyList_New.
void vedra_decref(PyObject* object) noexcept;
void vedra_clear_error() noexcept;
PyObject* vedra_str(PyObject* object) noexcept;
PyObject* vedra_call_one_arg(PyObject* callable, PyObject* argument) noexcept;
PyObject* vedra_list_new(Py_ssize_t size) noexcept;
// Takes the pending error off the error indicator as one normalised exception object with its
// traceback (null if none is pending).
PyObject* vedra_fetch_error() noexcept;
// PyErr_SetObject, PyErr_SetString, PyErr_Format and PyErr_NoMemory: every error the binding
// raises is set through these (setting one drops the one pending).
void vedra_set_object(PyObject* type, PyObject* value) noexcept;
void vedra_set_string(PyObject* type, const char* message) noexcept;
PyObject* vedra_format(PyObject* type, const char* format, ...) noexcept;
PyObject* vedra_no_memory() noexcept;
// Parks the calling thread for the rest of the process's life.
[[noreturn]] void vedra_park_thread() noexcept;
}

namespace vedra::python {

// The two poisoned calls that run no Python code for some arguments, made directly for those.

// `object` as a C long: an `int` (or a subclass) is read as it is; any other object through its
// `__index__`, Python code.
[[nodiscard]] inline long as_long(PyObject* object) noexcept {
    return PyLong_Check(object) ? PyLong_AsLong(object) : vedra_as_long(object);
}

// A new list of `size` empty places. CPython 3.11 may start a collection in the allocation, which
// runs finalizers; later versions collect only between bytecodes.
[[nodiscard]] inline PyObject* new_list(Py_ssize_t size) noexcept {
#if PY_VERSION_HEX < 0x030C0000
    return vedra_list_new(size);
#else
    return PyList_New(size);
#endif
}

}  // namespace vedra::python

#pragma GCC poison PyLong_AsLong PySequence_Size PyObject_GetIter PyIter_Next
#pragma GCC poison PyErr_CheckSignals PyEval_RestoreThread PyEval_AcquireThread
#pragma GCC poison PyErr_Clear PyObject_Str PyObject_CallOneArg PyList_New
#pragma GCC poison PyErr_Fetch PyErr_GetRaisedException PyErr_NormalizeException
#pragma GCC poison PyErr_SetObject PyErr_SetString PyErr_Format PyErr_FormatV PyErr_NoMemory
