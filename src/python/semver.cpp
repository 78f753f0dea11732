// The class `SemVer`: three numbers, an optional pre-release list and an optional build list. The
// fields are its properties and, in this order, the keywords of its keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/semver.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

struct SemVerClass {
    static constexpr ClassText<version::SemVer> text{"builtins.SemVer", verbatim::semver_doc};
    static constexpr std::tuple fields{
        Field<&version::SemVer::major>{"major", Absent::missing_required, verbatim::major_doc},
        Field<&version::SemVer::minor>{"minor", Absent::missing_required, verbatim::minor_doc},
        Field<&version::SemVer::patch>{"patch", Absent::missing_required, verbatim::patch_doc},
        // Absent, or None: no pre-release list, no build list.
        Field<&version::SemVer::rc>{"rc", Absent::left_empty, verbatim::rc_doc},
        Field<&version::SemVer::meta>{"meta", Absent::left_empty, verbatim::meta_doc},
    };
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
