/*
 * Keeps the registered forms in one function-local deque, searched linearly by name. Adding at the
 * back of a deque leaves earlier entries where they are, so a pointer from FindForm stays valid
 * after later registrations.
 */
#include "core/PageRegistry.h"

#include <utility>

namespace tavrin::core {
namespace {

std::deque<FormEntry>& Entries() {
    static std::deque<FormEntry> entries;
    return entries;
}

}  // namespace

void RegisterForm(FormEntry entry) {
    for (auto& e : Entries()) {
        if (e.formName == entry.formName) {
            e = std::move(entry);
            return;
        }
    }
    Entries().push_back(std::move(entry));
}

const FormEntry* FindForm(std::wstring_view formName) {
    for (const auto& e : Entries())
        if (e.formName == formName) return &e;
    return nullptr;
}

const std::deque<FormEntry>& RegisteredForms() { return Entries(); }

}  // namespace tavrin::core
