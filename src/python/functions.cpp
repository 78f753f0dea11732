#include "python/functions.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fault.hpp"
#include "package/version/version.hpp"
#include "python/classes.hpp"
#include "python/errors.hpp"
#include "python/instance.hpp"
#include "python/interpreter_lock.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"
#include "surface/verbatim.hpp"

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
        // Other threads wait for the mapping's critical section while it is walked; only a refusal,
        // which ends the walk, may run Python code (the `str()` of a key that is not a `str`).
        const ObjectLocked locked(kwargs);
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

// The lock of the lines that test_function writes on the process's standard output, so that lines
// of concurrent callers never mix: a plain mutex and, per thread, how deep that thread holds it. It
// is re-entrant (a signal handler run during a write may write a line of its own, which goes out
// before the rest of the interrupted one); counting by hand rather than using a recursive mutex
// keeps it usable after fork, where the forking thread lives on under another thread id.
std::mutex line_mutex;
thread_local unsigned line_depth = 0;

// Only the forking thread lives on in a child process: the lock held by any other thread at the
// fork would never be released, so the child starts with a free one.
void free_line_lock_in_child() noexcept {
    if (line_depth == 0) new (&line_mutex) std::mutex();
}

[[maybe_unused]] const bool child_handler_registered =
    pthread_atfork(nullptr, nullptr, free_line_lock_in_child) == 0;

class LineLock {
public:
    LineLock() {
        if (line_depth == 0) line_mutex.lock();
        ++line_depth;
    }
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;
    ~LineLock() {
        if (--line_depth == 0) line_mutex.unlock();
    }
};

// A writer that the interpreter ends while it takes the lock back to run the signal handlers
// never finishes its line: it gives up the line lock, however deep it holds it, before it parks,
// so that the other writers (the exiting thread among them) go on.
void give_up_the_line(void*) noexcept {
    if (line_depth == 0) return;
    line_depth = 0;
    line_mutex.unlock();
}

// Writes the whole of `line` to file descriptor 1 under the line lock. When a signal interrupts a
// write before any byte of it went out, `on_interrupt()` says whether to try again. Gives the error
// of a failed write, or std::errc::interrupted when `on_interrupt` gave up.
template <class OnInterrupt>
[[nodiscard]] std::error_code write_line(std::string_view line, OnInterrupt&& on_interrupt) {
    const LineLock lock;
    while (!line.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
        if (written >= 0) {
            line.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return {errno, std::generic_category()};
        } else if (!on_interrupt()) {
            return std::make_error_code(std::errc::interrupted);
        }
    }
    return {};
}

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

        // Held only while the text is copied: signal handlers may run during the write below.
        std::string line = verbatim::got_version;
        const std::optional<bool> copied =
            read_value<version::Version>(version.get(), [&](const version::Version& value) {
                version::write_text(line, value);
                return true;
            });
        if (!copied) return nullptr;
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
// there is to it. Atomic: of two threads that call `init_tracing` at once, on a free-threaded build
// too, exactly one installs it.
constinit std::atomic<bool> tracing_installed{false};

// init_tracing(): installs the subscriber, once per process; a second call is refused.
PyObject* init_tracing(PyObject*, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        if (tracing_installed.exchange(true)) {
            vedra_set_string(PyExc_RuntimeError, verbatim::trace_dispatcher_already_set);
            return nullptr;
        }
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
