#pragma once
// The message boxes the pages and editors show: the program's skinned box,
// 300 by 130 pixels, titled "系统提示", no picture, picture share 0.4.
#include <cstdint>
#include <string>

namespace tavrin::pages {

enum MessageIcon : int16_t { IconInfo = 0, IconQuestion = 2, IconRefused = 3, IconInput = 4 };

inline constexpr const wchar_t* kMessageTitle = L"系统提示";

// An edit whose row another window deleted meanwhile: nothing is written and
// the editor stays open with what was typed.
inline constexpr const wchar_t* kRecordGone = L"该记录已不存在 (可能已被删除), 未保存.";

// One OK button.
void ShowNotice(const std::wstring& text, int16_t icon);
// OK and cancel with the question icon; true only for OK.
bool AskOkCancel(const std::wstring& text);

}  // namespace tavrin::pages
