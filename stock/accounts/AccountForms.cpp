#include "stock/accounts/AccountForms.h"

#include "core/FormSlots.h"
#include "core/PageRegistry.h"
#include "stock/accounts/UserFrm.h"
#include "stock/accounts/UserMsFrm.h"

namespace tavrin::stock {

void RegisterAccountForms() {
    using controls::Form;
    using controls::Instance;
    using core::FormKind;
    // Both are the administrator's while login is on; the list page comes
    // second when a new layout reaches the pages on show.
    core::RegisterForm({L"UserMsFrm", core::SlotUserList, L"帐户管理", 1, true, FormKind::ListPage,
                        []() -> Form& { return Instance<UserMsFrm>(); }});
    core::RegisterForm({L"UserFrm", core::SlotUserEditor, L"帐户记录", 0, true, FormKind::Editor,
                        []() -> Form& { return Instance<UserFrm>(); }});
}

}  // namespace tavrin::stock
