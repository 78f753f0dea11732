// The class `Version`: exactly one of a SemVer, a DotSeparated or an Other, fixed at construction.
// Its text argument is parsed by the Version grammar, which picks the kind; it has no keyword form
// and no properties. Everything else, from the constructor rules to the slots, is the same for the
// four classes (class_object.hpp).
#include "python/capi.hpp"

#include <tuple>

#include "package/version/version.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "surface/classes.hpp"

namespace vedra::python {

struct VersionClass {
    static constexpr ClassText<version::Version> text{"builtins.Version", surface::version_class};
    static constexpr auto fields = bind_fields<surface::version_class>();  // none: no keyword form
};

PyTypeObject* make_version_class() noexcept { return make_class<VersionClass>(); }

}  // namespace vedra::python
