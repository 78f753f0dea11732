// The four classes of `vedra.package.version`, each a table: the value an instance holds, the
// type name, the docstring, and the fields, which are the properties and the keywords of the
// keyword form in the order they are read (class_traits.hpp). Everything else, from the
// constructor rules to the slots, is the same for all four (class_object.hpp).
#include <tuple>

#include "package/version/version.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

namespace {

using version::DotSeparated;
using version::Other;
using version::SemVer;

// Exactly one of a SemVer, a DotSeparated or an Other, fixed at construction.
struct VersionClass {
    using Value = version::Version;
    static constexpr const char* type_name = "builtins.Version";
    static constexpr const char* doc = verbatim::version_doc;
    static constexpr std::tuple<> fields{};  // no keyword form, no properties
};

// Three numbers, an optional pre-release list and an optional build list.
struct SemVerClass {
    using Value = SemVer;
    static constexpr const char* type_name = "builtins.SemVer";
    static constexpr const char* doc = verbatim::semver_doc;
    static constexpr std::tuple fields{
        Field<&SemVer::major>{"major", Absent::missing_required},
        Field<&SemVer::minor>{"minor", Absent::missing_required},
        Field<&SemVer::patch>{"patch", Absent::missing_required},
        Field<&SemVer::rc>{"rc", Absent::left_empty},      // and None: no pre-release list
        Field<&SemVer::meta>{"meta", Absent::left_empty},  // and None: no build list
    };
};
static_assert(sizeof(Instance<SemVer>) <= 64, "a SemVer object fits in 64 bytes");

// A list of texts, written with dots between them.
struct DotSeparatedClass {
    using Value = DotSeparated;
    static constexpr const char* type_name = "builtins.DotSeparated";
    static constexpr const char* doc = verbatim::dot_separated_doc;
    static constexpr std::tuple fields{Field<&DotSeparated::parts>{"parts", Absent::invalid_input}};
};

// One free-form text.
struct OtherClass {
    using Value = Other;
    static constexpr const char* type_name = "builtins.Other";
    static constexpr const char* doc = verbatim::other_doc;
    static constexpr std::tuple fields{Field<&Other::value>{"value", Absent::invalid_input}};
};

}  // namespace

PyTypeObject* version_class() noexcept { return class_object<VersionClass>(); }
PyTypeObject* semver_class() noexcept { return class_object<SemVerClass>(); }
PyTypeObject* dot_separated_class() noexcept { return class_object<DotSeparatedClass>(); }
PyTypeObject* other_class() noexcept { return class_object<OtherClass>(); }

}  // namespace vedra::python
