// The OLE control side both control libraries share, with a small control of its own
// whose hooks throw on request: every COM entry and the window procedure end with a
// result or the default answer of the message, and the last release of a control active
// in place destroys it once, its window torn down without reaching it.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/com/ComServer.h"
#include "common/com/OleControl.h"
#include "common/com/PropertyBag.h"
#include "common/tests/BareSite.h"
#include "common/tests/HeapCheck.h"
#include "common/tests/StreamBag.h"

using namespace tavrin;

namespace {

class Ole : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Ole);

const CLSID kProbeClsid = {0x3C9D51A7, 0x0B6E, 0x4E21, {0x9A, 0x4F, 0x61, 0x2D, 0x8E, 0x05, 0xB3, 0x77}};
const IID kProbeEvents = {0x3C9D51A8, 0x0B6E, 0x4E21, {0x9A, 0x4F, 0x61, 0x2D, 0x8E, 0x05, 0xB3, 0x77}};
const com::OleControlInfo kProbeInfo{kProbeClsid, kProbeEvents, L"TavrinProbeControl", com::kControlMiscStatus};

enum class Fault { None, Memory, Error };

// A control whose next hook throws what the test asks for. Like the list view, it
// makes a child window of its own and destroys it in its destructor.
class Probe final : public com::OleControlBase {
public:
    Probe() : OleControlBase(kProbeInfo) {}
    ~Probe() override {
        ++destroyed;
        if (child_ && IsWindow(child_)) DestroyWindow(child_);
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return QueryOle(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    static inline int destroyed = 0;
    Fault fault = Fault::None;  // thrown by the next hook that runs
    std::wstring state;         // what the persistence hooks left
    HWND Hwnd() const { return Window(); }
    HWND Child() const { return child_; }

protected:
    HRESULT OnInitNew() override {
        Throw();
        state = L"new";
        return S_OK;
    }
    HRESULT OnLoad(IPropertyBag* bag) override {
        com::PropertyReader r(bag);
        state = r.String(L"State", L"");
        Throw();
        return r.Result();
    }
    HRESULT OnSave(IPropertyBag*) override {
        Throw();
        return S_OK;
    }
    void OnWindowCreated() override {
        child_ = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Window(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        Throw();
    }
    void OnSized() override { Throw(); }
    void OnSiteChanged() override { Throw(); }
    void OnAmbientChanged(DISPID) override { Throw(); }
    void OnDraw(HDC, const RECT&) override { Throw(); }
    bool OnTranslateAccelerator(MSG*) override {
        Throw();
        return true;
    }
    // Takes WM_SETTEXT for itself: the window's text stays as it was.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        if (msg == WM_SETTEXT) {
            handled = true;
            Throw();
            return FALSE;
        }
        return OleControlBase::WindowProc(msg, wp, lp, handled);
    }

private:
    void Throw() {
        switch (std::exchange(fault, Fault::None)) {
            case Fault::Memory: throw std::bad_alloc();
            case Fault::Error: throw std::runtime_error("broken");
            case Fault::None: break;
        }
    }
    HWND child_ = nullptr;
};

HWND MakeForm() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ProbeTestForm";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowW(L"ProbeTestForm", L"form", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A probe made by the test, active in place on a form through a bare site.
struct Placed {
    HWND form = MakeForm();
    test::BareSite site{form, RECT{10, 10, 110, 60}};
    Probe* probe = new Probe();  // the test's one reference
    ComPtr<IOleObject> ole{static_cast<IOleObject*>(probe)};

    HRESULT Activate() {
        RECT pos{10, 10, 110, 60};
        return ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, form, &pos);
    }
    ~Placed() {
        if (ole) {
            ole->Close(OLECLOSE_NOSAVE);
            ole->SetClientSite(nullptr);
        }
        ole = nullptr;
        probe->Release();
        DestroyWindow(form);
    }
};

}  // namespace

// Whatever the work behind a COM entry throws ends there as its result: out of memory as
// E_OUTOFMEMORY, anything else as E_FAIL. The control answers the same entry again.
TEST(OleControlTest, EveryEntryEndsWithAResultWhateverItsWorkThrows) {
    struct Entry {
        const char* name;
        std::function<HRESULT(Placed&)> call;
    };
    const Entry entries[] = {
        {"SetClientSite", [](Placed& p) { return p.ole->SetClientSite(&p.site); }},
        {"DoVerb", [](Placed& p) { return p.Activate(); }},
        {"InitNew", [](Placed& p) { return p.ole.As<IPersistPropertyBag>()->InitNew(); }},
        {"Load",
         [](Placed& p) {
             auto bag = com::MemoryPropertyBag::Create();
             bag->Set(L"State", com::Variant(L"loaded"));
             return p.ole.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr);
         }},
        {"Save",
         [](Placed& p) {
             auto bag = com::MemoryPropertyBag::Create();
             return p.ole.As<IPersistPropertyBag>()->Save(bag.Get(), TRUE, FALSE);
         }},
        {"Draw",
         [](Placed& p) {
             HDC dc = GetDC(p.form);
             const RECTL bounds{0, 0, 20, 20};
             const HRESULT hr = p.ole.As<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc,
                                                              &bounds, nullptr, nullptr, 0);
             ReleaseDC(p.form, dc);
             return hr;
         }},
        {"SetObjectRects",
         [](Placed& p) {
             const RECT pos{0, 0, 50, 50};
             return p.ole.As<IOleInPlaceObject>()->SetObjectRects(&pos, &pos);
         }},
        {"TranslateAccelerator",
         [](Placed& p) {
             MSG m{p.probe->Hwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
             return p.ole.As<IOleInPlaceActiveObject>()->TranslateAccelerator(&m);
         }},
        {"OnAmbientPropertyChange",
         [](Placed& p) { return p.ole.As<IOleControl>()->OnAmbientPropertyChange(DISPID_AMBIENT_FONT); }},
    };
    const std::pair<Fault, HRESULT> faults[] = {{Fault::Memory, E_OUTOFMEMORY}, {Fault::Error, E_FAIL}};
    for (const Entry& e : entries) {
        for (const auto& [fault, result] : faults) {
            SCOPED_TRACE(e.name);
            Placed p;
            // Each entry on an active control, but activation itself on a sited one.
            ASSERT_EQ(p.ole->SetClientSite(&p.site), S_OK);
            if (std::string(e.name) != "DoVerb") {
                ASSERT_EQ(p.Activate(), S_OK);
            }
            p.probe->fault = fault;
            EXPECT_EQ(e.call(p), result);
            EXPECT_EQ(p.probe->fault, Fault::None) << "the entry reached the hook";
            EXPECT_EQ(e.call(p), S_OK) << "answered again";
        }
    }
}

// A load the control could not finish leaves it as a new one, not half the bag.
TEST(OleControlTest, ALoadThatThrowsLeavesTheControlNew) {
    Placed p;
    auto bag = com::MemoryPropertyBag::Create();
    bag->Set(L"State", com::Variant(L"half of the design"));
    auto persist = p.ole.As<IPersistPropertyBag>();
    p.probe->fault = Fault::Memory;
    EXPECT_EQ(persist->Load(bag.Get(), nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(p.probe->state, L"new");
    ASSERT_EQ(persist->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(p.probe->state, L"half of the design");
}

// A load whose bag fails part-way ends with the bag's result and leaves the control as a
// new one; the same design read whole loads.
TEST(OleControlTest, ALoadWhoseBagFailsLeavesTheControlNew) {
    Placed p;
    auto design = com::MemoryPropertyBag::Create();
    design->Set(L"State", com::Variant(L"the whole design"));
    const std::string bytes = test::StreamDesign(*design);
    auto persist = p.ole.As<IPersistPropertyBag>();
    test::CutStream broken(bytes, bytes.size() / 2, STG_E_READFAULT);
    test::StreamBag half(&broken);
    EXPECT_EQ(persist->Load(&half, nullptr), STG_E_READFAULT);
    EXPECT_EQ(p.probe->state, L"new");
    test::CutStream sound(bytes, bytes.size(), STG_E_READFAULT);
    test::StreamBag whole(&sound);
    ASSERT_EQ(persist->Load(&whole, nullptr), S_OK);
    EXPECT_EQ(p.probe->state, L"the whole design");
}

// A message whose handler threw gets the answer of the default procedure; the next
// message reaches the control again.
TEST(OleControlTest, AWindowMessageWhoseHandlerThrowsGetsTheDefaultAnswer) {
    for (Fault fault : {Fault::Memory, Fault::Error}) {
        Placed p;
        ASSERT_EQ(p.Activate(), S_OK);
        HWND w = p.probe->Hwnd();
        ASSERT_NE(w, nullptr);
        p.probe->fault = fault;
        EXPECT_EQ(SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"default")), TRUE);
        wchar_t text[32] = {};
        GetWindowTextW(w, text, 32);
        EXPECT_STREQ(text, L"default") << "the default procedure took the text";
        EXPECT_EQ(SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"kept away")), FALSE);
        GetWindowTextW(w, text, 32);
        EXPECT_STREQ(text, L"default") << "the control's own handling again";
    }
}

// A container that drops its last reference while the control is active in place, with
// no Close and no SetClientSite(nullptr): the control is destroyed once, its windows go
// with it, and it lets go of the site. Its child window's going notifies the control's
// window while the destructors run; that must not bring the object back to life.
TEST(OleControlTest, TheLastReleaseWhileActiveDestroysTheControlOnce) {
    HWND form = MakeForm();
    test::BareSite site(form, RECT{10, 10, 110, 60});
    Probe::destroyed = 0;
    HWND window = nullptr, child = nullptr;
    {
        ComPtr<IOleObject> ole = ComPtr<IOleObject>::Adopt(new Probe());
        Probe* probe = static_cast<Probe*>(ole.Get());
        RECT pos{10, 10, 110, 60};
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, form, &pos), S_OK);
        window = probe->Hwnd();
        child = probe->Child();
        ASSERT_TRUE(IsWindow(window));
        ASSERT_TRUE(IsWindow(child));
        EXPECT_GT(site.Held(), 0u);
    }
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site.Held(), 0u) << "the control let go of its site";
    EXPECT_TRUE(test::HeapsIntact());
    DestroyWindow(form);
}
