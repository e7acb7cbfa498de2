// What a paste into a skinned text box costs by the length of the text, under
// the box's rules: any text, a price, a count, and pastes the rules refuse (a
// line break near the end, a letter at the end). The reference of the same
// run is the system's own edit control taking the same paste (it keeps the
// first 30,000 characters, its limit for what a user enters; the skinned box
// refuses a longer paste whole). A paste is judged once, so the box's own cost
// grows with the length, not with its square; what is left is the edit
// control laying the text out, which under Wine grows with the square of a
// long run of Latin letters or digits. Prints figures; asserts nothing.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/bench/MedianTime.h"
#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin;
using namespace tavrin::controls;

namespace {

constexpr int kRuns = 3;

std::wstring Repeat(const std::wstring& piece, size_t length) {
    std::wstring s;
    s.reserve(length);
    while (s.size() < length) s += piece;
    s.resize(length);
    return s;
}

// The time one paste of `text` takes into an emptied edit window; `held` is what it then holds.
double PasteMs(HWND edit, const std::wstring& text, size_t* held) {
    const double ms = bench::MedianMs(kRuns, [&] {
        SetWindowTextW(edit, L"");
        SendMessageW(edit, EM_SETSEL, 0, 0);
        test::PasteText(edit, text);
    });
    *held = static_cast<size_t>(GetWindowTextLengthW(edit));
    return ms;
}

}  // namespace

int wmain() {
    test::UseBuildSkins();
    test::RefusalBeeps quiet;  // refused pastes are counted, not sounded
    auto form = std::make_unique<Form>(L"PasteBench");
    form->Show();
    auto box = [&](const wchar_t* name, const wchar_t* accept, const wchar_t* lead, const wchar_t* tail, bool count) {
        auto& t = form->Add<TavrinText>(name, 300, 300, 3000, 300);
        t.srulea = accept;
        t.sruleb = lead;
        t.srulec = tail;
        t.holdscount = count;
        t.ApplySettings();
        return t.EditHwnd();
    };
    const HWND memo = box(L"memo", L"*", L"", L"", false);
    const HWND price = box(L"price", L"n.", L"n\\0", L"(.),n\\0,n\\0", false);
    const HWND count = box(L"count", L"n", L"n\\0", L"", true);
    // The system's own single-line edit control, as it comes.
    const HWND system = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 60, 200, 20,
                                        form->Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    const size_t limit = static_cast<size_t>(SendMessageW(system, EM_GETLIMITTEXT, 0, 0));

    std::printf("one paste into an emptied box, median of %d runs (ms); reference: the system's edit control "
                "(limit %zu characters)\n",
                kRuns, limit);
    std::printf("%-34s %10s %12s %10s %12s %10s\n", "box / text", "chars", "paste (ms)", "vs system", "system (ms)",
                "held");
    const size_t lengths[] = {limit / 10, limit, 1000000};
    for (size_t n : lengths) {
        const std::wstring words = Repeat(L"客户备注 memo, ", n);
        const std::wstring latin = Repeat(L"memo text ", n);
        const std::wstring digits = Repeat(L"1234567890", n);
        const std::wstring grouped = Repeat(L"1,234.", n);
        const std::wstring breakNearEnd = digits.substr(0, n - 3) + L"\r\n4";
        const std::wstring letterAtEnd = digits.substr(0, n - 1) + L"x";
        const struct {
            const char* what;
            HWND edit;
            const std::wstring* text;
        } rows[] = {
            {"any text (*), Chinese and Latin", memo, &words},
            {"any text (*), Latin", memo, &latin},
            {"price (n.), digits", price, &digits},
            {"count, digits and marks", count, &grouped},
            {"count, refused: line break at end", count, &breakNearEnd},
            {"count, refused: letter at end", count, &letterAtEnd},
        };
        for (const auto& r : rows) {
            size_t held = 0, systemHeld = 0;
            const double ms = PasteMs(r.edit, *r.text, &held);
            const double ref = PasteMs(system, *r.text, &systemHeld);
            std::printf("%-34s %10zu %12.1f %9.2fx %12.1f %10zu\n", r.what, n, ms, ms / ref, ref, held);
            std::fflush(stdout);
        }
    }
    form->Unload();
    return 0;
}
