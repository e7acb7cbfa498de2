#pragma once
// BillMsFrm: the order list page (FormSlots record 3), embedded in the main
// window. Orders newest first; new and edited orders through BillFrm; the
// order-date range search and the compound query; delete with every row of
// the deleted orders and their shares of the customers' totals; export.
#include "orders/template/ListPage.h"

namespace tavrin::orders {

pages::ListPageDef BillListDef();

class BillMsFrm : public pages::ListPage {
public:
    BillMsFrm() : ListPage(BillListDef()) {}

    // The selected orders, after the question, with their cutting, printing,
    // binding and product rows and their customers' shares: all or nothing.
    void DeleteOrders_Click();
    // The main window's top menu gets its own icon strip back after the order
    // editor, whose menu loads another, has closed.
    void RestoreMenuIcons();

protected:
    void Design() override;
    void ArrangeToolbar() override;
    void AfterAdd() override { RestoreMenuIcons(); }
    void AfterEdit(bool found) override {
        if (found) RestoreMenuIcons();
    }
};

}  // namespace tavrin::orders
