// The entry point `PyInit_vedra`, and the module tree it builds once per process with every
// process-wide object of the binding (threads.md):
//
//   vedra                  package, test_function, init_tracing
//   vedra.package          version
//   vedra.package.version  Version, SemVer, DotSeparated, Other
//
// The submodules are plain module objects reachable only as attributes of their parent; they are
// not entered in sys.modules.
#include "python/capi.hpp"

#include <atomic>
#include <cstdint>

#include "python/classes.hpp"
#include "python/functions.hpp"
#include "python/interpreter_lock.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "vedra",
    verbatim::module_doc,
    0,        // no per-module state
    nullptr,  // no method table: the functions are added by the initialisation
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The interpreter that initialised the module first; -1 until then. Set once, never changed.
// Atomic: it is what tells another interpreter, which may hold a lock of its own, to stay away.
constinit std::atomic<std::int64_t> owning_interpreter{-1};

// The finished top module, kept for the life of the process: importing the module again (after
// `del sys.modules['vedra']`) gives the same objects.
constinit PyObject* top_module = nullptr;

// Set at the end of the finalization of the runtime that imported the module (Py_AtExit). The
// module's objects, and every object the module keeps for the life of the process (its classes,
// names, exception class), belong to that runtime: a runtime initialised later in the same process
// cannot use them.
constinit std::atomic<bool> runtime_finalized{false};

void note_runtime_finalized() noexcept { runtime_finalized.store(true); }

// Appends `name` to the module's `__all__` (made first if missing), then sets the attribute.
bool add_object(PyObject* module, PyObject* name, PyObject* object) noexcept {
    const OwnedRef key = OwnedRef::steal(PyUnicode_InternFromString("__all__"));
    if (!key) return false;
    PyObject* dict = PyModule_GetDict(module);
    OwnedRef all = OwnedRef::borrow(PyDict_GetItemWithError(dict, key.get()));
    if (!all) {
        if (PyErr_Occurred()) return false;
        all = OwnedRef::steal(new_list(0));
        if (!all || PyDict_SetItem(dict, key.get(), all.get()) < 0) return false;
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
#ifdef Py_GIL_DISABLED
    // Safe without the interpreter lock (threads.md): importing the module leaves it off.
    if (PyUnstable_Module_SetGIL(top.get(), Py_MOD_GIL_NOT_USED) < 0) return {};
#endif
    const OwnedRef package = OwnedRef::steal(PyModule_New("package"));
    if (!package) return {};
    const OwnedRef version = OwnedRef::steal(PyModule_New("version"));
    if (!version) return {};

    struct ClassEntry {
        const char* name;
        PyTypeObject* (*make)() noexcept;
        PyTypeObject** kept;
    };
    static constexpr ClassEntry entries[] = {
        {"Version", &make_version_class, &classes.version},
        {"SemVer", &make_semver_class, &classes.semver},
        {"DotSeparated", &make_dot_separated_class, &classes.dot_separated},
        {"Other", &make_other_class, &classes.other},
    };
    for (const ClassEntry& entry : entries) {
        // A class made by an import that failed later is kept, and used again.
        if (*entry.kept == nullptr) *entry.kept = entry.make();
        auto* type = reinterpret_cast<PyObject*>(*entry.kept);
        if (type == nullptr || !add_object(version.get(), entry.name, type)) return {};
    }

    if (!add_submodule(package.get(), version.get()) || !add_submodule(top.get(), package.get()) ||
        !add_function(top.get(), test_function_definition()) ||
        !add_function(top.get(), init_tracing_definition())) {
        return {};
    }
    return top;
}

// Asks, once per process, to note the end of this runtime. False with a Python error set when the
// runtime has no room left for another exit function.
constinit bool watching_runtime_end = false;

bool watch_runtime_end() noexcept {
    if (watching_runtime_end) return true;
    if (Py_AtExit(note_runtime_finalized) != 0) {
        vedra_set_string(PyExc_ImportError, verbatim::no_room_for_exit_function);
        return false;
    }
    watching_runtime_end = true;
    return true;
}

#ifdef Py_GIL_DISABLED
// Without the interpreter lock two threads may initialise the module at once (through two names,
// say): the first builds the tree, the others wait, detached from the interpreter, as for any lock
// of the interpreter's, then find it built. With the interpreter lock nothing here runs Python
// code or lets another thread in, so the lock alone serialises them.
constinit PyMutex initialisation_mutex{};

class InitialisationLocked {
public:
    InitialisationLocked() noexcept { PyMutex_Lock(&initialisation_mutex); }
    InitialisationLocked(const InitialisationLocked&) = delete;
    InitialisationLocked& operator=(const InitialisationLocked&) = delete;
    ~InitialisationLocked() { PyMutex_Unlock(&initialisation_mutex); }
};
#else
class InitialisationLocked {
public:
    InitialisationLocked() noexcept {}
    InitialisationLocked(const InitialisationLocked&) = delete;
    InitialisationLocked& operator=(const InitialisationLocked&) = delete;
};
#endif

#if PY_VERSION_HEX >= 0x030C0000 && PY_VERSION_HEX < 0x030D0000
// CPython 3.12 runs the initialisation of a single-phase module in an isolated sub-interpreter and
// refuses the module only afterwards: the refusal is asked for first, so that such an interpreter
// neither takes the module nor builds it from its own allocator. (3.13 runs the initialisation in
// the main interpreter instead, and 3.11 has no isolated sub-interpreters.)
extern "C" int _PyImport_CheckSubinterpIncompatibleExtensionAllowed(const char* name);
#endif

PyObject* initialise() {
#if PY_VERSION_HEX >= 0x030C0000 && PY_VERSION_HEX < 0x030D0000
    if (_PyImport_CheckSubinterpIncompatibleExtensionAllowed(module_definition.m_name) < 0) {
        return nullptr;
    }
#endif
    if (runtime_finalized.load()) {
        vedra_set_string(PyExc_ImportError, verbatim::after_finalization);
        return nullptr;
    }
    const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (interpreter == -1) {
        if (!PyErr_Occurred()) {
            vedra_set_string(PyExc_SystemError, verbatim::no_error_set);
        }
        return nullptr;
    }
    std::int64_t owner = -1;
    if (!owning_interpreter.compare_exchange_strong(owner, interpreter) && owner != interpreter) {
        vedra_set_string(PyExc_ImportError, verbatim::other_interpreter);
        return nullptr;
    }
    const InitialisationLocked serialised;
    if (!watch_runtime_end()) return nullptr;
    if (top_module == nullptr) {
        // Nothing below runs Python code, with the collector held off: no finalizer can run, nor
        // end the thread, midway, and no other thread can see a half-made state.
        const CollectionHeldOff no_finalizers;
        if (!make_internal_fault_class()) return nullptr;
        top_module = build_tree().release();
        if (top_module == nullptr) return nullptr;
    }
    return Py_NewRef(top_module);
}

}  // namespace

}  // namespace vedra::python

PyMODINIT_FUNC PyInit_vedra(void) {
    return vedra::python::guarded([] { return vedra::python::initialise(); });
}
