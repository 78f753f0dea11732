// The class `SemVer`: three numbers, an optional pre-release list and an optional build list. Its
// fields (surface/classes.hpp) are its properties and, in their order, the keywords of its
// keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/semver.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "surface/classes.hpp"

namespace vedra::python {

struct SemVerClass {
    static constexpr ClassText<version::SemVer> text{"builtins.SemVer", surface::semver_class};
    static constexpr auto fields =
        bind_fields<surface::semver_class, &version::SemVer::major, &version::SemVer::minor,
                    &version::SemVer::patch, &version::SemVer::rc, &version::SemVer::meta>();
};

// The object header, two list pointers, three numbers and the hold state.
#ifdef Py_GIL_DISABLED
// The free-threaded build's header takes 32 bytes (its owning thread and two reference counts).
static_assert(sizeof(Instance<version::SemVer>) == 64, "a SemVer object takes 64 bytes");
#else
static_assert(sizeof(Instance<version::SemVer>) == 48, "a SemVer object takes 48 bytes");
#endif

PyTypeObject* make_semver_class() noexcept { return make_class<SemVerClass>(); }

}  // namespace vedra::python
