#pragma once
// CustomMsFrm: the customer register, a list page of tcustom embedded in the
// main window (FormSlots record 7), with the order totals the orders keep.
#include "pages/ListPage.h"

namespace tavrin::stock {

pages::ListPageDef CustomListDef();

class CustomMsFrm : public pages::ListPage {
public:
    CustomMsFrm() : ListPage(CustomListDef()) {}
};

}  // namespace tavrin::stock
