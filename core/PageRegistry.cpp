#include "core/PageRegistry.h"

#include <vector>

namespace tavrin::core {
namespace {

std::vector<PageEntry>& ListPages() {
    static std::vector<PageEntry> pages;
    return pages;
}
std::vector<PageEntry>& Editors() {
    static std::vector<PageEntry> editors;
    return editors;
}

void Put(std::vector<PageEntry>& table, std::wstring name, int16_t slot, std::function<controls::Form&()> instance) {
    for (auto& e : table) {
        if (e.formName == name) {
            e.slot = slot;
            e.instance = std::move(instance);
            return;
        }
    }
    table.push_back({std::move(name), slot, std::move(instance)});
}

const PageEntry* Find(const std::vector<PageEntry>& table, std::wstring_view name) {
    for (const auto& e : table)
        if (e.formName == name) return &e;
    return nullptr;
}

}  // namespace

void RegisterListPage(std::wstring formName, int16_t slot, std::function<controls::Form&()> instance) {
    Put(ListPages(), std::move(formName), slot, std::move(instance));
}
void RegisterEditor(std::wstring formName, int16_t slot, std::function<controls::Form&()> instance) {
    Put(Editors(), std::move(formName), slot, std::move(instance));
}
const PageEntry* FindListPage(std::wstring_view formName) { return Find(ListPages(), formName); }
const PageEntry* FindEditor(std::wstring_view formName) { return Find(Editors(), formName); }

}  // namespace tavrin::core
