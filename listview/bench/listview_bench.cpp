// Benchmark of TavrinListView driven late-bound through IDispatch in a real window,
// hosted by the program's OLE container: add, Display, paging, deletes in the middle,
// and the GDI/USER objects around many repaints. Prints figures; asserts nothing.
#include <windows.h>
#include <ole2.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/win/Win32.h"
#include "listview/tests/HandleCount.h"
#include "platform/olehost/OleHost.h"

using namespace tavrin;
using namespace tavrin::olehost;
using com::Variant;
using Clock = std::chrono::steady_clock;

namespace {

// Dispatch ids of the control's methods, passed straight to Invoke so that no name lookup enters
// the timings.
constexpr DISPID kAddItem = 0x60030050, kDisplay = 0x60030055, kChangeStyle = 0x6003005E, kDeleteAll = 0x6003005C,
                 kSetTitle = 0x6003005D, kGetItemCount = 0x60030058, kDeleteItem = 0x60030061, kStart = 0x6003006A;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Drains every queued message without waiting, so creation, layout and paint messages are handled
// before a measurement starts or ends.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

struct Bench {
    IDispatch* lv;
    HWND win;
    // args is held by value for the whole call, so the bitwise VARIANT copies in raw stay valid
    // while Invoke reads them.
    HRESULT Call(DISPID id, std::vector<Variant> args, VARIANT* r = nullptr) {
        std::vector<VARIANT> raw;
        for (auto& a : args) raw.push_back(*a.get());
        return com::Invoke(lv, id, DISPATCH_METHOD, raw.data(), static_cast<UINT>(raw.size()), r);
    }
    // Reads the control's own count, so the printed figures show what the control holds and not
    // what the loop meant to add.
    long Count() {
        Variant r;
        Call(kGetItemCount, {}, r.put());
        return r.ToLong();
    }
    // Total milliseconds to add n items to an emptied list.
    double Fill(int n) {
        // The list is emptied before the clock starts, so the time spent clearing stays out of the
        // add figure.
        Call(kDeleteAll, {});
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            Variant r;
            // The item picker's form: text, then picture numbers passed as numbers.
            Call(kAddItem, {Variant(L"项目" + std::to_wstring(i) + L",规格,100"), Variant(1), Variant(2)}, r.put());
        }
        const double ms = Ms(Clock::now() - t0);
        // Start is called after the clock stops, so the layout it does for the new count is not
        // part of the add time.
        Call(kStart, {});
        return ms;
    }
    // UpdateWindow makes the invalidated control paint at once, so each repetition times a full
    // Display plus its paint; the result is the mean per repetition.
    double DisplayMs(int reps) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            Call(kDisplay, {});
            UpdateWindow(win);
        }
        return Ms(Clock::now() - t0) / reps;
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    OleInitialize(nullptr);
    // The control file is the first argument, or TavrinListCtl.ocx when none is given.
    std::wstring ocx = argc > 1 ? argv[1] : L"TavrinListCtl.ocx";
    tavrin::win::RegisterWindowClass({L"LvBenchForm", DefWindowProcW, 0, nullptr});
    HWND form = CreateWindowW(L"LvBenchForm", L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 700,
                              520, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto host = std::make_unique<OleHost>(form);
    HostedItem* item =
        host->CreateControl(L"TavrinListView1", ocx, {0, 0, 640 * 15, 460 * 15}, {{L"lHwnd", Variant(0L)}});
    if (!item) {
        std::fwprintf(stderr, L"cannot create the control from %ls\n", ocx.c_str());
        return 1;
    }
    Bench b{item->Control(), item->Window()};
    b.Call(kSetTitle, {Variant(L"名称"), Variant(static_cast<short>(200))});
    b.Call(kSetTitle, {Variant(L"规格"), Variant(static_cast<short>(120))});
    b.Call(kSetTitle, {Variant(L"库存"), Variant(static_cast<short>(80))});
    Pump();

    std::printf("TavrinListView benchmark (late-bound IDispatch, hosted in a window)\n");
    double total[3] = {};
    const int sizes[3] = {1000, 10000, 100000};
    for (int i = 0; i < 3; ++i) {
        total[i] = b.Fill(sizes[i]);
        std::printf("  AddItem x %6d: total %9.2f ms, %7.3f us per item (count %ld)\n", sizes[i], total[i],
                    total[i] * 1000.0 / sizes[i], b.Count());
    }
    // The 100k run adds ten times the items of the 10k run, so a per-item cost that does not grow
    // with the list gives a ratio near 10.
    std::printf("  add time ratio 100k/10k: %.2f (flat cost: near 10)\n", total[2] / total[1]);

    // Display is timed at 1k and at 100k items; a cost that depends only on the visible rows gives
    // a ratio near 1.
    b.Fill(1000);
    const double d1k = b.DisplayMs(50);
    b.Fill(100000);
    const double d100k = b.DisplayMs(50);
    std::printf("  Display at 1k: %.3f ms, at 100k: %.3f ms, ratio %.2f (flat: near 1)\n", d1k, d100k, d100k / d1k);

    // Paging is timed in style 0 and in style 2 with the 100k list; SendMessageW delivers each
    // VK_NEXT straight to the control window, and UpdateWindow paints before the next key.
    for (short style : {short(0), short(2)}) {
        b.Call(kChangeStyle, {Variant(style)});
        SetFocus(b.win);
        const auto t0 = Clock::now();
        for (int i = 0; i < 100; ++i) {
            SendMessageW(b.win, WM_KEYDOWN, VK_NEXT, 0);
            UpdateWindow(b.win);
        }
        std::printf("  100 Page Down at 100k (style %d): %.2f ms, %.3f ms each\n", style, Ms(Clock::now() - t0),
                    Ms(Clock::now() - t0) / 100);
    }

    {
        const auto t0 = Clock::now();
        // Each call deletes one position from the 50000 to 50999 range of the 100k list.
        for (int i = 0; i < 1000; ++i) b.Call(kDeleteItem, {Variant(static_cast<long>(50000 + i))});
        const double ms = Ms(Clock::now() - t0);
        std::printf("  1000 DeleteItem in the middle at 100k: %.2f ms, %.3f ms each (count %ld)\n", ms, ms / 1000,
                    b.Count());
    }

    {
        Pump();
        // Handle counts are taken with the queue drained on both sides, so pending paints do not
        // show up as a difference.
        const DWORD gdi0 = handles::Gdi(), user0 = handles::User();
        const auto t0 = Clock::now();
        for (int i = 0; i < 10000; ++i) {
            b.Call(kDisplay, {});
            // Only every tenth Display is painted at once; the others leave the window invalid
            // until the next UpdateWindow.
            if (i % 10 == 0) UpdateWindow(b.win);
        }
        Pump();
        const DWORD gdi1 = handles::Gdi(), user1 = handles::User();
        std::printf("  10000 repaints: %.2f ms; GDI objects %lu -> %lu, USER objects %lu -> %lu (%s)\n",
                    Ms(Clock::now() - t0), static_cast<unsigned long>(gdi0), static_cast<unsigned long>(gdi1),
                    static_cast<unsigned long>(user0), static_cast<unsigned long>(user1),
                    gdi0 == gdi1 && user0 == user1 ? "equal" : "DIFFERENT");
    }
    // The hosted control is torn down while its form and OLE are still alive; OleUninitialize
    // comes last.
    host->Destroy();
    host.reset();
    DestroyWindow(form);
    OleUninitialize();
    return 0;
}
