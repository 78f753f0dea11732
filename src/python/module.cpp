// The entry point `PyInit_vedra` and the module tree it builds once per process:
//
//   vedra                  package, test_function, init_tracing
//   vedra.package          version
//   vedra.package.version  Version, SemVer, DotSeparated, Other
//
// The submodules are plain module objects reachable only as attributes of their parent; they are
// not entered in sys.modules.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "python/classes.hpp"
#include "python/functions.hpp"
#include "python/interpreter_lock.hpp"
#include "python/once.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"

namespace vedra::python {

namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "vedra",
    "Typed software versions for Python, with a native implementation: parse version text, print "
    "it back and compare versions.",
    0,        // no per-module state
    nullptr,  // no method table: the functions are added by the initialisation
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The interpreter that initialised the module first; -1 until then. Set once, never changed.
constinit FirstStored<std::int64_t, -1> owning_interpreter;

// The finished top module, filled once per process and kept for its life. Unlike what once.hpp
// makes, the tree is built by one thread only: `filling` is set while it builds, and the others
// wait for it without holding the interpreter lock, then take its module. The mutex is never
// held while waiting for the interpreter lock, so taking it with that lock held is safe.
struct ModuleCell {
    std::atomic<PyObject*> module{nullptr};
    std::mutex mutex;
    std::condition_variable filled;
    bool filling = false;
    std::thread::id filler;
};
ModuleCell cell;

constinit InternedName all_name{"__all__"};

// Appends `name` to the module's `__all__` (made first if missing), then sets the attribute.
bool add_object(PyObject* module, PyObject* name, PyObject* object) noexcept {
    PyObject* key = all_name.object();
    if (key == nullptr) return false;
    PyObject* dict = PyModule_GetDict(module);
    OwnedRef all = OwnedRef::borrow(PyDict_GetItemWithError(dict, key));
    if (!all) {
        if (PyErr_Occurred()) return false;
        all = OwnedRef::steal(PyList_New(0));
        if (!all || PyDict_SetItem(dict, key, all.get()) < 0) return false;
    }
    if (PyList_Append(all.get(), name) < 0) return false;
    return PyObject_SetAttr(module, name, object) == 0;
}

bool add_object(PyObject* module, const char* name, PyObject* object) noexcept {
    const OwnedRef key = OwnedRef::steal(PyUnicode_FromString(name));
    return key && add_object(module, key.get(), object);
}

// Adds `child` to `parent` under the child's own `__name__`.
bool add_submodule(PyObject* parent, PyObject* child) noexcept {
    const OwnedRef name = OwnedRef::steal(PyModule_GetNameObject(child));
    return name && add_object(parent, name.get(), child);
}

// Adds a built-in function bound to `module`, whose `__module__` is the module's name.
bool add_function(PyObject* module, PyMethodDef& definition) noexcept {
    const OwnedRef module_name = OwnedRef::steal(PyModule_GetNameObject(module));
    if (!module_name) return false;
    const OwnedRef function =
        OwnedRef::steal(PyCFunction_NewEx(&definition, module, module_name.get()));
    return function && add_object(module, definition.ml_name, function.get());
}

// Builds the whole tree; on failure the partly built objects are released and the error of the
// failing operation stays set.
OwnedRef build_tree() noexcept {
    OwnedRef top = OwnedRef::steal(PyModule_Create(&module_definition));
    if (!top) return {};
    const OwnedRef package = OwnedRef::steal(PyModule_New("package"));
    if (!package) return {};
    const OwnedRef version = OwnedRef::steal(PyModule_New("version"));
    if (!version) return {};

    struct ClassEntry {
        const char* name;
        PyTypeObject* (*get)() noexcept;
    };
    static constexpr ClassEntry classes[] = {
        {"Version", &version_class},
        {"SemVer", &semver_class},
        {"DotSeparated", &dot_separated_class},
        {"Other", &other_class},
    };
    for (const ClassEntry& entry : classes) {
        PyTypeObject* type = entry.get();
        if (type == nullptr) return {};
        if (!add_object(version.get(), entry.name, reinterpret_cast<PyObject*>(type))) return {};
    }

    if (!add_submodule(package.get(), version.get()) || !add_submodule(top.get(), package.get()) ||
        !add_function(top.get(), test_function_definition()) ||
        !add_function(top.get(), init_tracing_definition())) {
        return {};
    }
    return top;
}

// Marks the cell as being filled by this thread; on the way out, whatever happened, marks it free
// again and wakes the threads that wait for it.
class FillingGuard {
public:
    explicit FillingGuard(std::unique_lock<std::mutex>& lock) : lock_(lock) {
        cell.filling = true;
        cell.filler = std::this_thread::get_id();
        lock_.unlock();
    }
    FillingGuard(const FillingGuard&) = delete;
    FillingGuard& operator=(const FillingGuard&) = delete;
    ~FillingGuard() {
        lock_.lock();
        cell.filling = false;
        cell.filler = std::thread::id();
        lock_.unlock();
        cell.filled.notify_all();
    }

private:
    std::unique_lock<std::mutex>& lock_;
};

// Fills the cell once per process (or waits for the thread that fills it) and returns a new
// reference to the module. A failed filling leaves the cell empty, so a later import can retry.
PyObject* module_from_cell() {
    std::unique_lock lock(cell.mutex);
    while (cell.filling) {
        if (cell.filler == std::this_thread::get_id()) {
            PyErr_SetString(PyExc_ImportError,
                            "vedra is imported again while this thread is initialising it");
            return nullptr;
        }
        lock.unlock();
        {
            const InterpreterLockReleased unlocked;
            std::unique_lock wait_lock(cell.mutex);
            cell.filled.wait(wait_lock, [] { return !cell.filling; });
            // `wait_lock` is released before the interpreter lock is taken back.
        }
        lock.lock();
    }
    if (PyObject* module = cell.module.load(std::memory_order_acquire)) return Py_NewRef(module);

    {
        const FillingGuard filling(lock);
        OwnedRef module = build_tree();
        if (!module) return nullptr;
        cell.module.store(module.release(), std::memory_order_release);  // the cell's reference
    }
    return Py_NewRef(cell.module.load(std::memory_order_acquire));
}

PyObject* initialise() {
    const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (interpreter == -1) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        }
        return nullptr;
    }
    if (owning_interpreter.offer(interpreter) != interpreter) {
        PyErr_SetString(PyExc_ImportError,
                        "vedra does not support sub-interpreters: sub-interpreters are not "
                        "supported, and the module already belongs to another interpreter of "
                        "this process");
        return nullptr;
    }
    if (!watch_interpreter_exit()) return nullptr;
    if (PyObject* module = cell.module.load(std::memory_order_acquire)) return Py_NewRef(module);
    return module_from_cell();
}

}  // namespace

}  // namespace vedra::python

PyMODINIT_FUNC PyInit_vedra(void) {
    return vedra::python::guarded([] { return vedra::python::initialise(); });
}
