#include "orders/OrderForms.h"

#include "core/FormSlots.h"
#include "core/PageRegistry.h"
#include "orders/BillFrm.h"
#include "orders/BillMsFrm.h"

namespace tavrin::orders {

void RegisterOrderForms() {
    using controls::Form;
    using controls::Instance;
    using core::FormKind;
    // The list page comes first when a new layout reaches the pages on show.
    core::RegisterForm({L"BillMsFrm", core::SlotBillList, L"订单管理", 0, false, FormKind::ListPage,
                        []() -> Form& { return Instance<BillMsFrm>(); }});
    core::RegisterForm({L"BillFrm", core::SlotBillEditor, L"订单记录", 0, false, FormKind::Editor,
                        []() -> Form& { return Instance<BillFrm>(); }});
}

}  // namespace tavrin::orders
