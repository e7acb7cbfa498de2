/*
 * Declares the dispatch identifiers of the tab control's default interface and its events, then
 * builds two constant member tables that pair each name with its identifier, return type,
 * parameters or help string. The table entries, not the enum, fix the member order, so the enum
 * constants are listed in table order even though their values do not ascend. Font and About take
 * the stock identifiers DISPID_FONT and DISPID_ABOUTBOX instead of values of their own. Event
 * identifiers count up from 1 in the same order as the event table.
 */
#pragma once
// The public face of TavrinFrameTab: the members of _TavrinFrameTab in vtable order and
// the events of __TavrinFrameTab. The type-library generator writes these tables, and
// the control's dispatcher and dual vtable are made from the same ones.
#include "common/com/MemberTable.h"

namespace tavrin::frametab {

// Dispatch identifiers of the default interface.
enum : DISPID {
    // The subclassing hook is a method with seven parameters, the first by value and the rest by
    // reference.
    kSubclassProc = 0x6003001C,
    kTabCount = 0x6803001B,
    kActiveTab = 0x6803001A,
    kPicture = 0x68030019,
    kTabBarPos = 0x68030018,
    kTabPos = 0x68030017,
    kBarWidth = 0x68030016,
    kTabBarPosXJust = 0x68030015,
    kTabBarPosYJust = 0x68030014,
    kTabOffSet = 0x68030013,
    kDefaultCaption = 0x68030012,
    // Stock identifier, so containers treat this property as the standard Font property.
    kFont = DISPID_FONT,
    kCaptionPos = 0x68030011,
    kCaptionColor0 = 0x68030010,
    kCaptionColor1 = 0x6803000F,
    kCaptionXjust = 0x6803000E,
    kCaptionYjust = 0x6803000D,
    kIcoXjust = 0x6803000C,
    kIcoYjust = 0x6803000B,
    kDelButton = 0x6803000A,
    kDelBtnXJust = 0x68030009,
    kDelBtnYJust = 0x68030008,
    kNavBtnYjust = 0x68030007,
    kNavBtnXjust = 0x68030006,
    kFixOcxList = 0x68030005,
    kTabToTab = 0x68030004,
    kTabBorder = 0x68030003,
    // Methods that insert, remove or query tabs sit among the properties in the table, so their
    // position in the table matters more than their value.
    kInsertTab = 0x60030043,
    kRemoveTab = 0x60030044,
    kSetBarIco = 0x60030046,
    kSetBarCaption = 0x60030048,
    kSetBarEnable = 0x60030049,
    kFrameDist = 0x68030002,
    kGetTabCaption = 0x6003005F,
    kGetTabEnable = 0x60030060,
    kGetTabIco = 0x60030061,
    kSkinFile = 0x68030001,
    // Stock identifier, so containers show this member as the standard About box command.
    kAbout = DISPID_ABOUTBOX,
    kSkinPath = 0x68030000,
};

// Dispatch identifiers of the events.
enum : DISPID { kEvDownBarDown = 1, kEvPreTabDown, kEvNextTabDown, kEvTabMove, kEvTabDown, kEvTabClose };

namespace members {

using namespace tavrin::com;

// Types named only by their string, for the CaptionPos, TabBarPos and TabPos properties.
inline constexpr Ty kFontPos = Ty::Named(L"FontPos");
inline constexpr Ty kTabBarPosType = Ty::Named(L"dTabBarPos");
inline constexpr Ty kTabPosType = Ty::Named(L"dTabPos");

// The help strings are stored in the writer's ANSI code page: the build runs it in 936.
inline constexpr Member kFrameTabMembers[] = {
    Method(L"zSubclass_Proc", kSubclassProc, Ty::Void,
           {In(L"bBefore", Ty::Bool), Ref(L"bHandled", Ty::Bool), Ref(L"lReturn", Ty::I4), Ref(L"lng_hWnd", Ty::I4),
            Ref(L"uMsg", Ty::I4), Ref(L"wParam", Ty::I4), Ref(L"lParam", Ty::I4)}),
    Property(L"TabCount", kTabCount, Ty::I2, L"TabBar的数量,从1开始计数"),
    Property(L"ActiveTab", kActiveTab, Ty::I2, L"当前活动Tab,从0开始"),
    Property(L"Picture", kPicture, Ty::Picture, L"返回/设置控件中显示的图形。"),
    Property(L"TabBarPos", kTabBarPos, kTabBarPosType, L"每一TabBar的总体位置"),
    Property(L"TabPos", kTabPos, kTabPosType, L"控件总体风格位置"),
    Property(L"BarWidth", kBarWidth, Ty::I2, L"每一个TabBar宽度,单位:Pixel,BarBorder包括在内"),
    Property(L"TabBarPosXJust", kTabBarPosXJust, Ty::I2, L"所有TabBar在X轴上的调整"),
    Property(L"TabBarPosYJust", kTabBarPosYJust, Ty::I2, L"所有TabBar在Y轴上的调整"),
    Property(L"TabOffSet", kTabOffSet, Ty::I4, L"一般应大于10000"),
    Property(L"DefaultCaption", kDefaultCaption, Ty::Bstr, L"New Tab's Caption, 由控件自建,可通过程序修改"),
    Property(L"Font", kFont, Ty::Font, L"返回一个 Font 对象。"),
    Property(L"CaptionPos", kCaptionPos, kFontPos, L"文本显示在每一TabBar显示位置"),
    Property(L"CaptionColor0", kCaptionColor0, Ty::Color, L"Default TabBar Caption Color"),
    Property(L"CaptionColor1", kCaptionColor1, Ty::Color, L"Active TabBar Caption Color"),
    Property(L"CaptionXjust", kCaptionXjust, Ty::I2, L"Caption X 轴调整,分正负数"),
    Property(L"CaptionYjust", kCaptionYjust, Ty::I2, L"Caption Y 轴调整,分正负数"),
    Property(L"IcoXjust", kIcoXjust, Ty::I2, L"TabBar上的图标在X轴上的调整"),
    Property(L"IcoYjust", kIcoYjust, Ty::I2, L"TabBar上的图标在Y轴上的调整"),
    Property(L"DelButton", kDelButton, Ty::Bool, L"是否显示在每个TabBar上显示关闭按钮"),
    Property(L"DelBtnXJust", kDelBtnXJust, Ty::I2, L"Close Button 在X 轴方向的调整,分正负数"),
    Property(L"DelBtnYJust", kDelBtnYJust, Ty::I2, L"Close Button 在Y 轴方向的调整,分正负数"),
    Property(L"NavBtnYjust", kNavBtnYjust, Ty::I2, L"NavBtn上的图标在Y轴上的调整"),
    Property(L"NavBtnXjust", kNavBtnXjust, Ty::I2, L"NavBtn上的图标在X轴上的调整"),
    Property(L"FixOcxList", kFixOcxList, Ty::Bstr,
             L"置顶显示的控件,即不受所有TabBar影响,各控件名间用半角逗号分开"),
    Property(L"TabToTab", kTabToTab, Ty::I2, L"每个TabBar与相今TabBar间的间隔"),
    Property(L"TabBorder", kTabBorder, Ty::Bool, L"每个TabBar是否都有左右两个边"),
    Method(L"InsertTab", kInsertTab, Ty::Void, {In(L"AfterIndex", Ty::I2), Opt(L"sCaption", Ty::Bstr)}),
    Method(L"RemoveTab", kRemoveTab, Ty::Void, {In(L"Index", Ty::I2)}),
    Method(L"SetBarIco", kSetBarIco, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Key", Ty::Bstr)}),
    Method(L"SetBarCaption", kSetBarCaption, Ty::Void,
           {Ref(L"Index", Ty::I2), OptText(L"Caption", L""), OptBool(L"bRefresh", false)}),
    Method(L"SetBarEnable", kSetBarEnable, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Enable", Ty::Bool)}),
    Property(L"FrameDist", kFrameDist, Ty::I2, L"控件边距"),
    Method(L"GetTabCaption", kGetTabCaption, Ty::Bstr, {Ref(L"Index", Ty::I2)}),
    Method(L"GetTabEnable", kGetTabEnable, Ty::Bool, {Ref(L"Index", Ty::I2)}),
    Method(L"GetTabIco", kGetTabIco, Ty::Bstr, {Ref(L"Index", Ty::I2)}),
    Property(L"SkinFile", kSkinFile, Ty::Bstr, L"皮肤文件的相对位置"),
    Method(L"About", kAbout),
    Property(L"SkinPath", kSkinPath, Ty::Bstr, L"相对于控件的相对路径"),
};

// Every argument of an event is 16-bit by reference.
inline constexpr Member kFrameTabEvents[] = {
    Method(L"DownBarDown", kEvDownBarDown),
    Method(L"PreTabDown", kEvPreTabDown, Ty::Void, {Ref(L"FirstPos", Ty::I2)}),
    Method(L"NextTabDown", kEvNextTabDown, Ty::Void, {Ref(L"FirstPos", Ty::I2)}),
    Method(L"TabMove", kEvTabMove, Ty::Void, {Ref(L"Index", Ty::I2)}),
    Method(L"TabDown", kEvTabDown, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Button", Ty::I2)}),
    Method(L"TabClose", kEvTabClose, Ty::Void, {Ref(L"Index", Ty::I2)}),
};

}  // namespace members

using members::kFrameTabEvents;
using members::kFrameTabMembers;

}  // namespace tavrin::frametab
