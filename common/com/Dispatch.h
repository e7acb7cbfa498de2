#pragma once
// Helpers for hand-written IDispatch::Invoke: arguments by value or by reference,
// omitted optionals, coercion (numbers where text is expected and so on), and
// writing results back into by-reference arguments.
#include <windows.h>
#include <oleauto.h>
#include <string>

#include "common/com/ComPtr.h"

namespace tavrin::com {

class DispArgs {
public:
    DispArgs(DISPPARAMS* params, UINT* argErr) : p_(params), argErr_(argErr) {}

    // Positional arguments (the value of a property put included).
    UINT Count() const { return p_ ? p_->cArgs : 0; }
    // Fails with DISP_E_BADPARAMCOUNT outside [minArgs, maxArgs] and DISP_E_NONAMEDARGS
    // for named arguments other than the value of a put.
    HRESULT Check(UINT minArgs, UINT maxArgs) const;
    // The argument in declaration order (0 = first), nullptr when absent.
    VARIANT* At(UINT i) const;
    // True when the argument was passed and is not the "omitted" marker.
    bool Has(UINT i) const;

    // Coerced reads. On failure they set the error index and return the error.
    HRESULT I2(UINT i, short& out) const;
    HRESULT I4(UINT i, long& out) const;
    HRESULT Bool(UINT i, bool& out) const;
    HRESULT Str(UINT i, std::wstring& out) const;
    // Objects: VT_UNKNOWN, VT_DISPATCH (or by reference); VT_EMPTY/VT_NULL/Nothing give null.
    HRESULT Object(UINT i, REFIID iid, void** out) const;
    // Argument i converted to vt into out (initialised here; the caller clears it).
    HRESULT Coerce(UINT i, VARTYPE vt, VARIANT& out) const;

    // Writes a value back into a by-reference argument; by-value arguments are left alone.
    void WriteI2(UINT i, short v) const;
    void WriteI4(UINT i, long v) const;
    void WriteBool(UINT i, bool v) const;
    void WriteStr(UINT i, const std::wstring& v) const;

private:
    void WriteBack(UINT i, VARIANT& value) const;
    DISPPARAMS* p_;
    UINT* argErr_;
};

// Result helpers for pVarResult (may be null when the caller wants no result).
void SetResult(VARIANT* r, short v);
void SetResult(VARIANT* r, long v);
void SetResult(VARIANT* r, bool v);
void SetResult(VARIANT* r, const std::wstring& v);
void SetResultObject(VARIANT* r, IDispatch* v);

// Writes one value of the given natural VARIANT into whatever a by-reference VARIANT points to.
HRESULT StoreByRef(VARIANT* target, const VARIANT& value);

// Late-bound call helpers for clients (arguments in declaration order).
HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* argsInOrder, UINT n, VARIANT* result);
HRESULT GetProperty(IDispatch* d, DISPID id, VARIANT* result);
HRESULT PutProperty(IDispatch* d, DISPID id, const VARIANT& value, bool byRef = false);
HRESULT IdOfName(IDispatch* d, const wchar_t* name, DISPID* id);

}  // namespace tavrin::com
