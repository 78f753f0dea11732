// The core's C interface (vedra_cffi.h), for the interpreters that call it through cffi.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "diagnostics/report.hpp"
#include "fault.hpp"
#include "package/version/grammar.hpp"
#include "package/version/version.hpp"
#include "python/verbatim.hpp"

extern "C" {
#pragma GCC visibility push(default)
#include "cffi/vedra_cffi.h"
#pragma GCC visibility pop
}

namespace vedra::cffi {

namespace {

using version::DotSeparated;
using version::Kind;
using version::Other;
using version::SemVer;
using version::TextList;
using version::Version;

// The message of the last fault reported on this thread, for `vedra_take_fault`.
thread_local std::string last_fault;

// Writes the notice first, then keeps the message for this thread. Both steps may throw, and since
// the function is noexcept an escaping exception would end the process; whatever is thrown here
// becomes VEDRA_NO_MEMORY instead.
int report_fault(const InternalFault& fault) noexcept {
    try {
        fault.write_notice();
        last_fault = fault.message();
    } catch (...) {
        return VEDRA_NO_MEMORY;
    }
    return VEDRA_FAULT;
}

// Runs `body` and turns what it throws into a result, as the Python binding's slot boundary does.
template <class Body>
int guarded(Body&& body, SourceLocation where = SourceLocation::current()) {
    // C callers cannot take a C++ exception, so entry points whose work may throw run it in here.
    // The order of the handlers matters: std::bad_alloc derives from std::exception, so its
    // handler must stand before the general one to keep its own result code.
    try {
        return body();
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
        // The GNU runtime ends the process when a forced unwind is caught and not rethrown, so
        // this handler must stay ahead of the catch-all.
        throw;  // a thread being ended: not an error of the core's
#endif
    } catch (const InternalFault& fault) {
        return report_fault(fault);
    } catch (const std::bad_alloc&) {
        return VEDRA_NO_MEMORY;
    } catch (const std::exception& error) {
        // Building the InternalFault may itself throw, and the sibling handlers do not cover an
        // exception raised inside a handler, hence the inner try.
        try {
            return report_fault(InternalFault(error.what(), where));
        } catch (...) {
            return VEDRA_NO_MEMORY;
        }
    } catch (...) {
        try {
            return report_fault(InternalFault(python::verbatim::unknown_exception, where));
        } catch (...) {
            return VEDRA_NO_MEMORY;
        }
    }
}

// Hands `text` out in memory of its own, freed by `vedra_release`.
int hand_out(std::string_view text, char** out, std::size_t* out_size) {
    // The extra byte holds the terminator and also keeps the request above zero, so that a null
    // result means only that memory ran out, even for an empty text. On that path the two outputs
    // are left unwritten.
    auto* memory = static_cast<char*>(std::malloc(text.size() + 1));
    if (memory == nullptr) return VEDRA_NO_MEMORY;
    std::memcpy(memory, text.data(), text.size());
    // The terminator is not counted in *out_size. A text with a NUL inside can be read whole only
    // by that size.
    memory[text.size()] = '\0';
    *out = memory;
    *out_size = text.size();
    return VEDRA_ACCEPTED;
}

// The bytes that a list takes in a text: its texts joined by single dots.
std::size_t joined_size(const TextList& list) {
    // The dots are one fewer than the texts; the test for an empty list keeps the unsigned
    // subtraction from wrapping. For "rc" and "1" this gives 1 + 2 + 1 = 4, the length of "rc.1".
    std::size_t size = list.empty() ? 0 : list.size() - 1;
    for (const std::string_view text : list) size += text.size();
    return size;
}

// The count of a list, -1 when it is absent.
int64_t count_of(const version::OptionalTextList& list) {
    // An absent list (-1) stays distinct from a present but empty one (0).
    return list ? static_cast<int64_t>(list->size()) : -1;
}

// Fills the numbers and counts from the value, but finds the lists' places by walking back from
// the end of the text. Spans are half-open byte ranges, and those of an absent list are not
// written, so a reader must look at fields 4 and 5 before using them.
void value_fields(std::string_view text, const SemVer& value, int64_t* fields, int64_t* spans) {
    fields[0] = static_cast<int64_t>(Kind::semver);
    fields[1] = value.major;
    fields[2] = value.minor;
    fields[3] = value.patch;
    fields[4] = count_of(value.rc);
    fields[5] = count_of(value.meta);
    // An accepted text ends with "-" and the pre-release list, then "+" and the build list, each
    // if present: the lists' places follow from their sizes.
    std::size_t end = text.size();
    // The build list comes last in the text, so it must be measured first. In "1.2.3-rc.1+b" (12
    // bytes) it spans 11 to 12, `end` then drops by 1 + 1 to 10, and the pre-release list spans 6
    // to 10.
    if (value.meta) {
        spans[2] = static_cast<int64_t>(end - joined_size(*value.meta));
        spans[3] = static_cast<int64_t>(end);
        // The added 1 steps over the "+", leaving `end` just past the pre-release list.
        end -= joined_size(*value.meta) + 1;
    }
    if (value.rc) {
        spans[0] = static_cast<int64_t>(end - joined_size(*value.rc));
        spans[1] = static_cast<int64_t>(end);
    }
}

// The slots of the pre-release list are reused here: field 4 counts the parts and the first span
// covers the whole text, in which the parts are parted by dots.
void value_fields(std::string_view text, const DotSeparated& value, int64_t* fields,
                  int64_t* spans) {
    fields[0] = static_cast<int64_t>(Kind::dot_separated);
    fields[1] = fields[2] = fields[3] = 0;
    fields[4] = static_cast<int64_t>(value.parts.size());
    fields[5] = -1;
    spans[0] = 0;
    spans[1] = static_cast<int64_t>(text.size());
    spans[2] = spans[3] = 0;
}

// Laid out as a list of one item that is the whole text, so the value itself is not needed.
void value_fields(std::string_view text, const Other&, int64_t* fields, int64_t* spans) {
    fields[0] = static_cast<int64_t>(Kind::other);
    fields[1] = fields[2] = fields[3] = 0;
    fields[4] = 1;
    fields[5] = -1;
    spans[0] = 0;
    spans[1] = static_cast<int64_t>(text.size());
    spans[2] = spans[3] = 0;
}

// Field 0 ends up naming the alternative held, never Kind::version.
void value_fields(std::string_view text, const Version& value, int64_t* fields, int64_t* spans) {
    std::visit([&](const auto& held) { value_fields(text, held, fields, spans); }, value.value);
}

template <class T>
int parse(std::string_view text, int64_t* fields, int64_t* spans) {
    T value{};
    // A refusal returns before anything is written to `fields` or `spans`.
    if (!version::parse_into(text, value)) return VEDRA_REFUSED;
    value_fields(text, value, fields, spans);
    return VEDRA_ACCEPTED;
}

// Parses the text again to record why it failed, then renders the report. VEDRA_ACCEPTED here
// means that the message was handed out, not that the text was accepted.
template <class T>
int refusal(std::string_view text, char** message, std::size_t* message_size) {
    return hand_out(diagnostics::parse_failure_error(version::kind_of<T>(), text,
                                                     version::failure_of<T>(text)),
                    message, message_size);
}

// The texts of a list whose sizes start at `sizes`, out of `texts` from `at` on.
TextList list_of(const int64_t* sizes, int64_t count, const char* texts, std::size_t& at) {
    std::vector<std::string_view> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const auto size = static_cast<std::size_t>(sizes[i]);
        items.emplace_back(texts + at, size);
        // `at` belongs to the caller and moves past each text, so a second list read with the same
        // `at` goes on where the first ended.
        at += size;
    }
    return TextList::of_texts(items);
}

// The value that `fields` describe (vedra_cffi.h).
Version value_of(const int64_t* fields, const char* texts) {
    // The sizes of the single texts follow the fixed fields, pre-release first and then build,
    // while `texts` holds the bytes end to end without dots. For "1.2.3-rc.1+b" the counts are 2
    // and 1, the sizes 2, 1, 1 and the bytes "rc1b".
    const int64_t* sizes = fields + VEDRA_FIELDS;
    std::size_t at = 0;
    switch (static_cast<Kind>(fields[0])) {
        case Kind::semver: {
            SemVer value;
            value.major = static_cast<std::uint32_t>(fields[1]);
            value.minor = static_cast<std::uint32_t>(fields[2]);
            value.patch = static_cast<std::uint32_t>(fields[3]);
            if (fields[4] >= 0) value.rc = list_of(sizes, fields[4], texts, at);
            if (fields[5] >= 0) {
                // An absent pre-release list has count -1 but takes up no sizes, so the count is
                // raised to 0 before it serves as an offset.
                value.meta = list_of(sizes + std::max<int64_t>(fields[4], 0), fields[5], texts, at);
            }
            return Version{std::move(value)};
        }
        case Kind::dot_separated:
            return Version{DotSeparated{list_of(sizes, fields[4], texts, at)}};
        case Kind::other:
            return Version{Other{std::string(texts, static_cast<std::size_t>(sizes[0]))}};
        // A described value must name a concrete alternative; Kind::version, like a number outside
        // the enumeration, ends in the fault below.
        case Kind::version: break;
    }
    fault("a value of no kind");
}

// The text form (0), the debug form (1) or the debug form of a Version holding the value (2).
std::string form_of(const Version& value, int form) {
    std::string out;
    // Form 2 writes the Version itself, wrapper included; the other forms visit the held value and
    // leave the wrapper out.
    if (form == 2) {
        version::write_debug(out, value);
        return out;
    }
    std::visit(
        [&](const auto& held) {
            if (form == 1) {
                version::write_debug(out, held);
            } else {
                version::write_text(out, held);
            }
        },
        value.value);
    return out;
}

// Makes the lookup key from the constant's own identifier, so the two cannot drift apart.
#define TEXT(name) {#name, python::verbatim::name}
struct NamedText {
    const char* name;
    const char* text;
};
constexpr NamedText fixed_texts[] = {
    TEXT(keywords_with_positional),
    TEXT(requires_arguments),
    TEXT(unexpected_keyword),
    TEXT(invalid_keyword),
    TEXT(missing_keyword),
    TEXT(invalid_input),
    TEXT(keywords_not_strings),
    TEXT(not_yet_implemented),
    TEXT(expected_kind),
    TEXT(cannot_construct),
    TEXT(not_convertible),
    TEXT(text_target),
    TEXT(sequence_target),
    TEXT(unknown_type_name),
    TEXT(str_is_not_a_list),
    TEXT(out_of_range),
    TEXT(setter_argument),
    TEXT(cannot_delete),
    TEXT(read_refused),
    TEXT(write_refused),
    TEXT(test_function_doc),
    TEXT(init_tracing_doc),
    TEXT(too_many_positional),
    TEXT(unexpected_function_keyword),
    TEXT(version_given_twice),
    TEXT(version_missing),
    TEXT(not_a_version),
    TEXT(got_version),
    TEXT(failed_printing),
    TEXT(trace_dispatcher_already_set),
    TEXT(module_doc),
    TEXT(other_interpreter),
    TEXT(after_finalization),
    TEXT(no_room_for_exit_function),
    TEXT(no_error_set),
    TEXT(internal_fault_name),
    TEXT(internal_fault_doc),
    TEXT(unknown_exception),
    TEXT(version_doc),
    TEXT(semver_doc),
    TEXT(dot_separated_doc),
    TEXT(other_doc),
    TEXT(major_doc),
    TEXT(minor_doc),
    TEXT(patch_doc),
    TEXT(rc_doc),
    TEXT(meta_doc),
    TEXT(parts_doc),
    TEXT(value_doc),
};
#undef TEXT

}  // namespace

}  // namespace vedra::cffi

using namespace vedra;
using namespace vedra::cffi;

// `out` takes VEDRA_FIELDS fields followed by four span slots. `vedra_form` expects text sizes
// after the fields instead, so this output cannot be passed to it as it stands.
int vedra_parse(int kind, const char* text, size_t size, int64_t* out) {
    const std::string_view view(text, size);
    int64_t* fields = out;
    int64_t* spans = out + VEDRA_FIELDS;
    return guarded([&] {
        switch (static_cast<version::Kind>(kind)) {
            case version::Kind::semver: return parse<version::SemVer>(view, fields, spans);
            case version::Kind::dot_separated:
                return parse<version::DotSeparated>(view, fields, spans);
            case version::Kind::other: return parse<version::Other>(view, fields, spans);
            case version::Kind::version: return parse<version::Version>(view, fields, spans);
        }
        // Reached when `kind` matches no enumerator; `guarded` turns the fault into a result code.
        fault("a parse of no kind");
    });
}

// Meant to follow a VEDRA_REFUSED from `vedra_parse`, with the same kind and text. The message
// must be given back through `vedra_release`.
int vedra_refusal(int kind, const char* text, size_t size, char** message, size_t* message_size) {
    const std::string_view view(text, size);
    return guarded([&] {
        switch (static_cast<version::Kind>(kind)) {
            case version::Kind::semver:
                return refusal<version::SemVer>(view, message, message_size);
            case version::Kind::dot_separated:
                return refusal<version::DotSeparated>(view, message, message_size);
            case version::Kind::other: return refusal<version::Other>(view, message, message_size);
            case version::Kind::version:
                return refusal<version::Version>(view, message, message_size);
        }
        fault("a refusal of no kind");
    });
}

// Rebuilds a value from its description and prints it; `debug` picks the form as in `form_of`,
// where a number other than 1 or 2 gives the text form.
int vedra_form(const int64_t* fields, const char* texts, int debug, char** form,
               size_t* form_size) {
    return guarded(
        [&] { return hand_out(form_of(value_of(fields, texts), debug), form, form_size); });
}

// Must be called on the thread that got VEDRA_FAULT, since the message is thread-local. It hands
// out a copy, and the stored message stays until a later fault replaces it.
int vedra_take_fault(char** message, size_t* message_size) {
    return guarded([&] { return hand_out(last_fault, message, message_size); });
}

// Returns static storage, which must not go to `vedra_release`, or null for an unknown name.
const char* vedra_text(const char* name) {
    for (const NamedText& entry : fixed_texts) {
        if (std::strcmp(entry.name, name) == 0) return entry.text;
    }
    return nullptr;
}

int vedra_fault(const char* message) {
    // The return type is spelled out because the body has no return statement: it would be deduced
    // as void, which `guarded` cannot return as an int.
    return guarded([&]() -> int { fault(message); });
}

// Keeps one pointer for the whole process: the first non-null object wins, and later callers get
// that one back, even when threads race. Null only asks what is kept. Nothing here resets the
// pointer or frees the object.
void* vedra_keep(void* object) {
    static std::atomic<void*> kept{nullptr};
    void* stored = nullptr;
    if (object == nullptr || kept.compare_exchange_strong(stored, object)) return kept.load();
    // The failed exchange has loaded the pointer already kept into `stored`.
    return stored;
}

// Frees with the C library that `hand_out` allocated from; null is allowed and does nothing.
void vedra_release(char* memory) { std::free(memory); }
