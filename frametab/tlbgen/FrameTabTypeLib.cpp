// Writes TavrinFrmTab's type library (run under Wine at build time). widl cannot give the
// by-reference text parameter Caption of SetBarCaption its default "", so the shipped
// library is made here. The member order is the vtable order of TavrinFrmTab.idl.
// The help strings are stored in the writer's ANSI code page: the build runs this in 936.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "common/tlbgen/TypeLibWriter.h"

using namespace tavrin::tlbgen;

namespace {

const Ty kFontPos = Ty::Named(L"FontPos");
const Ty kTabBarPos = Ty::Named(L"dTabBarPos");
const Ty kTabPos = Ty::Named(L"dTabPos");

Member M(const wchar_t* n, DISPID id, Ty result = Ty::Void, std::vector<Param> params = {}) {
    return {n, id, Kind::Method, result, std::move(params)};
}
// A read/write property: a get and a put.
Member P(const wchar_t* n, DISPID id, Ty t, const wchar_t* help) { return {n, id, Kind::Property, t, {}, help}; }
// A read/write object property: a get and a put by reference.
Member PRef(const wchar_t* n, DISPID id, Ty t, const wchar_t* help) {
    return {n, id, Kind::PropertyRef, t, {}, help};
}

Library FrameTabLibrary() {
    Library lib;
    lib.libId = {0xA5A4F4DB, 0xE18D, 0x42B0, {0xBC, 0x63, 0xB6, 0x51, 0x00, 0x7A, 0x85, 0x8F}};
    lib.libName = L"TavrinFrameTabProject";
    lib.major = 1;
    lib.minor = 0;
    lib.lcid = 0x409;
    lib.enums = {
        {L"FontPos", {0x4C1975E0, 0x0940, 0x415F, {0x90, 0xB6, 0xE8, 0x7A, 0x59, 0xD7, 0xF9, 0x1C}},
         {{L"AlignLeft", 0}, {L"AlignMiddle", 1}, {L"AlignRight", 2}}},
        {L"dTabBarPos", {0x744231D2, 0x8431, 0x453F, {0xB6, 0xCE, 0x0E, 0x9B, 0x04, 0xB2, 0xC5, 0x1C}},
         {{L"TabLeft", 0}, {L"TabMiddle", 1}, {L"TabRight", 2}, {L"TabCustom", -1}}},
        {L"dTabPos", {0xDE7C9E20, 0xFC58, 0x46F6, {0xBE, 0x6E, 0x7C, 0x8D, 0xE9, 0x68, 0x94, 0x32}},
         {{L"WindowLeft", 0}, {L"WindowRight", 1}, {L"Windowtop", 2}, {L"WindowBottom", 3}}},
    };
    lib.ifaceId = {0x05188226, 0x6A08, 0x400C, {0xAB, 0xDA, 0xDF, 0x11, 0x30, 0x93, 0xC2, 0xA2}};
    lib.ifaceName = L"_TavrinFrameTab";
    lib.ifaceFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    lib.eventsId = {0x25F02E6A, 0xBD85, 0x44C5, {0x95, 0x27, 0x18, 0x88, 0x0B, 0x1D, 0x95, 0xA3}};
    lib.eventsName = L"__TavrinFrameTab";
    lib.eventsFlags = TYPEFLAG_FHIDDEN;
    lib.clsid = {0xF0EEFC63, 0x2DEE, 0x4FBE, {0xAC, 0x87, 0x5D, 0x71, 0xCF, 0x58, 0x08, 0x98}};
    lib.className = L"TavrinFrameTab";
    lib.retvalName = L"v";
    lib.members = {
        M(L"zSubclass_Proc", 0x6003001C, Ty::Void,
          {In(L"bBefore", Ty::Bool), Ref(L"bHandled", Ty::Bool), Ref(L"lReturn", Ty::I4), Ref(L"lng_hWnd", Ty::I4),
           Ref(L"uMsg", Ty::I4), Ref(L"wParam", Ty::I4), Ref(L"lParam", Ty::I4)}),
        P(L"TabCount", 0x6803001B, Ty::I2, L"TabBar的数量,从1开始计数"),
        P(L"ActiveTab", 0x6803001A, Ty::I2, L"当前活动Tab,从0开始"),
        PRef(L"Picture", 0x68030019, Ty::Picture, L"返回/设置控件中显示的图形。"),
        P(L"TabBarPos", 0x68030018, kTabBarPos, L"每一TabBar的总体位置"),
        P(L"TabPos", 0x68030017, kTabPos, L"控件总体风格位置"),
        P(L"BarWidth", 0x68030016, Ty::I2, L"每一个TabBar宽度,单位:Pixel,BarBorder包括在内"),
        P(L"TabBarPosXJust", 0x68030015, Ty::I2, L"所有TabBar在X轴上的调整"),
        P(L"TabBarPosYJust", 0x68030014, Ty::I2, L"所有TabBar在Y轴上的调整"),
        P(L"TabOffSet", 0x68030013, Ty::I4, L"一般应大于10000"),
        P(L"DefaultCaption", 0x68030012, Ty::Bstr, L"New Tab's Caption, 由控件自建,可通过程序修改"),
        PRef(L"Font", DISPID_FONT, Ty::Font, L"返回一个 Font 对象。"),
        P(L"CaptionPos", 0x68030011, kFontPos, L"文本显示在每一TabBar显示位置"),
        P(L"CaptionColor0", 0x68030010, Ty::Color, L"Default TabBar Caption Color"),
        P(L"CaptionColor1", 0x6803000F, Ty::Color, L"Active TabBar Caption Color"),
        P(L"CaptionXjust", 0x6803000E, Ty::I2, L"Caption X 轴调整,分正负数"),
        P(L"CaptionYjust", 0x6803000D, Ty::I2, L"Caption Y 轴调整,分正负数"),
        P(L"IcoXjust", 0x6803000C, Ty::I2, L"TabBar上的图标在X轴上的调整"),
        P(L"IcoYjust", 0x6803000B, Ty::I2, L"TabBar上的图标在Y轴上的调整"),
        P(L"DelButton", 0x6803000A, Ty::Bool, L"是否显示在每个TabBar上显示关闭按钮"),
        P(L"DelBtnXJust", 0x68030009, Ty::I2, L"Close Button 在X 轴方向的调整,分正负数"),
        P(L"DelBtnYJust", 0x68030008, Ty::I2, L"Close Button 在Y 轴方向的调整,分正负数"),
        P(L"NavBtnYjust", 0x68030007, Ty::I2, L"NavBtn上的图标在Y轴上的调整"),
        P(L"NavBtnXjust", 0x68030006, Ty::I2, L"NavBtn上的图标在X轴上的调整"),
        P(L"FixOcxList", 0x68030005, Ty::Bstr, L"置顶显示的控件,即不受所有TabBar影响,各控件名间用半角逗号分开"),
        P(L"TabToTab", 0x68030004, Ty::I2, L"每个TabBar与相今TabBar间的间隔"),
        P(L"TabBorder", 0x68030003, Ty::Bool, L"每个TabBar是否都有左右两个边"),
        M(L"InsertTab", 0x60030043, Ty::Void, {In(L"AfterIndex", Ty::I2), Opt(L"sCaption", Ty::Bstr)}),
        M(L"RemoveTab", 0x60030044, Ty::Void, {In(L"Index", Ty::I2)}),
        M(L"SetBarIco", 0x60030046, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Key", Ty::Bstr)}),
        M(L"SetBarCaption", 0x60030048, Ty::Void,
          {Ref(L"Index", Ty::I2), OptText(L"Caption", L""), OptBool(L"bRefresh", false)}),
        M(L"SetBarEnable", 0x60030049, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Enable", Ty::Bool)}),
        P(L"FrameDist", 0x68030002, Ty::I2, L"控件边距"),
        M(L"GetTabCaption", 0x6003005F, Ty::Bstr, {Ref(L"Index", Ty::I2)}),
        M(L"GetTabEnable", 0x60030060, Ty::Bool, {Ref(L"Index", Ty::I2)}),
        M(L"GetTabIco", 0x60030061, Ty::Bstr, {Ref(L"Index", Ty::I2)}),
        P(L"SkinFile", 0x68030001, Ty::Bstr, L"皮肤文件的相对位置"),
        M(L"About", DISPID_ABOUTBOX),
        P(L"SkinPath", 0x68030000, Ty::Bstr, L"相对于控件的相对路径"),
    };
    // Every argument of an event is 16-bit by reference.
    lib.events = {
        M(L"DownBarDown", 1),
        M(L"PreTabDown", 2, Ty::Void, {Ref(L"FirstPos", Ty::I2)}),
        M(L"NextTabDown", 3, Ty::Void, {Ref(L"FirstPos", Ty::I2)}),
        M(L"TabMove", 4, Ty::Void, {Ref(L"Index", Ty::I2)}),
        M(L"TabDown", 5, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Button", Ty::I2)}),
        M(L"TabClose", 6, Ty::Void, {Ref(L"Index", Ty::I2)}),
    };
    return lib;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tlbgen out.tlb\n");
        return 2;
    }
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tlbgen: CoInitialize failed: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }
    DeleteFileW(argv[1]);
    std::string failed;
    hr = WriteTypeLibrary(FrameTabLibrary(), argv[1], &failed);
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tlbgen: %s failed: 0x%08lx\n", failed.c_str(), static_cast<unsigned long>(hr));
        return 1;
    }
    return 0;
}
