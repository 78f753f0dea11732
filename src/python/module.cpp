// The entry point `PyInit_vedra` and the module tree it builds once per process:
//
//   vedra                  package, test_function, init_tracing
//   vedra.package          version
//   vedra.package.version  Version, SemVer, DotSeparated, Other
//
// The submodules are plain module objects reachable only as attributes of their parent; they are
// not entered in sys.modules.
#include <atomic>
#include <cstdint>

#include "python/classes.hpp"
#include "python/functions.hpp"
#include "python/once.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"
#include "python/verbatim.hpp"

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
constinit FirstStored<std::int64_t, -1> owning_interpreter;

// The finished top module, kept for the life of the process. The import system runs one import
// of the module at a time; should two builds meet all the same (a finalizer that imports the
// module while it is built), the first tree stored wins and the other is dropped: both hold the
// same class objects, which are made once per process as well.
constinit ObjectCell module_cell;

// Set at the end of the finalization of the runtime that imported the module (Py_AtExit). The
// module's objects, and every object the module keeps for the life of the process (its classes,
// names, exception class), belong to that runtime: a runtime initialised later in the same process
// cannot use them.
constinit std::atomic<bool> runtime_finalized{false};

void note_runtime_finalized() noexcept { runtime_finalized.store(true); }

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

// Remembers, once per process, to note the end of this runtime. False with a Python error set when
// the runtime has no room left for another exit function.
constinit FirstStored<bool, false> watching_runtime_end;

bool watch_runtime_end() noexcept {
    // Guarded by the interpreter lock: nothing between the test and the store runs Python code.
    if (watching_runtime_end.get()) return true;
    if (Py_AtExit(note_runtime_finalized) != 0) {
        vedra_set_string(PyExc_ImportError, verbatim::no_room_for_exit_function);
        return false;
    }
    static_cast<void>(watching_runtime_end.offer(true));
    return true;
}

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
    if (owning_interpreter.offer(interpreter) != interpreter) {
        vedra_set_string(PyExc_ImportError, verbatim::other_interpreter);
        return nullptr;
    }
    if (!watch_runtime_end()) return nullptr;
    const CollectionHeldOff no_finalizers;
    PyObject* module = module_cell.get_or_make(build_tree);
    return module != nullptr ? Py_NewRef(module) : nullptr;
}

}  // namespace

}  // namespace vedra::python

PyMODINIT_FUNC PyInit_vedra(void) {
    return vedra::python::guarded([] { return vedra::python::initialise(); });
}
