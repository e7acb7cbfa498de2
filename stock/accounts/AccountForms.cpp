#include "stock/accounts/AccountForms.h"

#include "app/FormSlots.h"
#include "app/Pages.h"
#include "stock/accounts/UserFrm.h"
#include "stock/accounts/UserMsFrm.h"

namespace tavrin::stock {

void RegisterAccountForms() {
    using controls::Form;
    using controls::Instance;
    app::RegisterListPage(L"UserMsFrm", app::SlotUserList, []() -> Form& { return Instance<UserMsFrm>(); });
    app::RegisterEditor(L"UserFrm", app::SlotUserEditor, []() -> Form& { return Instance<UserFrm>(); });
}

}  // namespace tavrin::stock
