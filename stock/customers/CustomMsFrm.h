#pragma once
// CustomMsFrm: the customer register, a list page of tcustom embedded in the
// main window (FormSlots record 7), with the order totals the orders keep.
#include "ListPage.h"

namespace tavrin::stock {

pages::ListPageSpec CustomListSpec();

class CustomMsFrm : public pages::ListPage {
public:
    CustomMsFrm() : ListPage(CustomListSpec()) {}
};

}  // namespace tavrin::stock
