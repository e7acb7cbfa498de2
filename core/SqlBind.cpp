/*
 * Converts the portable bound values into the data library's list, keeping their order. It also
 * runs a large "in" delete as a series of statements of at most kInSlice values each, summing
 * their changed-row counts.
 */
#include "core/SqlBind.h"

#include <algorithm>

namespace tavrin::sql {

db::ValueList ToValueList(const std::vector<BoundValue>& values) {
    db::ValueList list;
    for (const BoundValue& v : values) {
        switch (v.kind) {
            case BoundValue::Kind::Text: list.emplace_back(v.text); break;
            case BoundValue::Kind::Integer: list.emplace_back(static_cast<long long>(v.integer)); break;
            case BoundValue::Kind::Real: list.emplace_back(v.real); break;
        }
    }
    return list;
}

HRESULT DeleteWhereIn(IDataConnection* conn, const std::wstring& table, const std::wstring& column,
                      const db::ValueList& values, long* deleted) {
    long total = 0;
    // 1,200 values run as slices of 500, 500 and 200, each with its own placeholder text. The
    // first failure returns its HRESULT at once and leaves `deleted` unset. No values means no
    // statement, `deleted` gets 0, and the result is S_OK.
    for (size_t at = 0; at < values.size(); at += kInSlice) {
        const size_t n = std::min(kInSlice, values.size() - at);
        const db::ValueList slice(values.begin() + static_cast<ptrdiff_t>(at),
                                  values.begin() + static_cast<ptrdiff_t>(at + n));
        long changed = 0;
        HRESULT hr = db::Execute(conn, DeleteWhereInText(table, column, n), slice, &changed);
        if (FAILED(hr)) return hr;
        total += changed;
    }
    if (deleted) *deleted = total;
    return S_OK;
}

}  // namespace tavrin::sql
