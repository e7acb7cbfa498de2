#pragma once
// CostMsFrm: the list of material receipts and issues (tcost), a list page
// embedded in the main window (FormSlots record 5). Deleting movements takes
// their effect off the stock of their materials, in the same transaction.
#include <cstdint>
#include <vector>

#include "pages/ListPage.h"

namespace tavrin::stock {

pages::ListPageDef MovementListDef();

class CostMsFrm : public pages::ListPage {
public:
    CostMsFrm() : ListPage(MovementListDef()) {}

protected:
    // Each movement is read as stored, deleted and taken off its material's
    // stock, inside the delete's transaction.
    pages::HookResult DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids,
                                 const std::vector<long>& rows) override;
    // Tells of deleted movements whose material no longer exists.
    void AfterDelete() override;

private:
    int64_t withoutMaterial_ = 0;
};

}  // namespace tavrin::stock
