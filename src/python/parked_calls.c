/* The calls through which the binding lets the interpreter run Python code (capi.hpp), each made
 * inside a region where a thread that the interpreter ends at exit is parked (threads.md).
 *
 * Written in C and compiled without exceptions, so that pthread_cleanup_push is glibc's setjmp
 * form: the stop function of the forced unwind jumps back into the function below that made the
 * call as soon as the unwind reaches it, before any frame of the module's C++ code, whatever C++
 * runtime and unwinder built those. The cleanup handler then parks the thread for the rest of the
 * process's life, as CPython 3.14 does itself in the lock request; signals are left to the threads
 * that still run Python code. Each function makes the one call itself: a frame of another language
 * between the call and the region would be unwound first. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <unistd.h>

void vedra_park_thread(void) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, NULL);
    for (;;) pause();
}

static void park(void *unused) {
    (void)unused;
    vedra_park_thread();
}

/* Makes `call` inside the region. */
#define PARKED(call)                  \
    pthread_cleanup_push(park, NULL); \
    call;                             \
    pthread_cleanup_pop(0)

/* `result` is only read on the way out of a call that returned: a thread that is jumped back to
 * never returns. */
#define PARKED_CALL(type, call) \
    type result;                \
    PARKED(result = (call));    \
    return result

long vedra_as_long(PyObject *object) { PARKED_CALL(long, PyLong_AsLong(object)); }

Py_ssize_t vedra_sequence_size(PyObject *object) {
    PARKED_CALL(Py_ssize_t, PySequence_Size(object));
}

PyObject *vedra_get_iter(PyObject *object) { PARKED_CALL(PyObject *, PyObject_GetIter(object)); }

PyObject *vedra_iter_next(PyObject *iterator) {
    PARKED_CALL(PyObject *, PyIter_Next(iterator));
}

int vedra_check_signals(void) { PARKED_CALL(int, PyErr_CheckSignals()); }

struct parking {
    void (*before)(void *);
    void *argument;
};

static void park_after(void *parking) {
    const struct parking *p = parking;
    p->before(p->argument);
    vedra_park_thread();
}

void vedra_restore_thread_or(PyThreadState *state, void (*before_parking)(void *),
                             void *argument) {
    struct parking parking;
    parking.before = before_parking;
    parking.argument = argument;
    pthread_cleanup_push(park_after, &parking);
    PyEval_RestoreThread(state);
    pthread_cleanup_pop(0);
}

void vedra_restore_thread(PyThreadState *state) { PARKED(PyEval_RestoreThread(state)); }

void vedra_decref(PyObject *object) { PARKED(Py_XDECREF(object)); }

void vedra_clear_error(void) { PARKED(PyErr_Clear()); }

PyObject *vedra_str(PyObject *object) { PARKED_CALL(PyObject *, PyObject_Str(object)); }

PyObject *vedra_call_one_arg(PyObject *callable, PyObject *argument) {
    PARKED_CALL(PyObject *, PyObject_CallOneArg(callable, argument));
}

PyObject *vedra_list_new(Py_ssize_t size) { PARKED_CALL(PyObject *, PyList_New(size)); }

/* The pending error as one normalised exception object with its traceback. */
PyObject *vedra_fetch_error(void) {
    PyObject *error;
    pthread_cleanup_push(park, NULL);
#if PY_VERSION_HEX >= 0x030C0000
    error = PyErr_GetRaisedException();
#else
    PyObject *type = NULL;
    PyObject *trace = NULL;
    PyErr_Fetch(&type, &error, &trace);
    PyErr_NormalizeException(&type, &error, &trace);
    if (error != NULL && trace != NULL) PyException_SetTraceback(error, trace);
    Py_XDECREF(type);
    Py_XDECREF(trace);
#endif
    pthread_cleanup_pop(0);
    return error;
}

void vedra_set_object(PyObject *type, PyObject *value) { PARKED(PyErr_SetObject(type, value)); }

void vedra_set_string(PyObject *type, const char *message) {
    PARKED(PyErr_SetString(type, message));
}

PyObject *vedra_format(PyObject *type, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PARKED(PyErr_FormatV(type, format, arguments));
    va_end(arguments);
    return NULL;
}

PyObject *vedra_no_memory(void) { PARKED_CALL(PyObject *, PyErr_NoMemory()); }
