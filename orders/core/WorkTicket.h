#pragma once
// The work ticket: where each value the order editor shows goes on the
// workshop's sheet, the cutting and printing totals, and the ticket's file
// name. The cells come in the order they are written; a later cell replaces
// an earlier one of the same address (an eleventh cutting row shares row 20
// with the totals).
#include <string>
#include <string_view>
#include <vector>

#include "core/Sql.h"
#include "orders/core/Amounts.h"
#include "orders/core/OrderValues.h"

namespace tavrin::orders {

struct SheetCell {
    std::wstring address;
    sql::BoundValue value;  // Text, or Integer for the totals written as numbers
    bool operator==(const SheetCell&) const = default;
};

// First sheet rows of the two grids and the rows of their totals.
inline constexpr int kTicketCutRow = 10;
inline constexpr int kTicketCutTotalRow = 20;
inline constexpr int kTicketPrintRow = 23;
inline constexpr int kTicketPrintTotalRow = 33;

// Every cell of the ticket for what the editor shows, in writing order.
// `footer` is the whole text of A46. Each summed cell adds its count as
// core::ReadCount reads it with `fmt` (the user's region where the editor
// exports); a text that is not a number, or one beyond 32 bits, adds nothing;
// the sums themselves are 64-bit. A summed cell holding a number with a
// fraction cannot be added without rounding it: `refusal`, when given, then
// names the first such cell and the ticket is not to be written.
std::vector<SheetCell> WorkTicketCells(const BillValues& shown, std::wstring_view footer, const NumberFormat& fmt = {},
                                       std::wstring* refusal = nullptr);

// "工作传票<number>.xlsx", which the export puts after the date
// ("yyyy-mm-dd工作传票27.xlsx"); empty when the number is not plain digits.
std::wstring WorkTicketFileName(std::wstring_view billNo);

}  // namespace tavrin::orders
