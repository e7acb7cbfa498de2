#pragma once
// The customer forms made known to the main window and the query builder
// through the page registry.
namespace tavrin::stock {

// CustomMsFrm (list page, record 7), CustomFrm (editor, record 6) and
// CustomAsk (picker, record 8). Start-up calls it once, before the main window.
void RegisterCustomerForms();

}  // namespace tavrin::stock
