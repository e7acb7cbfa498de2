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
    core::RegisterListPage(L"CustomMsFrm", core::SlotCustomList, []() -> Form& { return Instance<CustomMsFrm>(); });
    core::RegisterEditor(L"CustomFrm", core::SlotCustomEditor, []() -> Form& { return Instance<CustomFrm>(); });
    core::RegisterEditor(L"CustomAsk", core::SlotCustomPicker, []() -> Form& { return Instance<CustomAsk>(); });
}

}  // namespace tavrin::stock
