// The class `DotSeparated`: a list of texts, written with dots between them. Its one field,
// `parts`, is its property and the keyword of its keyword form.
#include "python/capi.hpp"

#include <tuple>

#include "package/version/dot_separated.hpp"
#include "python/class_object.hpp"
#include "python/classes.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

struct DotSeparatedClass {
    static constexpr ClassText<version::DotSeparated> text{"builtins.DotSeparated",
                                                           verbatim::dot_separated_doc};
    static constexpr std::tuple fields{
        Field<&version::DotSeparated::parts>{"parts", Absent::invalid_input, verbatim::parts_doc}};
};

PyTypeObject* make_dot_separated_class() noexcept { return make_class<DotSeparatedClass>(); }

}  // namespace vedra::python
