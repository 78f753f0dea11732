// The class `Version`: exactly one of a SemVer, a DotSeparated or an Other, fixed at construction.
// Its text argument is parsed by the Version grammar, which picks the kind; it has no keyword form
// and no properties. Everything else, from the constructor rules to the slots, is the same for the
// four classes (class_object.hpp).
#include "python/capi.hpp"

#include <tuple>

#include "package/version/version.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

struct VersionClass {
    static constexpr ClassText<version::Version> text{"builtins.Version", verbatim::version_doc};
    static constexpr std::tuple<> fields{};  // no keyword form, no properties
};

PyTypeObject* make_version_class() noexcept { return make_class<VersionClass>(); }

}  // namespace vedra::python
