// TavrinListView called early-bound, through the C++ interface widl makes of
// TavrinListCtl.idl: the vtable built from the member table must match the IDL slot for
// slot, omitted optional arguments take their defaults and run-time errors come back as
// the HRESULT itself.
#include <gtest/gtest.h>
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>

#include "listview/TavrinListCtl_h.h"
#include "common/com/ComPtr.h"

using tavrin::ComPtr;

namespace {

// Builds the control's path from TAVRIN_DIST_DIR and turns each forward slash into a backslash for
// LoadLibraryW. Each byte is widened to one wchar_t, so the directory must be plain ASCII.
std::wstring DistOcx() {
    std::wstring p;
    for (const char* s = TAVRIN_DIST_DIR "/TavrinListCtl.ocx"; *s; ++s) p.push_back(*s == '/' ? L'\\' : wchar_t(*s));
    return p;
}

// The OCX is loaded once per process through the static, and the object comes straight from its
// exported DllGetClassObject, so no registration is involved. EXPECT is used rather than ASSERT
// because ASSERT cannot return a value. A failure leaves lv empty, which the tests check before
// use.
ComPtr<_TavrinListView> NewList() {
    static HMODULE lib = LoadLibraryW(DistOcx().c_str());
    using Gco = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto gco = reinterpret_cast<Gco>(reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
    ComPtr<IClassFactory> f;
    ComPtr<_TavrinListView> lv;
    EXPECT_EQ(gco(CLSID_TavrinListView, IID_IClassFactory, f.PutVoid()), S_OK);
    EXPECT_EQ(f->CreateInstance(nullptr, IID__TavrinListView, lv.PutVoid()), S_OK);
    return lv;
}

// Owns one BSTR for a test's lifetime. The interface takes BSTR* arguments, so the tests pass
// &text.b.
struct Text {
    BSTR b;
    explicit Text(const wchar_t* s) : b(SysAllocString(s)) {}
    ~Text() { SysFreeString(b); }
};

TEST(EarlyBinding, ItemsWithDefaultsAndWrittenBackPositions) {
    auto lv = NewList();
    ASSERT_TRUE(lv);
    Text text(L"铜版纸"), pic(L"1"), key(L"paper");
    LONG at = 0;
    // Every optional argument is left null, so the control fills in its defaults. The written-back
    // position of the first item is 1.
    ASSERT_EQ(lv->AddItem(&text.b, nullptr, nullptr, nullptr, nullptr, nullptr, &at), S_OK);
    EXPECT_EQ(at, 1);
    LONG index = 7, parent = -1;
    // All optional arguments are given here, index 7 among them. The written-back position is
    // still 2, the item's place in the list.
    ASSERT_EQ(lv->AddItem(&text.b, &pic.b, &pic.b, &index, &parent, &key.b, &at), S_OK);
    EXPECT_EQ(at, 2);
    LONG count = 0;
    ASSERT_EQ(lv->GetItemCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    LONG pos = 1;
    BSTR data = nullptr;
    // A null nType selects the default field.
    ASSERT_EQ(lv->GetItemData(&pos, nullptr, &data), S_OK) << "nType left out: the text";
    EXPECT_STREQ(data, L"铜版纸");
    SysFreeString(data);

    // SetHotItem finds the item by key and writes its position into the caller's variable.
    LONG hot = 99;
    ASSERT_EQ(lv->SetHotItem(&hot, &key.b), S_OK);
    EXPECT_EQ(hot, 2);

    // SetHotItem just selected the keyed item, so exactly one item is selected.
    SHORT selectCount = -1;
    ASSERT_EQ(lv->GetSelectCount(&selectCount), S_OK);
    EXPECT_EQ(selectCount, 1);
    VARIANT items;
    VariantInit(&items);
    ASSERT_EQ(lv->GetSelectItem(&items), S_OK);
    // An upper bound of 1 means two elements: "1" is the count and "2" is the keyed item's
    // position.
    ASSERT_EQ(V_VT(&items), VT_ARRAY | VT_BSTR);
    LONG hi = -1;
    SafeArrayGetUBound(V_ARRAY(&items), 1, &hi);
    ASSERT_EQ(hi, 1) << "the count, then the positions";
    BSTR* list = nullptr;
    SafeArrayAccessData(V_ARRAY(&items), reinterpret_cast<void**>(&list));
    EXPECT_STREQ(list[0], L"1");
    EXPECT_STREQ(list[1], L"2");
    SafeArrayUnaccessData(V_ARRAY(&items));
    VariantClear(&items);
}

TEST(EarlyBinding, PropertiesAndRunTimeErrors) {
    auto lv = NewList();
    ASSERT_EQ(lv->put_ynTypeToolBar(VARIANT_FALSE), S_OK);
    VARIANT_BOOL tb = VARIANT_TRUE;
    ASSERT_EQ(lv->get_ynTypeToolBar(&tb), S_OK);
    EXPECT_EQ(tb, VARIANT_FALSE);
    // The put call succeeds, but the get below shows the stored value is not what it reports.
    ASSERT_EQ(lv->put_lhWnd(1234), S_OK);
    LONG wnd = -1;
    ASSERT_EQ(lv->get_lhWnd(&wnd), S_OK);
    EXPECT_EQ(wnd, 0) << "the control's own window, which it has not made yet";

    LONG bad = -5;
    // The negative position is rejected, and the run-time error comes back as the call's HRESULT.
    EXPECT_EQ(lv->DeleteItem(&bad), static_cast<HRESULT>(0x800A0009)) << "subscript out of range";
    IPictureDisp* none = nullptr;
    // A pointer to a null picture is an invalid picture, while a null pointer itself is E_POINTER.
    EXPECT_EQ(lv->SetBitIco(&none), CTL_E_INVALIDPICTURE);
    EXPECT_EQ(lv->SetBitIco(nullptr), E_POINTER);
    EXPECT_EQ(lv->GetItemCount(nullptr), E_POINTER);
    // The first slot (the engine's callback) and one near the end.
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG ret = 0, hwnd = 0, msg = WM_MOUSEWHEEL, wp = 0, lp = 0;
    // If the vtable were off by a slot, these calls would reach other methods. Getting S_OK, with
    // handled left unset, shows both ends line up with the IDL.
    EXPECT_EQ(lv->zSubclass_Proc(VARIANT_TRUE, &handled, &ret, &hwnd, &msg, &wp, &lp), S_OK);
    EXPECT_EQ(handled, VARIANT_FALSE) << "never marked handled";
    EXPECT_EQ(lv->LostFocusItem(), S_OK);
}

}  // namespace
