// The class `Other`: one free-form text. Its one field, `value`, is its property and the keyword
// of its keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/other.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

struct OtherClass {
    static constexpr ClassText<version::Other> text{"builtins.Other", verbatim::other_doc};
    static constexpr std::tuple fields{
        Field<&version::Other::value>{"value", Absent::invalid_input, verbatim::value_doc}};
};

PyTypeObject* make_other_class() noexcept { return make_class<OtherClass>(); }

}  // namespace vedra::python
