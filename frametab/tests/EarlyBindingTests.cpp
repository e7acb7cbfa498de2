// The dual interface called early-bound, through the C++ interface widl makes of
// TavrinFrmTab.idl: the vtable the control builds from its member table must match the
// IDL slot for slot, and early and late calls must reach the same state.
#include <gtest/gtest.h>
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>

#include "frametab/TavrinFrmTab_h.h"
#include "common/com/ComPtr.h"
#include "common/com/Dispatch.h"
#include "common/com/Variant.h"

using tavrin::ComPtr;
using tavrin::com::Variant;

namespace {

// Builds the Windows path of the built library from the compile-time TAVRIN_DIST_DIR text. Each
// byte becomes one wide character and each forward slash a backslash, so the path is read as
// single-byte text.
std::wstring DistOcx() {
    std::wstring p;
    for (const char* s = TAVRIN_DIST_DIR "/TavrinFrmTab.ocx"; *s; ++s) p.push_back(*s == '/' ? L'\\' : wchar_t(*s));
    return p;
}

// A new instance from the library file, its default interface and its property bag face.
struct Strip {
    // Ole is declared before both pointers, so it is built first and destroyed after them. Both
    // interface pointers are therefore released while OLE is still initialised on this thread.
    struct Ole {
        Ole() { OleInitialize(nullptr); }
        ~Ole() { OleUninitialize(); }
    } ole;  // released last
    ComPtr<_TavrinFrameTab> early;
    ComPtr<IDispatch> late;
    Strip() {
        // A function-local static loads the library once per process, on the first Strip, and
        // never frees it. Every test's instance comes from that one module.
        static HMODULE lib = LoadLibraryW(DistOcx().c_str());
        using Gco = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        // The class factory comes straight from the library's DllGetClassObject export, so the
        // control needs no registration.
        auto gco = reinterpret_cast<Gco>(reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
        ComPtr<IClassFactory> f;
        EXPECT_EQ(gco(CLSID_TavrinFrameTab, IID_IClassFactory, f.PutVoid()), S_OK);
        // The instance is asked for the dual interface itself, so early holds the vtable whose
        // slots the tests call.
        EXPECT_EQ(f->CreateInstance(nullptr, IID__TavrinFrameTab, early.PutVoid()), S_OK);
        late = early.As<IDispatch>();
        // InitNew sets every property to its new-instance default, which the tests read back, such
        // as SkinFile "skin.ini".
        EXPECT_EQ(early.As<IPersistPropertyBag>()->InitNew(), S_OK);
    }
    Variant Get(DISPID id) {
        Variant v;
        EXPECT_EQ(tavrin::com::GetProperty(late.Get(), id, v.put()), S_OK);
        return v;
    }
};

TEST(EarlyBindingTest, PropertiesThroughTheVtableMatchLateBinding) {
    Strip s;
    _TavrinFrameTab* t = s.early.Get();
    // The dual interface derives from IDispatch, so the cast only changes the static type.
    // Equality means the control answered IDispatch with the dual vtable itself.
    EXPECT_EQ(static_cast<IDispatch*>(t), s.late.Get()) << "one interface answers both";
    ASSERT_EQ(t->put_BarWidth(60), S_OK);
    SHORT width = 0;
    ASSERT_EQ(t->get_BarWidth(&width), S_OK);
    EXPECT_EQ(width, 60);
    // 0x68030016 is BarWidth's identifier in the COM tests' property table, so the 60 put early is
    // read here late-bound.
    EXPECT_EQ(s.Get(0x68030016).ToLong(), 60);
    ASSERT_EQ(t->put_TabPos(WindowLeft), S_OK);
    // The out value starts at another constant, so a get that wrote nothing would fail the check
    // below.
    dTabPos pos = Windowtop;
    ASSERT_EQ(t->get_TabPos(&pos), S_OK);
    EXPECT_EQ(pos, WindowLeft);
    // A system colour has the high bit set: it must come back whole.
    ASSERT_EQ(t->put_CaptionColor1(0x80000012u), S_OK);
    OLE_COLOR color = 0;
    ASSERT_EQ(t->get_CaptionColor1(&color), S_OK);
    EXPECT_EQ(color, 0x80000012u);
    // 123456 lies outside the SHORT range, so a slot that carried TabOffSet as a 16-bit value
    // could not give it back.
    ASSERT_EQ(t->put_TabOffSet(123456), S_OK);
    LONG offset = 0;
    ASSERT_EQ(t->get_TabOffSet(&offset), S_OK);
    EXPECT_EQ(offset, 123456);
    ASSERT_EQ(t->put_DelButton(VARIANT_FALSE), S_OK);
    VARIANT_BOOL del = VARIANT_TRUE;
    ASSERT_EQ(t->get_DelButton(&del), S_OK);
    EXPECT_EQ(del, VARIANT_FALSE);
    BSTR caption = SysAllocString(L"页");
    ASSERT_EQ(t->put_DefaultCaption(caption), S_OK);
    // The text is freed right after the put, so the get below only succeeds if the control kept
    // its own copy. The get returns a new BSTR that the caller frees.
    SysFreeString(caption);
    BSTR back = nullptr;
    ASSERT_EQ(t->get_DefaultCaption(&back), S_OK);
    EXPECT_STREQ(back, L"页");
    SysFreeString(back);
    // 0x68030012 is DefaultCaption: the same text read back through IDispatch.
    EXPECT_EQ(s.Get(0x68030012).ToString(), L"页");
    EXPECT_EQ(t->get_BarWidth(nullptr), E_POINTER);
}

TEST(EarlyBindingTest, FirstAndLastSlotsOfTheVtable) {
    Strip s;
    _TavrinFrameTab* t = s.early.Get();
    // The engine's callback: a message other than the wheel passes untouched.
    VARIANT_BOOL handled = VARIANT_FALSE;
    // Each by-reference value starts non-zero and distinct, so any write by the callback would
    // show in the checks below.
    LONG ret = 7, wnd = 0, msg = WM_PAINT, wp = 1, lp = 2;
    ASSERT_EQ(t->zSubclass_Proc(VARIANT_TRUE, &handled, &ret, &wnd, &msg, &wp, &lp), S_OK);
    EXPECT_EQ(handled, VARIANT_FALSE);
    EXPECT_EQ(ret, 7);
    EXPECT_EQ(msg, WM_PAINT);
    ASSERT_EQ(t->put_FrameDist(3), S_OK);
    SHORT dist = 0;
    ASSERT_EQ(t->get_FrameDist(&dist), S_OK);
    EXPECT_EQ(dist, 3);
    BSTR file = nullptr, path = nullptr;
    ASSERT_EQ(t->get_SkinFile(&file), S_OK);
    ASSERT_EQ(t->get_SkinPath(&path), S_OK);
    EXPECT_STREQ(file, L"skin.ini");
    EXPECT_STREQ(path, L"Skin\\");
    SysFreeString(file);
    SysFreeString(path);
}

TEST(EarlyBindingTest, TabMethodsWithOptionalAndByReferenceArguments) {
    Strip s;
    _TavrinFrameTab* t = s.early.Get();
    // Putting TabCount makes three tabs, indices 0 to 2.
    ASSERT_EQ(t->put_TabCount(3), S_OK);
    SHORT count = 0;
    ASSERT_EQ(t->get_TabCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    SHORT index = 1;
    BSTR caption = SysAllocString(L"订单");
    // A null pointer stands for the left-out optional argument; Index and Caption go by reference,
    // as the interface declares them.
    ASSERT_EQ(t->SetBarCaption(&index, &caption, nullptr), S_OK) << "bRefresh left out";
    BSTR got = nullptr;
    ASSERT_EQ(t->GetTabCaption(&index, &got), S_OK);
    EXPECT_STREQ(got, L"订单");
    SysFreeString(got);
    SysFreeString(caption);
    index = 2;
    ASSERT_EQ(t->SetBarCaption(&index, nullptr, nullptr), S_OK) << "Caption takes its default";
    ASSERT_EQ(t->GetTabCaption(&index, &got), S_OK);
    EXPECT_STREQ(got, L"");
    SysFreeString(got);

    // A blank caption comes back as the generated one.
    BSTR blank = SysAllocString(L"  ");
    // Inserted after tab 0, the new tab takes index 1 and the count goes from 3 to 4. Its blank
    // text is replaced in place, and the test frees whatever BSTR blank then holds.
    ASSERT_EQ(t->InsertTab(0, &blank), S_OK);
    EXPECT_STREQ(blank, L"Tab3");
    SysFreeString(blank);
    ASSERT_EQ(t->InsertTab(0, nullptr), S_OK) << "sCaption left out";
    ASSERT_EQ(t->get_TabCount(&count), S_OK);
    EXPECT_EQ(count, 5);

    index = 1;
    BSTR key = SysAllocString(L"sun");
    // The key goes in lower case and is read back upper-cased.
    ASSERT_EQ(t->SetBarIco(&index, &key), S_OK);
    SysFreeString(key);
    ASSERT_EQ(t->GetTabIco(&index, &got), S_OK);
    EXPECT_STREQ(got, L"SUN");
    SysFreeString(got);
    VARIANT_BOOL enable = VARIANT_FALSE;
    ASSERT_EQ(t->SetBarEnable(&index, &enable), S_OK);
    VARIANT_BOOL enabled = VARIANT_TRUE;
    ASSERT_EQ(t->GetTabEnable(&index, &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    // Removing index 4, the last of five tabs, leaves four.
    ASSERT_EQ(t->RemoveTab(4), S_OK);
    ASSERT_EQ(t->get_TabCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    // Index is not optional, so a null pointer for it is refused rather than taken as left out.
    // The same holds for a getter's out pointer.
    EXPECT_EQ(t->SetBarEnable(nullptr, &enable), E_POINTER) << "a required argument left out";
    EXPECT_EQ(t->GetTabCaption(&index, nullptr), E_POINTER);
}

TEST(EarlyBindingTest, FontAndPictureObjects) {
    Strip s;
    _TavrinFrameTab* t = s.early.Get();
    IPictureDisp* pic = nullptr;
    ASSERT_EQ(t->get_Picture(&pic), S_OK);
    EXPECT_NE(pic, nullptr) << "a new instance has an empty picture";
    if (pic) pic->Release();
    // cySize is a CY, fixed point with four decimals, so 120000 is a 12-point font.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Arial"), {120000, 0}, FW_BOLD, ANSI_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, font.PutVoid()), S_OK);
    // putref keeps the font object itself, so both the vtable get and the late-bound read must
    // return this very pointer.
    ASSERT_EQ(t->putref_Font(font.Get()), S_OK);
    IFontDisp* back = nullptr;
    ASSERT_EQ(t->get_Font(&back), S_OK);
    EXPECT_EQ(back, font.Get());
    if (back) back->Release();
    Variant late = s.Get(DISPID_FONT);
    EXPECT_EQ(V_DISPATCH(late.get()), static_cast<IDispatch*>(font.Get()));
}

}  // namespace
