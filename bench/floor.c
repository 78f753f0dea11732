/* The floor: the least work that any version constructor must do, as a minimal extension type.
 *
 * `Floor(text)` is one vectorcall into a static type, reads the argument's UTF-8 bytes, reads three
 * numbers from `N.N.N` and returns an object of the same size as a SemVer (48 bytes), allocated from
 * the interpreter's small-object allocator without the garbage collector and freed by its
 * deallocation slot. Its instances compare by their three numbers. It checks no more than it must
 * to stay safe: no other form, no limits beyond 32 bits, no report.
 *
 * bench/measure.py compiles it at run time against the running interpreter's headers, so that the
 * baseline is built for exactly the interpreter being measured.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdint.h>

typedef struct {
    PyObject_HEAD
    void *texts[2]; /* where a SemVer keeps its two lists */
    uint32_t numbers[3];
    uint32_t spare;
} Floor;

_Static_assert(sizeof(Floor) == 48 || sizeof(PyObject) != 16, "a Floor is as large as a SemVer");

static PyTypeObject FloorType;

/* Reads a number up to `stop` (or the end) into *number; the cursor moves past the stop. */
static int read_number(const char **cursor, const char *end, char stop, uint32_t *number) {
    const char *at = *cursor;
    uint64_t value = 0;
    if (at == end || *at < '0' || *at > '9') return 0;
    while (at != end && *at >= '0' && *at <= '9') {
        value = value * 10 + (uint64_t)(*at - '0');
        if (value > UINT32_MAX) return 0;
        ++at;
    }
    if (stop != 0) {
        if (at == end || *at != stop) return 0;
        ++at;
    } else if (at != end) {
        return 0;
    }
    *number = (uint32_t)value;
    *cursor = at;
    return 1;
}

static PyObject *floor_vectorcall(PyObject *type, PyObject *const *args, size_t nargsf,
                                  PyObject *kwnames) {
    (void)type;
    if (kwnames != NULL || PyVectorcall_NARGS(nargsf) != 1 || !PyUnicode_Check(args[0])) {
        PyErr_SetString(PyExc_TypeError, "Floor() takes one str");
        return NULL;
    }
    Py_ssize_t size;
    const char *text = PyUnicode_AsUTF8AndSize(args[0], &size);
    if (text == NULL) return NULL;
    const char *cursor = text, *end = text + size;
    uint32_t numbers[3];
    if (!read_number(&cursor, end, '.', &numbers[0]) || !read_number(&cursor, end, '.', &numbers[1]) ||
        !read_number(&cursor, end, 0, &numbers[2])) {
        PyErr_SetString(PyExc_ValueError, "not N.N.N");
        return NULL;
    }
    Floor *self = (Floor *)PyObject_Malloc(sizeof(Floor));
    if (self == NULL) return PyErr_NoMemory();
    PyObject_Init((PyObject *)self, &FloorType);
    self->texts[0] = self->texts[1] = NULL;
    self->numbers[0] = numbers[0];
    self->numbers[1] = numbers[1];
    self->numbers[2] = numbers[2];
    self->spare = 0;
    return (PyObject *)self;
}

/* Class.__new__(Class, text) and other calls that do not vectorcall. */
static PyObject *floor_new(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
    if (kwargs != NULL && PyDict_GET_SIZE(kwargs) != 0) {
        PyErr_SetString(PyExc_TypeError, "Floor() takes one str");
        return NULL;
    }
    return floor_vectorcall((PyObject *)type, &PyTuple_GET_ITEM(args, 0), (size_t)PyTuple_GET_SIZE(args),
                            NULL);
}

static void floor_dealloc(PyObject *self) { PyObject_Free(self); }

static PyObject *floor_richcompare(PyObject *left, PyObject *right, int op) {
    if (Py_TYPE(left) != &FloorType || Py_TYPE(right) != &FloorType) Py_RETURN_NOTIMPLEMENTED;
    const uint32_t *a = ((Floor *)left)->numbers, *b = ((Floor *)right)->numbers;
    int order = 0;
    for (int index = 0; index < 3 && order == 0; ++index) order = (a[index] > b[index]) - (a[index] < b[index]);
    Py_RETURN_RICHCOMPARE(order, 0, op);
}

static PyTypeObject FloorType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_floor.Floor",
    .tp_basicsize = sizeof(Floor),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_new = floor_new,
    .tp_vectorcall = floor_vectorcall,
    .tp_dealloc = floor_dealloc,
    .tp_richcompare = floor_richcompare,
};

static struct PyModuleDef floor_module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "_floor",
    .m_doc = "The least work that any version constructor must do.",
    .m_size = -1,
};

PyMODINIT_FUNC PyInit__floor(void) {
    if (PyType_Ready(&FloorType) < 0) return NULL;
    PyObject *module = PyModule_Create(&floor_module);
    if (module == NULL) return NULL;
    if (PyModule_AddObjectRef(module, "Floor", (PyObject *)&FloorType) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
