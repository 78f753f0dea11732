#include "python/functions.hpp"

#include <string>
#include <system_error>

#include "fault.hpp"
#include "package/version/version.hpp"
#include "python/classes.hpp"
#include "python/errors.hpp"
#include "python/hold.hpp"
#include "python/instance.hpp"
#include "python/interpreter_lock.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"
#include "python/stdout_stream.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

namespace {

// Binds test_function's one parameter, `version`, from the positional and keyword arguments.
// Gives a new reference, or null with a TypeError set.
OwnedRef bind_version(PyObject* args, PyObject* kwargs) noexcept {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count > 1) {
        vedra_format(PyExc_TypeError, verbatim::too_many_positional, count);
        return {};
    }
    OwnedRef version = OwnedRef::borrow(count == 1 ? PyTuple_GET_ITEM(args, 0) : nullptr);
    if (kwargs != nullptr) {
        Py_ssize_t position = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &position, &key, &value)) {
            if (!PyUnicode_Check(key) || PyUnicode_CompareWithASCIIString(key, "version") != 0) {
                vedra_format(PyExc_TypeError, verbatim::unexpected_function_keyword, key);
                return {};
            }
            if (version) {
                vedra_set_string(PyExc_TypeError, verbatim::version_given_twice);
                return {};
            }
            version = OwnedRef::borrow(value);
        }
    }
    if (!version) {
        vedra_set_string(PyExc_TypeError, verbatim::version_missing);
    }
    return version;
}

// A writer that the interpreter ends while it takes the lock back to run the signal handlers
// holds the stream's lock: it gives it up before it parks, so that the exiting thread can still
// print.
void give_up_the_line(void*) noexcept { abandon_line(); }

// test_function(version): writes "Got version: " and the version's text as one line on the
// process's standard output (file descriptor 1, not sys.stdout).
PyObject* test_function(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&]() -> PyObject* {
        const OwnedRef version = bind_version(args, kwargs);
        if (!version) return nullptr;
        if (!PyObject_TypeCheck(version.get(), classes.version)) {
            const OwnedRef name = qualified_type_name(version.get());
            if (!name) return nullptr;
            vedra_format(PyExc_TypeError, verbatim::not_a_version, name.get());
            return nullptr;
        }

        Instance<version::Version>& instance = Instance<version::Version>::of(version.get());
        std::string line = verbatim::got_version;
        {
            // Held only while the text is copied: holds are never kept while Python code runs,
            // and signal handlers may run during the write below.
            const SharedHold hold(instance.hold());
            if (!hold) return refuse_read();
            version::write_text(line, instance.value());
        }
        line += '\n';

        // The write may block: other Python threads run meanwhile. A signal that interrupts it
        // runs the Python signal handlers, as the interpreter's own writes do; a handler that
        // raises ends the call with its exception.
        bool handler_raised = false;
        std::error_code error;
        {
            InterpreterLockReleased unlocked;
            auto run_signal_handlers = [&]() noexcept {
                unlocked.with_lock(
                    [&]() noexcept { handler_raised = vedra_check_signals() != 0; },
                    give_up_the_line, nullptr);
                return !handler_raised;
            };
            error = write_line(line, run_signal_handlers);
        }
        if (handler_raised) return nullptr;
        if (error) vedra::fault(verbatim::failed_printing + error.message());
        Py_RETURN_NONE;
    });
}

// Whether `init_tracing` has installed the process-wide log subscriber. The subscriber would write
// records of the informational level and above as lines on standard output; nothing in this
// system emits a record, so none of its settings can ever be seen: whether it is installed is all
// there is to it.
// Only touched with the interpreter lock held (threads.md).
constinit bool tracing_installed = false;

// init_tracing(): installs the subscriber, once per process; a second call is refused.
PyObject* init_tracing(PyObject*, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        if (tracing_installed) {
            vedra_set_string(PyExc_RuntimeError, verbatim::trace_dispatcher_already_set);
            return nullptr;
        }
        tracing_installed = true;
        Py_RETURN_NONE;
    });
}

// The interpreter stores method implementations as PyCFunction whatever their real signature.
template <class Function>
PyCFunction as_method(Function* function) noexcept {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyMethodDef test_function_def = {
    "test_function", as_method(&test_function), METH_VARARGS | METH_KEYWORDS,
    verbatim::test_function_doc,
};

PyMethodDef init_tracing_def = {
    "init_tracing", as_method(&init_tracing), METH_NOARGS, verbatim::init_tracing_doc,
};

}  // namespace

PyMethodDef& test_function_definition() noexcept { return test_function_def; }
PyMethodDef& init_tracing_definition() noexcept { return init_tracing_def; }

}  // namespace vedra::python
