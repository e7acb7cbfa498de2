#pragma once
// The material and movement forms made known to the main window.
namespace tavrin::stock {

// WareHouseMsFrm (list page, record 12), WareHouseFrm (editor, record 13),
// CostMsFrm (list page, record 5) and CostFrm (editor, record 4). Start-up
// calls it once, before the main window.
void RegisterStockForms();

}  // namespace tavrin::stock
