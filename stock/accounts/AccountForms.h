#pragma once
// The account forms made known to the main window.
namespace tavrin::stock {

// UserMsFrm (list page, record 11) and UserFrm (editor, record 10). Start-up
// calls it once, before the main window.
void RegisterAccountForms();

}  // namespace tavrin::stock
