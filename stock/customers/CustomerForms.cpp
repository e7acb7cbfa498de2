#include "CustomerForms.h"

#include "CustomAsk.h"
#include "CustomFrm.h"
#include "CustomMsFrm.h"
#include "FormSlots.h"
#include "Pages.h"

namespace tavrin::stock {

void RegisterCustomerForms() {
    using controls::Form;
    using controls::Instance;
    app::RegisterListPage(L"CustomMsFrm", app::SlotCustomList, []() -> Form& { return Instance<CustomMsFrm>(); });
    app::RegisterEditor(L"CustomFrm", app::SlotCustomEditor, []() -> Form& { return Instance<CustomFrm>(); });
    app::RegisterEditor(L"CustomAsk", app::SlotCustomPicker, []() -> Form& { return Instance<CustomAsk>(); });
}

}  // namespace tavrin::stock
