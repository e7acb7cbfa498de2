// Conversions between COM VARIANTs and stored values.
//
// In: empty, NULL and a missing optional argument bind NULL; whole numbers of any
// width and Booleans (stored as 1 / 0) bind integers; single, double, currency
// and decimal bind doubles; dates bind the text "yyyy-mm-dd hh:mm:ss"; strings
// bind text; byte arrays bind blobs; an object is asked for its default value.
// Out: NULL -> VT_NULL, integers -> VT_I4 (VT_I8 beyond 32 bits), doubles ->
// VT_R8, text -> VT_BSTR, blobs -> VT_ARRAY | VT_UI1.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "platform/datalib/sqlite_api.h"
#include "platform/datalib/value.h"

namespace dl {

HRESULT FromVariant(const VARIANT& v, Value& out, std::wstring& error);
HRESULT ToVariant(const Value& v, VARIANT* out);
// A column of a statement's current row, as ToVariant would give its Value,
// without the Value in between (rows read once, straight from the engine).
HRESULT ColumnToVariant(const SqliteApi& a, sqlite3_stmt* s, int col, VARIANT* out);

// The values of a trailing vararg list. A list made of a single array of
// VARIANTs is that array's elements, so callers may pass one array instead.
HRESULT ValuesFromArray(SAFEARRAY* values, std::vector<Value>& out, std::wstring& error);

}  // namespace dl
