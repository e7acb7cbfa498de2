#pragma once
// The work ticket written to a file: a copy of Temple\Bill.xlsx filled with
// the cells of WorkTicketCells, saved as Export\yyyy-mm-dd工作传票<number>.xlsx.
#include <string>

#include "orders/core/Amounts.h"
#include "orders/core/OrderValues.h"
#include "pages/ListExport.h"

namespace tavrin::orders {

// ok with the file's path, or the reason nothing usable was written (an order
// number that is not plain digits, a summed cell that is not a whole number,
// a missing template, a failed write). Summed cells are read with the marks
// of `countFormat` (WorkTicketCells).
pages::ExportOutcome WriteWorkTicket(const BillValues& shown, const std::wstring& appPath,
                                     const NumberFormat& countFormat = {});

}  // namespace tavrin::orders
