#include "orders/OrderForms.h"

#include "app/FormSlots.h"
#include "app/Pages.h"
#include "orders/BillFrm.h"
#include "orders/BillMsFrm.h"

namespace tavrin::orders {

void RegisterOrderForms() {
    using controls::Form;
    using controls::Instance;
    app::RegisterListPage(L"BillMsFrm", app::SlotBillList, []() -> Form& { return Instance<BillMsFrm>(); });
    app::RegisterEditor(L"BillFrm", app::SlotBillEditor, []() -> Form& { return Instance<BillFrm>(); });
}

}  // namespace tavrin::orders
