#pragma once
// Values of the tab strip's plain properties with their defaults (a new instance's
// values and the defaults used when loading and saving). Portable.
#include <cstdint>
#include <string>

namespace tavrin::frametab {

struct FrameTabProperties {
    int32_t TabBarPos = 0;      // dTabBarPos: TabLeft
    int32_t TabPos = 2;         // dTabPos: Windowtop
    int16_t BarWidth = 20;
    int16_t TabBarPosXJust = 0;
    int16_t TabBarPosYJust = 0;
    int32_t CaptionPos = 0;     // FontPos: AlignLeft
    uint32_t CaptionColor0 = 0;
    uint32_t CaptionColor1 = 0;
    int16_t CaptionXjust = 0;
    int16_t CaptionYjust = 0;
    int16_t IcoXjust = 0;
    int16_t IcoYjust = 0;
    bool DelButton = true;
    int16_t DelBtnXJust = 0;
    int16_t DelBtnYJust = 0;
    int16_t NavBtnYjust = 0;
    int16_t NavBtnXjust = 0;
    int16_t TabToTab = 0;
    bool TabBorder = false;
    int16_t FrameDist = 0;
    std::wstring SkinFile = L"skin.ini";
    std::wstring SkinPath = L"Skin\\";
};

// Persisted keys, in the order they are read and written.
inline constexpr const wchar_t* kPersistedKeys[] = {
    L"TabCount", L"ActiveTab", L"Picture", L"TabBarPos", L"TabPos", L"BarWidth", L"TabBarPosXJust",
    L"TabBarPosYJust", L"TabOffSet", L"DefaultCaption", L"Font", L"CaptionPos", L"CaptionColor0",
    L"CaptionColor1", L"CaptionXjust", L"CaptionYjust", L"IcoXjust", L"IcoYjust", L"DelButton",
    L"DelBtnXJust", L"DelBtnYJust", L"NavBtnYjust", L"NavBtnXjust", L"FixOcxList", L"TabToTab",
    L"TabBorder", L"FrameDist", L"SkinFile", L"SkinPath"};

}  // namespace tavrin::frametab
