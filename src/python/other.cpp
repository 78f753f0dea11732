// The class `Other`: one free-form text. Its one field, `value` (surface/classes.hpp), is its
// property and the keyword of its keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/other.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "surface/classes.hpp"

namespace vedra::python {

struct OtherClass {
    static constexpr ClassText<version::Other> text{"builtins.Other", surface::other_class};
    static constexpr auto fields = bind_fields<surface::other_class, &version::Other::value>();
};

PyTypeObject* make_other_class() noexcept { return make_class<OtherClass>(); }

}  // namespace vedra::python
