// Writes TavrinListCtl's type library (run under Wine at build time). widl cannot give
// by-reference text arguments their defaults, so the shipped library is made here.
// The member order is the vtable order of TavrinListCtl.idl.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "common/tlbgen/TypeLibWriter.h"

using namespace tavrin::tlbgen;

namespace {

GUID G(unsigned long a, unsigned short b, unsigned short c, unsigned char d0, unsigned char d1, unsigned char d2,
       unsigned char d3, unsigned char d4, unsigned char d5, unsigned char d6, unsigned char d7) {
    return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}

Member M(const wchar_t* n, DISPID id, Ty result = Ty::Void, std::vector<Param> params = {}) {
    return {n, id, Kind::Method, result, std::move(params)};
}

Library ListViewLibrary() {
    Library lib;
    lib.libId = G(0x46B90285, 0xFB60, 0x4FAE, 0xAA, 0xFD, 0xFF, 0x9B, 0xAA, 0x77, 0x4D, 0xF8);
    lib.libName = L"TavrinListViewProj";
    lib.major = 1;
    lib.minor = 0;
    lib.lcid = 0x409;
    lib.ifaceId = G(0x9F28A9E3, 0xF10C, 0x449F, 0xB2, 0xF9, 0xB1, 0xC0, 0x14, 0x73, 0xC2, 0x16);
    lib.ifaceName = L"_TavrinListView";
    lib.eventsId = G(0xF6AC9285, 0x301B, 0x4DD1, 0xB4, 0x82, 0x5C, 0x5B, 0x86, 0x30, 0x4F, 0x91);
    lib.eventsName = L"__TavrinListView";
    lib.clsid = G(0x18E772BE, 0xB902, 0x482D, 0x9D, 0xF7, 0x9B, 0x5D, 0xC0, 0x3C, 0xDB, 0x2E);
    lib.className = L"TavrinListView";
    lib.members = {
        M(L"zSubclass_Proc", 0x60030002, Ty::Void,
          {In(L"bBefore", Ty::Bool), Ref(L"bHandled", Ty::Bool), Ref(L"lReturn", Ty::I4), Ref(L"lng_hWnd", Ty::I4),
           Ref(L"uMsg", Ty::I4), Ref(L"wParam", Ty::I4), Ref(L"lParam", Ty::I4)}),
        M(L"About", DISPID_ABOUTBOX),
        M(L"AddItem", 0x60030050, Ty::I4,
          {Ref(L"Text", Ty::Bstr), OptText(L"Pic0", L""), OptText(L"Pic1", L""), OptI4(L"index", -2),
           OptI4(L"nParent", -1), OptText(L"ItemKey", L"")}),
        M(L"GetLastPos", 0x60030051, Ty::I4),
        M(L"GetFirstPos", 0x60030052, Ty::I4),
        M(L"GetItemData", 0x60030053, Ty::Bstr, {Ref(L"index", Ty::I4), OptI2(L"nType", 1)}),
        M(L"SetItemData", 0x60030054, Ty::I2,
          {Ref(L"index", Ty::I4), OptBool(L"Refresh", false), OptText(L"Text", L"-1"), OptText(L"Pic0", L""),
           OptText(L"Pic1", L""), OptI2(L"nSelect", 1)}),
        {L"ynTypeToolBar", 0x68030001, Kind::PropPut, Ty::Bool, {}},
        {L"ynTypeToolBar", 0x68030001, Kind::PropGet, Ty::Bool, {}},
        M(L"Display", 0x60030055),
        M(L"SetHeader", 0x60030056, Ty::Void, {Ref(L"Title", Ty::Bstr), OptBool(L"Visible", true)}),
        M(L"SetToolBar", 0x60030057, Ty::Void, {Ref(L"index", Ty::I2), OptBool(L"Value", true)}),
        M(L"GetItemCount", 0x60030058, Ty::I4),
        M(L"GoToPos", 0x60030059, Ty::Void, {Ref(L"index", Ty::I4)}),
        M(L"GetNextPos", 0x6003005A, Ty::I4, {Ref(L"index", Ty::I4)}),
        M(L"GetPrePos", 0x6003005B, Ty::I4, {Ref(L"index", Ty::I4)}),
        M(L"DeleteAll", 0x6003005C),
        M(L"SetTitle", 0x6003005D, Ty::Void, {Ref(L"Caption", Ty::Bstr), Ref(L"Width", Ty::I2)}),
        M(L"ChangeStyle", 0x6003005E, Ty::Void, {Ref(L"nStyle", Ty::I2)}),
        M(L"SetCellSize", 0x6003005F, Ty::Void,
          {Ref(L"CellW", Ty::I2), Ref(L"CellH", Ty::I2), Ref(L"IcoW", Ty::I2), Ref(L"IcoH", Ty::I2)}),
        M(L"GetSelectItem", 0x60030060, Ty::Variant),
        M(L"DeleteItem", 0x60030061, Ty::Void, {Ref(L"index", Ty::I4)}),
        M(L"EditItemA", 0x60030062),
        M(L"GetFuncStyle", 0x60030063, Ty::Bool, {Ref(L"i", Ty::I2)}),
        M(L"SearchDo", 0x60030064),
        M(L"GetSelectCount", 0x60030065, Ty::I2),
        M(L"SetBarBackHotHeigt", 0x60030066, Ty::Void, {Ref(L"H", Ty::I2)}),
        M(L"SetBitIco", 0x60030067, Ty::Void, {Ref(L"pic", Ty::Picture)}),
        M(L"DelBitIco", 0x60030068),
        M(L"SetTipVisible", 0x60030069, Ty::Void, {Ref(L"Visible", Ty::Bool)}),
        M(L"Start", 0x6003006A),
        {L"lhWnd", 0x68030000, Kind::PropGet, Ty::I4, {}},
        {L"lhWnd", 0x68030000, Kind::PropPut, Ty::I4, {}},
        M(L"LostFocusItem", 0x6003006C),
        M(L"SetHotItem", 0x6003006D, Ty::Void, {Ref(L"index", Ty::I4), OptText(L"ItemKey", L"")}),
    };
    const std::vector<Param> mouse = {Ref(L"Button", Ty::I2), Ref(L"Shift", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4)};
    std::vector<Param> mouseDown = mouse;
    mouseDown.push_back(Ref(L"Id", Ty::I4));
    lib.events = {
        M(L"Click", 1, Ty::Void, {Ref(L"Id", Ty::I4)}),
        M(L"KeyDown", 2, Ty::Void, {Ref(L"KeyCode", Ty::I2), Ref(L"Shift", Ty::I2)}),
        M(L"KeyUp", 3, Ty::Void, {Ref(L"KeyCode", Ty::I2), Ref(L"Shift", Ty::I2)}),
        M(L"KeyPress", 4, Ty::Void, {Ref(L"KeyAscii", Ty::I2)}),
        M(L"MouseMove", 5, Ty::Void, mouse),
        M(L"MouseUp", 6, Ty::Void, mouse),
        M(L"MouseDown", 7, Ty::Void, mouseDown),
        M(L"DblClick", 8, Ty::Void, {Ref(L"Id", Ty::I4)}),
        M(L"ToolBarUp", 9, Ty::Void, {Ref(L"index", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4)}),
    };
    return lib;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: %ls OUT.tlb\n", argv[0]);
        return 2;
    }
    CoInitialize(nullptr);
    HRESULT hr = WriteTypeLibrary(ListViewLibrary(), argv[1]);
    CoUninitialize();
    if (FAILED(hr)) {
        fwprintf(stderr, L"type library not written: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }
    return 0;
}
