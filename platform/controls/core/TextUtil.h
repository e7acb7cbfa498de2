#pragma once
// Small text helpers shared by the controls; no Windows headers here.
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::controls {

std::vector<std::wstring> Split(std::wstring_view text, wchar_t sep);
std::wstring Join(const std::vector<std::wstring>& parts, wchar_t sep);
std::wstring Lower(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// Whole decimal number (optional sign); false for anything else or overflow.
bool ParseInt(std::wstring_view text, long long& out);
// Four comma-separated integers, as a frame reports a button rectangle.
std::wstring RectText(int left, int top, int right, int bottom);
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace tavrin::controls
