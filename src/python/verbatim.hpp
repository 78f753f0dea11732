// Every fixed text of the binding, in one table: the messages of its exceptions and faults, its
// docstrings, and the pieces that messages are made of. Python code already sees them and may
// match on them. They are exact on purpose, odd wording included: change none of them.
//
// A format is for vedra_format (PyErr_Format's rules) or PyUnicode_FromFormat; its comment names
// what fills it, in order. `%U` takes a `str` object, `%S` the `str()` of any object, `%s` UTF-8 text.
#pragma once

namespace vedra::python::verbatim {

// --- the shape of a constructor call -------------------------------------------------------------

// TypeError: keywords and positional arguments in one call.
inline constexpr const char* keywords_with_positional =
    "Constructor expects *args or **kwargs, but not both";
// ValueError: no positional argument (or, for Version, not exactly one). The class name.
inline constexpr const char* requires_arguments = "%s() requires arguments";
// TypeError: any keyword given to Version. The class name, the first key.
inline constexpr const char* unexpected_keyword =
    "%s.__new__() got an unexpected keyword argument '%S'";
// ValueError: a key that is not a field of the class. The key, the class name.
inline constexpr const char* invalid_keyword = "'%U' is an invalid keyword argument for %s()";
// TypeError: a required SemVer keyword is absent. The keyword.
inline constexpr const char* missing_keyword = "Missing required keyword argument '%s'";
// ValueError: the DotSeparated or Other keyword is absent. The keyword.
inline constexpr const char* invalid_input = "invalid input to argument '%s'";
// TypeError: a keyword that is not a `str` (in a dict passed with `**`).
inline constexpr const char* keywords_not_strings = "keywords must be strings";
// The internal fault of two or more positional arguments.
inline constexpr const char* not_yet_implemented = "not yet implemented";

// --- the single argument of a constructor --------------------------------------------------------

// TypeError: a Version that holds another kind. The class name, the Version's debug form as a
// `str` (made with PyUnicode_FromStringAndSize: a debug form may hold any character).
inline constexpr const char* expected_kind = "Expected %s; found %U";
// TypeError: an argument of any other type. The class name, the type's name (`__name__`).
inline constexpr const char* cannot_construct = "Cannot construct %s from type '%U'";

// --- the value conversions and the properties ----------------------------------------------------

// TypeError: a conversion refuses an object. Its type's qualified name, the target below.
inline constexpr const char* not_convertible = "'%U' object cannot be converted to '%s'";
// The target named when the text conversion refuses an object ("... to 'PyString'").
inline constexpr const char* text_target = "PyString";
// The target named when the text-list conversion refuses an object that is not a sequence.
inline constexpr const char* sequence_target = "Sequence";
// The name put in place of a type name that cannot be had.
inline constexpr const char* unknown_type_name = "<failed to extract type name>";
// TypeError: the text-list conversion refusing a `str` (a text is never split into characters).
inline constexpr const char* str_is_not_a_list = "Can't extract `str` to `Vec`";
// OverflowError: a number outside 0 to 4294967295 that fits a C long.
inline constexpr const char* out_of_range = "out of range integral type conversion attempted";
// The prefix of a setter's TypeError. The property name, the conversion's message as a `str`.
inline constexpr const char* setter_argument = "argument 'new_%s': %U";
// AttributeError: `del` of a property.
inline constexpr const char* cannot_delete = "can't delete attribute";

// A refused shared hold (a read) and a refused exclusive hold (a write): RuntimeError.
inline constexpr const char* read_refused = "Already mutably borrowed";
inline constexpr const char* write_refused = "Already borrowed";

// --- the module functions ------------------------------------------------------------------------

inline constexpr const char* test_function_doc = "test_function(version)\n--\n\n";
inline constexpr const char* init_tracing_doc = "init_tracing()\n--\n\n";
// TypeError, binding test_function's arguments. The number of positional arguments (`%zd`).
inline constexpr const char* too_many_positional =
    "test_function() takes 1 positional arguments but %zd were given";
// TypeError: the keyword.
inline constexpr const char* unexpected_function_keyword =
    "test_function() got an unexpected keyword argument '%S'";
inline constexpr const char* version_given_twice =
    "test_function() got multiple values for argument 'version'";
inline constexpr const char* version_missing =
    "test_function() missing 1 required positional argument: 'version'";
// TypeError: the argument is no Version. Its type's qualified name.
inline constexpr const char* not_a_version =
    "argument 'version': '%U' object cannot be converted to 'Version'";
// The start of test_function's line, and of the internal fault of a failed write (followed by
// the system's description of the error).
inline constexpr const char* got_version = "Got version: ";
inline constexpr const char* failed_printing = "failed printing to stdout: ";
// RuntimeError: a second `init_tracing`.
inline constexpr const char* trace_dispatcher_already_set =
    "a global default trace dispatcher has already been set";

// --- the module and the slot boundary ------------------------------------------------------------

inline constexpr const char* module_doc =
    "Typed software versions for Python, with a native implementation: parse version text, print "
    "it back and compare versions.";
// ImportError: an import in a second interpreter of the process.
inline constexpr const char* other_interpreter =
    "vedra does not support sub-interpreters: sub-interpreters are not supported, and the module "
    "already belongs to another interpreter of this process";
// ImportError: an import after the Python runtime that first imported the module was finalized.
inline constexpr const char* after_finalization =
    "vedra cannot be initialised again in this process: the Python runtime that first imported "
    "it has been finalized, and the module's objects belonged to it";
// ImportError: Py_AtExit refused the function that notes the end of the runtime.
inline constexpr const char* no_room_for_exit_function =
    "vedra cannot be initialised: the Python runtime has no room left for another exit function";
// SystemError: the interpreter gave no identifier and no error.
inline constexpr const char* no_error_set = "attempted to fetch exception but none was set";

// The class of internal faults: its full name and its docstring.
inline constexpr const char* internal_fault_name = "builtins.InternalFault";
inline constexpr const char* internal_fault_doc =
    "Raised when the native code of the vedra module meets an internal fault.\n"
    "\n"
    "Like SystemExit, it derives from BaseException rather than from Exception, so that it "
    "usually propagates all the way up instead of being caught by `except Exception`.";
// The internal fault of a C++ exception that is not a std::exception.
inline constexpr const char* unknown_exception = "unknown C++ exception";

// --- the classes ---------------------------------------------------------------------------------

// The class docstrings: the text signature, a line "--", an empty line and the documentation.
inline constexpr const char* version_doc =
    "Version(*args)\n--\n\nPython wrapper around a [`Version`]";
inline constexpr const char* semver_doc =
    "SemVer(*args, **kwargs)\n--\n\nPython wrapper type for [`SemVer`]";
inline constexpr const char* dot_separated_doc =
    "DotSeparated(*args, **kwargs)\n--\n\nPython wrapper around [`DotSeparated`]";
inline constexpr const char* other_doc =
    "Other(*args, **kwargs)\n--\n\nPython wrapper around the [`Other`] version type";

// The property docstrings, word for word those of the stubs (stubs/vedra/package/version.pyi).
inline constexpr const char* major_doc =
    "The first number, an int from 0 to 4294967295.\n"
    "\n"
    "Assign an int in that range, or any object with ``__index__``.";
inline constexpr const char* minor_doc =
    "The second number, an int from 0 to 4294967295.\n"
    "\n"
    "Assign an int in that range, or any object with ``__index__``.";
inline constexpr const char* patch_doc =
    "The third number, an int from 0 to 4294967295.\n"
    "\n"
    "Assign an int in that range, or any object with ``__index__``.";
inline constexpr const char* rc_doc =
    "The pre-release identifiers after \"-\", or None when there is no pre-release part.\n"
    "\n"
    "An empty list is a present, empty pre-release part (text \"1.2.3-\"). Each read returns a\n"
    "new list; changing it does not change the version. Assign any sequence of ``str`` (not a\n"
    "``str`` itself), or None to remove the part.";
inline constexpr const char* meta_doc =
    "The build-metadata identifiers after \"+\", or None when there is no build part.\n"
    "\n"
    "Never takes part in comparisons. Each read returns a new list; changing it does not change\n"
    "the version. Assign any sequence of ``str`` (not a ``str`` itself), or None to remove the\n"
    "part.";
inline constexpr const char* parts_doc =
    "The parts between the dots, in order, each a ``str``.\n"
    "\n"
    "Each read returns a new list; changing it does not change the version. Assign any\n"
    "sequence of ``str`` (not a ``str`` itself) to replace them all.";
inline constexpr const char* value_doc =
    "The text of the version, a ``str``.\n"
    "\n"
    "Assign any ``str``; it is stored as it is, without applying the grammar.";

}  // namespace vedra::python::verbatim
