#pragma once
// The statements of core/Sql.h run through the data library: bound values as
// the library binds them, and a "where … in" over many values in slices.
#include <string>
#include <vector>

#include "core/Sql.h"
#include "platform/datalib/db.h"

namespace tavrin::sql {

// The values of a statement as the data library binds them, in the same order.
db::ValueList ToValueList(const std::vector<BoundValue>& values);

// "delete from table where column in (...)" for every value, kInSlice per
// statement. The slices share the caller's transaction: open one around the
// call when they must go together. `deleted` gets the rows removed.
HRESULT DeleteWhereIn(IDataConnection* conn, const std::wstring& table, const std::wstring& column,
                      const db::ValueList& values, long* deleted = nullptr);

}  // namespace tavrin::sql
