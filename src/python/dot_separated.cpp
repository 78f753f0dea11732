// The class `DotSeparated`: a list of texts, written with dots between them. Its one field,
// `parts` (surface/classes.hpp), is its property and the keyword of its keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/dot_separated.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "surface/classes.hpp"

namespace vedra::python {

struct DotSeparatedClass {
    static constexpr ClassText<version::DotSeparated> text{"builtins.DotSeparated",
                                                           surface::dot_separated_class};
    static constexpr auto fields =
        bind_fields<surface::dot_separated_class, &version::DotSeparated::parts>();
};

PyTypeObject* make_dot_separated_class() noexcept { return make_class<DotSeparatedClass>(); }

}  // namespace vedra::python
