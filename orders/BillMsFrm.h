#pragma once
// BillMsFrm: the order list page (FormSlots record 3), embedded in the main
// window. Orders newest first; new and edited orders through BillFrm; the
// order-date range search and the compound query; delete with every row of
// the deleted orders and their shares of the customers' totals; export.
#include "pages/ListPage.h"

namespace tavrin::orders {

pages::ListPageDef BillListDef();

class BillMsFrm : public pages::ListPage {
public:
    BillMsFrm() : ListPage(BillListDef()) {}

    // The main window's top menu gets its own icon strip back after the order
    // editor, whose menu loads another, has closed.
    void RestoreMenuIcons();

protected:
    void ArrangeToolbar() override;
    // The selected orders go with their cutting, printing, binding and product
    // rows and their shares of the customers' totals, read from the stored orders.
    pages::HookResult DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids,
                                 const std::vector<long>& rows) override;
    void AfterAdd() override { RestoreMenuIcons(); }
    void AfterEdit(bool found) override {
        if (found) RestoreMenuIcons();
    }
};

}  // namespace tavrin::orders
