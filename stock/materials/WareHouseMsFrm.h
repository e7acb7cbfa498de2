#pragma once
// WareHouseMsFrm: the material register, a list page of tstuff embedded in
// the main window (FormSlots record 12) with each material's average price,
// stock and stock value. Every material is first registered here.
#include "pages/ListPage.h"

namespace tavrin::stock {

pages::ListPageDef MaterialListDef();

class WareHouseMsFrm : public pages::ListPage {
public:
    WareHouseMsFrm() : ListPage(MaterialListDef()) {}
};

}  // namespace tavrin::stock
