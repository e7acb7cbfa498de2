#pragma once
// UserMsFrm: the operator accounts, a list page of toperator embedded in the
// main window (FormSlots record 11). The built-in "admin" is no row of the
// table and never shows here.
#include "pages/ListPage.h"

namespace tavrin::stock {

pages::ListPageDef AccountListDef();

class UserMsFrm : public pages::ListPage {
public:
    UserMsFrm() : ListPage(AccountListDef()) {}
};

}  // namespace tavrin::stock
