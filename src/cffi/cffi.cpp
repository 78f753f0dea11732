// The core's C interface (vedra_cffi.h), for the interpreters that call it through cffi.
#include <array>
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
#include "surface/classes.hpp"
#include "surface/verbatim.hpp"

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

// The notice goes out before the message is copied, so a copy that fails for lack of memory still
// leaves the notice written. In that case the result is VEDRA_NO_MEMORY, and `last_fault` may
// still hold an older message: only VEDRA_FAULT says that it is the current one.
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
    // The order of the handlers matters: `std::bad_alloc` is a `std::exception`, so it must be
    // caught first to give VEDRA_NO_MEMORY, and the forced unwind must be rethrown before `catch
    // (...)` can swallow it.
    try {
        return body();
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
        throw;  // a thread being ended: not an error of the core's
#endif
    } catch (const InternalFault& fault) {
        return report_fault(fault);
    } catch (const std::bad_alloc&) {
        return VEDRA_NO_MEMORY;
    } catch (const std::exception& error) {
        // Building the fault may throw in its turn, and the handlers beside this one do not catch
        // what leaves a handler, hence the inner `try`. `where` is the place that called
        // `guarded`, not the place that threw.
        try {
            return report_fault(InternalFault(error.what(), where));
        } catch (...) {
            return VEDRA_NO_MEMORY;
        }
    } catch (...) {
        try {
            return report_fault(InternalFault(verbatim::unknown_exception, where));
        } catch (...) {
            return VEDRA_NO_MEMORY;
        }
    }
}

// Hands `text` out in memory of its own, freed by `vedra_release`.
int hand_out(std::string_view text, char** out, std::size_t* out_size) {
    // The extra byte holds a closing NUL that `*out_size` does not count, so an empty text still
    // gets memory of its own. When memory runs out, neither output is written.
    auto* memory = static_cast<char*>(std::malloc(text.size() + 1));
    if (memory == nullptr) return VEDRA_NO_MEMORY;
    std::memcpy(memory, text.data(), text.size());
    memory[text.size()] = '\0';
    *out = memory;
    *out_size = text.size();
    return VEDRA_ACCEPTED;
}

// The bytes that a list takes in a text: its texts joined by single dots.
std::size_t joined_size(const TextList& list) {
    // The texts "rc" and "1" take 1 + 2 + 1 = 4 bytes, as in "rc.1". The empty list is set apart
    // because its size less one would wrap around.
    std::size_t size = list.empty() ? 0 : list.size() - 1;
    for (const std::string_view text : list) size += text.size();
    return size;
}

// A list that lies in the parsed text from byte `start` to `end`.
vedra_texts texts_at(const TextList& list, std::size_t start, std::size_t end) {
    return {static_cast<int64_t>(list.size()), static_cast<int64_t>(start), static_cast<int64_t>(end)};
}

// A count of -1 means no list at all, as distinct from a list of no texts, whose count is 0.
// `GivenTexts::optional_list` reads the mark back.
constexpr vedra_texts absent_texts{-1, 0, 0};

void put(std::string_view text, const SemVer& value, vedra_value& out) {
    out.kind = VEDRA_SEMVER;
    out.semver.major = value.major;
    out.semver.minor = value.minor;
    out.semver.patch = value.patch;
    out.semver.rc = out.semver.meta = absent_texts;
    // An accepted text ends with "-" and the pre-release list, then "+" and the build list, each
    // if present: the lists' places follow from their sizes.
    std::size_t end = text.size();
    // The places are found from the end backwards. In "1.2.3-rc.1+b" (12 bytes) the build list
    // takes 1 byte, at 11 to 12; dropping it and its "+" moves `end` to 10, and the pre-release
    // list of 4 bytes then lies at 6 to 10.
    if (value.meta) {
        out.semver.meta = texts_at(*value.meta, end - joined_size(*value.meta), end);
        end -= joined_size(*value.meta) + 1;
    }
    if (value.rc) out.semver.rc = texts_at(*value.rc, end - joined_size(*value.rc), end);
}

void put(std::string_view text, const DotSeparated& value, vedra_value& out) {
    out.kind = VEDRA_DOT_SEPARATED;
    out.dot_separated.parts = texts_at(value.parts, 0, text.size());
}

void put(std::string_view text, const Other&, vedra_value& out) {
    out.kind = VEDRA_OTHER;
    out.other.value = {1, 0, static_cast<int64_t>(text.size())};
}

// The overload for the held alternative fills `out`, so `out.kind` names what the Version holds
// and is never VEDRA_VERSION.
void put(std::string_view text, const Version& value, vedra_value& out) {
    std::visit([&](const auto& held) { put(text, held, out); }, value.value);
}

template <class T>
int parse(std::string_view text, vedra_value& out) {
    T value{};
    // A refusal leaves `out` untouched and carries no message; the caller gets that from
    // `vedra_refusal`, which parses the text again.
    if (!version::parse_into(text, value)) return VEDRA_REFUSED;
    put(text, value, out);
    return VEDRA_ACCEPTED;
}

// The text must be one that `parse` refuses for the same `T`, since `failure_of` has a failure to
// give only then. VEDRA_ACCEPTED here means that the message was handed out.
template <class T>
int refusal(std::string_view text, char** message, std::size_t* message_size) {
    return hand_out(diagnostics::parse_failure_error(version::kind_of<T>(), text,
                                                     version::failure_of<T>(text)),
                    message, message_size);
}

// The texts of a value's lists, read in the order of its fields.
class GivenTexts {
public:
    GivenTexts(const int64_t* sizes, const char* bytes) noexcept : sizes_(sizes), bytes_(bytes) {}

    // Both cursors move together and the bytes have no separators: sizes 2 and 1 over "rc1" give
    // "rc", then "1". The caller must supply a size for each text that is read.
    std::string_view next() noexcept {
        const auto size = static_cast<std::size_t>(*sizes_++);
        const std::string_view text(bytes_, size);
        bytes_ += size;
        return text;
    }
    // The count must not be negative here, as it becomes an unsigned size; `optional_list` keeps
    // the mark for an absent list away.
    TextList list(const vedra_texts& texts) {
        std::vector<std::string_view> items(static_cast<std::size_t>(texts.count));
        for (std::string_view& item : items) item = next();
        return TextList::of_texts(items);
    }
    version::OptionalTextList optional_list(const vedra_texts& texts) {
        version::OptionalTextList list;
        if (texts.count >= 0) list = this->list(texts);
        return list;
    }

private:
    const int64_t* sizes_;
    const char* bytes_;
};

// The value that `value` describes, with the texts of its lists (vedra_cffi.h).
Version value_of(const vedra_value& value, GivenTexts texts) {
    switch (value.kind) {
        case VEDRA_SEMVER: {
            SemVer semver;
            semver.major = value.semver.major;
            semver.minor = value.semver.minor;
            semver.patch = value.semver.patch;
            // These two calls must stay in this order, because each one moves the shared cursors
            // past its own texts.
            semver.rc = texts.optional_list(value.semver.rc);
            semver.meta = texts.optional_list(value.semver.meta);
            return Version{std::move(semver)};
        }
        case VEDRA_DOT_SEPARATED: return Version{DotSeparated{texts.list(value.dot_separated.parts)}};
        case VEDRA_OTHER: return Version{Other{std::string(texts.next())}};
        default: break;
    }
    // VEDRA_VERSION ends here too: a value carries the kind of what it holds, and form 2 of
    // `form_of` is what asks for the Version around it.
    fault("a value of no kind");
}

// The text form (0), the debug form (1) or the debug form of a Version holding the value (2).
std::string form_of(const Version& value, int form) {
    std::string out;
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

// The classes as the surface table gives them, in the C interface's terms.
static_assert(VEDRA_SEMVER == static_cast<int>(Kind::semver) &&
              VEDRA_DOT_SEPARATED == static_cast<int>(Kind::dot_separated) &&
              VEDRA_OTHER == static_cast<int>(Kind::other) && VEDRA_VERSION == static_cast<int>(Kind::version));
// `ClassEntry` casts these enumerators straight to int, so the numbers on both sides must agree.
static_assert(VEDRA_NUMBER == static_cast<int>(surface::FieldType::number) &&
              VEDRA_TEXT == static_cast<int>(surface::FieldType::text) &&
              VEDRA_TEXT_LIST == static_cast<int>(surface::FieldType::text_list) &&
              VEDRA_OPTIONAL_TEXT_LIST == static_cast<int>(surface::FieldType::optional_text_list));
static_assert(VEDRA_MISSING_REQUIRED == static_cast<int>(surface::Absent::missing_required) &&
              VEDRA_INVALID_INPUT == static_cast<int>(surface::Absent::invalid_input) &&
              VEDRA_LEFT_EMPTY == static_cast<int>(surface::Absent::left_empty));

// Taking the definition as a template argument makes its field count a constant that can size the
// array. The static members give `entry` an array to point at that lasts as long as the program.
template <const surface::ClassDef& Entry>
struct ClassEntry {
    static constexpr auto fields = [] {
        std::array<vedra_field, Entry.fields.size()> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            const surface::FieldDef& field = Entry.fields[i];
            out[i] = {field.name, static_cast<int>(field.type), static_cast<int>(field.absent), field.doc};
        }
        return out;
    }();
    static constexpr vedra_class entry{Entry.name, static_cast<int>(Entry.kind), Entry.doc,
                                       fields.size(), fields.data()};
};

constexpr vedra_class class_table[] = {
    ClassEntry<surface::semver_class>::entry,
    ClassEntry<surface::dot_separated_class>::entry,
    ClassEntry<surface::other_class>::entry,
    ClassEntry<surface::version_class>::entry,
};
// This catches a class added to the surface table but not here; it compares the counts only, not
// the order.
static_assert(std::size(class_table) == std::size(surface::classes));

}  // namespace

}  // namespace vedra::cffi

using namespace vedra;
using namespace vedra::cffi;

// The lists come back as byte offsets into `text`, so the caller must keep the text to read them.
int vedra_parse(int kind, const char* text, size_t size, vedra_value* out) {
    const std::string_view view(text, size);
    return guarded([&] {
        switch (kind) {
            case VEDRA_SEMVER: return parse<SemVer>(view, *out);
            case VEDRA_DOT_SEPARATED: return parse<DotSeparated>(view, *out);
            case VEDRA_OTHER: return parse<Other>(view, *out);
            case VEDRA_VERSION: return parse<Version>(view, *out);
            default: break;
        }
        fault("a parse of no kind");
    });
}

int vedra_refusal(int kind, const char* text, size_t size, char** message, size_t* message_size) {
    const std::string_view view(text, size);
    return guarded([&] {
        switch (kind) {
            case VEDRA_SEMVER: return refusal<SemVer>(view, message, message_size);
            case VEDRA_DOT_SEPARATED: return refusal<DotSeparated>(view, message, message_size);
            case VEDRA_OTHER: return refusal<Other>(view, message, message_size);
            case VEDRA_VERSION: return refusal<Version>(view, message, message_size);
            default: break;
        }
        fault("a refusal of no kind");
    });
}

// Only the counts in the lists of `value` are used here, not their offsets: the texts come from
// `sizes` and `texts`.
int vedra_form(const vedra_value* value, const int64_t* sizes, const char* texts, int form,
               char** out, size_t* out_size) {
    return guarded([&] {
        return hand_out(form_of(value_of(*value, GivenTexts(sizes, texts)), form), out, out_size);
    });
}

// This must be called on the thread that got VEDRA_FAULT. The message is copied, not cleared, and
// before any fault it is empty.
int vedra_take_fault(char** message, size_t* message_size) {
    return guarded([&] { return hand_out(last_fault, message, message_size); });
}

const vedra_class* vedra_classes() { return class_table; }

const char* vedra_text(const char* name) { return verbatim::text_named(name); }

int vedra_fault(const char* message) {
    // The lambda has no `return`, so its result type must be spelled out for `guarded` to return
    // it as an int.
    return guarded([&]() -> int { fault(message); });
}

// The first object that is not null stays for good: after keeping A, a call with B or null gives
// A. A failed exchange writes the kept object into `stored`, so threads that race all get the same
// one.
void* vedra_keep(void* object) {
    static std::atomic<void*> kept{nullptr};
    void* stored = nullptr;
    if (object == nullptr || kept.compare_exchange_strong(stored, object)) return kept.load();
    return stored;
}

// Only memory from `hand_out` belongs here, not the static table of `vedra_classes`.
void vedra_release(char* memory) { std::free(memory); }
