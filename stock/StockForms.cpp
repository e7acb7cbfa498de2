/*
 * Registers the two stock list pages and their two editors with the page registry. Each entry
 * gives a name, slot, caption, position, flag and kind, plus a lambda that hands back the form
 * from Instance. List pages get positions 2 and 4 and editors get 0. The flag is false for all
 * four, where the account forms pass true to keep theirs for the administrator.
 */
#include "stock/StockForms.h"

#include "core/FormSlots.h"
#include "core/PageRegistry.h"
#include "stock/materials/WareHouseFrm.h"
#include "stock/materials/WareHouseMsFrm.h"
#include "stock/movements/CostFrm.h"
#include "stock/movements/CostMsFrm.h"

namespace tavrin::stock {

void RegisterStockForms() {
    using controls::Form;
    using controls::Instance;
    using core::FormKind;
    // A new layout reaches the material list third and the movement list fifth.
    core::RegisterForm({L"WareHouseMsFrm", core::SlotStuffList, L"库存耗材管理", 2, false, FormKind::ListPage,
                        []() -> Form& { return Instance<WareHouseMsFrm>(); }});
    core::RegisterForm({L"WareHouseFrm", core::SlotStuffEditor, L"库存耗材记录", 0, false, FormKind::Editor,
                        []() -> Form& { return Instance<WareHouseFrm>(); }});
    core::RegisterForm({L"CostMsFrm", core::SlotCostList, L"耗材进出管理", 4, false, FormKind::ListPage,
                        []() -> Form& { return Instance<CostMsFrm>(); }});
    core::RegisterForm({L"CostFrm", core::SlotCostEditor, L"耗材进出记录", 0, false, FormKind::Editor,
                        []() -> Form& { return Instance<CostFrm>(); }});
}

}  // namespace tavrin::stock
