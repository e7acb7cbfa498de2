/*
 * Adds the customer list page, editor and picker to the page registry. Each entry gives the form's
 * slot, caption, kind and a factory that returns Instance of that form.
 */
#include "stock/customers/CustomerForms.h"

#include "core/FormSlots.h"
#include "core/PageRegistry.h"
#include "stock/customers/CustomAsk.h"
#include "stock/customers/CustomFrm.h"
#include "stock/customers/CustomMsFrm.h"

namespace tavrin::stock {

void RegisterCustomerForms() {
    using controls::Form;
    using controls::Instance;
    using core::FormKind;
    // The list page comes fourth when a new layout reaches the pages on show.
    core::RegisterForm({L"CustomMsFrm", core::SlotCustomList, L"客户管理", 3, false, FormKind::ListPage,
                        []() -> Form& { return Instance<CustomMsFrm>(); }});
    // The editor and the picker pass 0 where the list page passes 3, its place among the pages on
    // show.
    core::RegisterForm({L"CustomFrm", core::SlotCustomEditor, L"客户记录", 0, false, FormKind::Editor,
                        []() -> Form& { return Instance<CustomFrm>(); }});
    core::RegisterForm({L"CustomAsk", core::SlotCustomPicker, L"客户列表查询", 0, false, FormKind::Picker,
                        []() -> Form& { return Instance<CustomAsk>(); }});
}

}  // namespace tavrin::stock
