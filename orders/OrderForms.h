#pragma once
// The order forms made known to the main window.
namespace tavrin::orders {

// BillMsFrm (list page, record 3) and BillFrm (editor, record 2). Start-up calls it once, before the main window.
void RegisterOrderForms();

}  // namespace tavrin::orders
