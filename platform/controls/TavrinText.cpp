#include "platform/controls/TavrinText.h"

#include <commctrl.h>

#include <utility>

#include "common/win/Win32.h"

namespace tavrin::controls {

namespace {

RefusalSound& Sound() {
    static RefusalSound sound = [] { MessageBeep(MB_OK); };
    return sound;
}

}  // namespace

RefusalSound SetRefusalSound(RefusalSound sound) {
    RefusalSound previous = std::move(Sound());
    Sound() = std::move(sound);
    return previous;
}

TextRules TavrinText::Rules() const {
    TextRules r;
    const win::NumberMarks marks = win::UserNumberMarks();
    r.decimalMark = marks.decimal;
    r.groupMark = marks.group;
    r.holdsCount = holdscount;
    r.accept = srulea;
    r.leading = sruleb;
    r.trailing = srulec;
    // Without a length of its own the box takes what the system's edit control
    // takes from a user (its limit, 30,000 characters unless set otherwise):
    // a longer paste is refused whole, and the control is never handed a text
    // it would take seconds to lay out.
    r.maxCount = textmaxcount > 0 || !edit_ ? textmaxcount
                                            : static_cast<int>(SendMessageW(edit_, EM_GETLIMITTEXT, 0, 0));
    r.maxValue = maxvalue;
    return r;
}

void TavrinText::OnCreate() {
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, Hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
    SetWindowSubclass(edit_, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    back_.reset(CreateSolidBrush(theme::White));
    ApplySettings();
}

void TavrinText::ApplySettings() {
    if (!edit_) return;
    SendMessageW(edit_, EM_SETPASSWORDCHAR, textmaskchar, 0);
    icon_ = tipicokey.empty() ? nullptr : SkinImage(SkinPath(skinpath, L"ico_" + tipicokey + L".png"));
    if (!icon_ && !tipicokey.empty()) icon_ = SkinImage(SkinPath(L"Skin\\Text\\", L"ico_" + tipicokey + L".png"));
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    OnResize(rc.right, rc.bottom);
    InvalidateRect(Hwnd(), nullptr, FALSE);
    InvalidateRect(edit_, nullptr, TRUE);
}

void TavrinText::MaskChar(wchar_t c) {
    textmaskchar = c;
    ApplySettings();
}

int TavrinText::IconSpace() const { return icon_ ? icon_->width() + 6 : 0; }

void TavrinText::OnResize(int cx, int cy) {
    if (!edit_) return;
    TEXTMETRICW tm{};
    {
        WindowDC dc(edit_);
        Select sf(dc.get(), UiFont());
        GetTextMetricsW(dc.get(), &tm);
    }
    int h = tm.tmHeight + 2;
    int left = 4 + IconSpace();
    MoveWindow(edit_, left, std::max(1, (cy - h) / 2), std::max(0, cx - left - 4), std::min(h, std::max(0, cy - 2)), TRUE);
}

std::wstring TavrinText::Text() const {
    if (!edit_) return {};
    return win::GetWindowString(edit_);
}

void TavrinText::Text(const std::wstring& t) {
    if (!edit_) return;
    // The program may set any text; the rules only steer typing.
    if (Text() != t) win::SetWindowString(edit_, t);
}

void TavrinText::Locked(bool on) {
    locked_ = on;
    if (edit_) SendMessageW(edit_, EM_SETREADONLY, on, 0);
    back_.reset(CreateSolidBrush(on ? RGB(0xF0, 0xF3, 0xF7) : theme::White));
    InvalidateRect(Hwnd(), nullptr, FALSE);
    if (edit_) InvalidateRect(edit_, nullptr, TRUE);
}

void TavrinText::Insert(const std::wstring& typed, bool paste) {
    DWORD s = 0, e = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    const std::wstring now = Text();
    const TextRules rules = Rules();
    const TypingResult r = paste ? ApplyPaste(rules, now, s, e, typed) : ApplyTyping(rules, now, s, e, typed);
    // Nothing typed is lost without a sign: "1.5" pasted into a digits box
    // would otherwise go in as 15, and "3\r\n4" as 34.
    if (r.refused > 0 && Sound()) Sound()();
    if (!r.taken) return;
    // A key taken ends the selection it was typed over even when the text
    // stays the same, or the next key would replace it: "0" over "0", then
    // ".35", is 0.35, not 35.
    if (r.changed) win::SetWindowString(edit_, r.text);
    SendMessageW(edit_, EM_SETSEL, r.caret, r.selectionEnd);
}

LRESULT CALLBACK TavrinText::EditProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TavrinText*>(data);
    switch (m) {
        case WM_KEYDOWN:
            self->decimalKey_ = wp == VK_DECIMAL;
            // Shift+Insert pastes too; the system's edit control may paste it
            // itself, past the rules, where Ctrl+V asks for WM_PASTE.
            if (wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
                SendMessageW(w, WM_PASTE, 0, 0);
                return 0;
            }
            if (wp == VK_RETURN && self->EnterKey) {
                // A copy: the handler may replace the event while it runs.
                std::function<void()> enter = self->EnterKey;
                enter();
                return 0;
            }
            break;
        case WM_CHAR: {
            // The keypad's decimal key gives the keyboard layout's mark; in a
            // box that takes a decimal point it types that point, in a count
            // box the region's decimal mark.
            const bool decimalKey = std::exchange(self->decimalKey_, false);
            if (wp >= 32 && !self->locked_) {
                const wchar_t c = TypedCharacter(self->Rules(), static_cast<wchar_t>(wp), decimalKey);
                self->Insert(std::wstring(1, c), false);
                return 0;
            }
            if (wp == VK_TAB || wp == VK_RETURN || wp == VK_ESCAPE) return 0;
            break;
        }
        case WM_GETDLGCODE:
            if (self->EnterKey && wp == VK_RETURN) return DefSubclassProc(w, m, wp, lp) | DLGC_WANTMESSAGE;
            break;
        case WM_PASTE: {
            if (self->locked_) return 0;
            std::wstring text;
            if (OpenClipboard(w)) {
                if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
                    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
                        text = p;
                        GlobalUnlock(h);
                    }
                }
                CloseClipboard();
            }
            if (!text.empty()) self->Insert(text, true);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            self->focused_ = m == WM_SETFOCUS;
            InvalidateRect(self->Hwnd(), nullptr, FALSE);
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(w, EditProc, 1);
            self->edit_ = nullptr;
            break;
        default:
            break;
    }
    return DefSubclassProc(w, m, wp, lp);
}

void TavrinText::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    int state = !enabled ? 3 : focused_ ? 2 : hot_ ? 1 : 0;
    auto skin = SkinImage(SkinPath(skinpath, L"textbox.png"));
    if (skin) {
        skin->DrawFrame(dc, rc, state, 4, true, 4);
    } else {
        RECT in{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        FillSolid(dc, in, theme::White);
        RoundFrame(dc, rc, 4, state == 2 ? theme::Accent : theme::Border, 0, false);
    }
    if (locked_ || !enabled) {
        RECT in{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        FillSolid(dc, in, RGB(0xF0, 0xF3, 0xF7));
    }
    if (icon_) icon_->Draw(dc, rc.left + 4, rc.top + (rc.bottom - rc.top - icon_->height()) / 2);
}

LRESULT TavrinText::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lp) == edit_ && HIWORD(wp) == EN_CHANGE) {
                if (Change) Change();
                return 0;
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, IsWindowEnabled(Hwnd()) ? theme::Text : theme::TextMuted);
            SetBkColor(dc, locked_ || !IsWindowEnabled(Hwnd()) ? RGB(0xF0, 0xF3, 0xF7) : theme::White);
            return reinterpret_cast<LRESULT>(back_.get());
        }
        case WM_LBUTTONDOWN:
            ::SetFocus(edit_);
            return 0;
        case WM_SETFOCUS:
            ::SetFocus(edit_);
            return 0;
        case WM_ENABLE:
            EnableWindow(edit_, wp != 0);
            back_.reset(CreateSolidBrush(wp && !locked_ ? theme::White : RGB(0xF0, 0xF3, 0xF7)));
            break;
        default:
            break;
    }
    return Control::OnMessage(m, wp, lp);
}

}  // namespace tavrin::controls
