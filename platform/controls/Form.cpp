/*
 * Maps the control and form API onto Win32 windows, measuring positions in twips and converting
 * them to pixels with a per-axis ratio read from the screen on first use. Each Control and Form
 * keeps its object pointer in GWLP_USERDATA and routes messages through a static Proc to a virtual
 * handler, wrapped in a BusyScope. Objects dropped while their code may still be on the stack
 * (timers and controls of an unloading form) are moved to a retirement list and deleted by
 * SweepRetired once their busy count is zero. Form owns the load, show, modal and unload
 * lifecycle. PreTranslateFormMessage gives Tab, Enter and Esc dialog behaviour in every message
 * loop here.
 */
#include "platform/controls/Form.h"

#include <algorithm>
#include <cmath>

#include "common/win/Win32.h"
#include "platform/controls/Drawing.h"
#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

// ------------------------------------------------------------ units and skins

namespace {
// Zero means not yet known; InitTwips fills it from the screen, and SetTwipsPerPixel can set it
// first.
int& TppX() {
    static int v = 0;
    return v;
}
int& TppY() {
    static int v = 0;
    return v;
}
// Only axes still at zero are read from the screen, so a value set earlier through
// SetTwipsPerPixel is kept.
void InitTwips() {
    if (TppX() && TppY()) return;
    const win::Twips screen = win::ScreenTwipsPerPixel();
    if (!TppX()) TppX() = screen.x;
    if (!TppY()) TppY() = screen.y;
}
std::wstring& SkinRootRef() {
    static std::wstring root;
    return root;
}
}  // namespace

int TwipsPerPixelX() {
    InitTwips();
    return TppX();
}
int TwipsPerPixelY() {
    InitTwips();
    return TppY();
}
// A non-positive argument falls back to 15 twips per pixel rather than storing a ratio that would
// divide by zero in PxX/PxY.
void SetTwipsPerPixel(int x, int y) {
    TppX() = x > 0 ? x : 15;
    TppY() = y > 0 ? y : 15;
}
// Rounds to the nearest pixel: 1440 twips at 15 twips per pixel gives 96, and 1448 gives 96.53,
// rounded to 97.
int PxX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int PxY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }

// Computed on first call from the module's folder without its trailing backslash; "." is used when
// that comes back empty.
const std::wstring& DefaultSkinRoot() {
    std::wstring& r = SkinRootRef();
    if (r.empty()) {
        r = win::WithoutTrailingBackslash(win::ModuleFolder());
        if (r.empty()) r = L".";
    }
    return r;
}

void SetDefaultSkinRoot(std::wstring root) { SkinRootRef() = win::WithoutTrailingBackslash(root); }

// Both parts get backslashes, the root loses trailing ones and the relative part loses leading
// ones, so "C:/skin/" and "/btn.bmp" join as "C:\skin\btn.bmp". An empty side returns the other
// unchanged.
std::wstring JoinPath(const std::wstring& root, const std::wstring& relative) {
    std::wstring a = root, b = relative;
    for (auto& c : a)
        if (c == L'/') c = L'\\';
    for (auto& c : b)
        if (c == L'/') c = L'\\';
    while (!a.empty() && a.back() == L'\\') a.pop_back();
    while (!b.empty() && b.front() == L'\\') b.erase(b.begin());
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + L"\\" + b;
}

// ------------------------------------------------------------ retirement

namespace {
std::vector<std::unique_ptr<Retirable>>& Retired() {
    static std::vector<std::unique_ptr<Retirable>> v;
    return v;
}
// Null pointers are ignored, so callers can retire moved-from slots without checking them.
void Retire(std::unique_ptr<Retirable> r) {
    if (r) Retired().push_back(std::move(r));
}
}  // namespace

// Only objects whose busy count is zero are deleted; a busy one stays listed until a later sweep
// finds it idle.
void SweepRetired() {
    auto& v = Retired();
    // Deleting one object may run code that retires others: loop until steady.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i]->busy == 0) {
                // The entry leaves the vector before it is destroyed, because its destructor may
                // call Retire and grow the vector. The scan then restarts from the front.
                std::unique_ptr<Retirable> gone = std::move(v[i]);
                v.erase(v.begin() + i);
                gone.reset();
                again = true;
                break;
            }
        }
    }
}

// ------------------------------------------------------------ timers

void FormTimer::Fire() {
    // Keeps the timer's busy count above zero, so a sweep run from inside the handler does not
    // delete this timer while it is still running.
    BusyScope busy(*this);
    if (Timer) Timer();
}

namespace {

class WindowTimer;
// Maps each WM_TIMER id to its timer. Entries are added in the WindowTimer constructor and removed
// in its destructor.
std::map<UINT_PTR, WindowTimer*>& TimerMap() {
    static std::map<UINT_PTR, WindowTimer*> m;
    return m;
}

LRESULT CALLBACK TimerWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp);

// One hidden message-only window, made on first use, receives every WindowTimer's WM_TIMER.
HWND TimerWindow() {
    static HWND wnd = [] {
        win::RegisterWindowClass({L"TavrinTimerWnd", TimerWndProc, 0, nullptr});
        return CreateWindowExW(0, L"TavrinTimerWnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, win::ThisModule(),
                               nullptr);
    }();
    return wnd;
}

class WindowTimer : public FormTimer {
public:
    // Ids are unique per process and begin at 101. The map entry is made before Enabled, because
    // enabling may start the system timer at once.
    WindowTimer(long ms, bool on) : interval_(ms) {
        static UINT_PTR next = 100;
        id_ = ++next;
        TimerMap()[id_] = this;
        Enabled(on);
    }
    ~WindowTimer() override {
        Stop();
        TimerMap().erase(id_);
    }
    long Interval() const override { return interval_; }
    // A running timer restarts with the new period. A stopped one only stores the period.
    void Interval(long ms) override {
        interval_ = ms;
        if (enabled_) Start();
    }
    bool Enabled() const override { return enabled_; }
    void Enabled(bool on) override {
        enabled_ = on;
        if (on) Start();
        else Stop();
    }

private:
    // Killing first makes each start restart the period. An interval of zero or less leaves no
    // system timer, though Enabled() still reports true.
    void Start() {
        Stop();
        if (interval_ > 0) SetTimer(TimerWindow(), id_, static_cast<UINT>(interval_), nullptr);
    }
    void Stop() { KillTimer(TimerWindow(), id_); }
    UINT_PTR id_;
    long interval_;
    bool enabled_ = false;
};

LRESULT CALLBACK TimerWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_TIMER) {
        auto it = TimerMap().find(wp);
        // Unknown ids are ignored. A timer that was disabled after the message was queued does not
        // fire.
        if (it != TimerMap().end() && it->second->Enabled()) it->second->Fire();
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Empty unless SetTimerFactory installs one. Form::NewTimer then falls back to window timers.
std::shared_ptr<ITimerFactory>& Factory() {
    static std::shared_ptr<ITimerFactory> f;
    return f;
}

}  // namespace

void SetTimerFactory(std::shared_ptr<ITimerFactory> factory) { Factory() = std::move(factory); }

std::unique_ptr<FormTimer> NewWindowTimer(long ms, bool enabled, const std::wstring& tag) {
    auto t = std::make_unique<WindowTimer>(ms, enabled);
    t->Tag(tag);
    return t;
}

// ------------------------------------------------------------ controls

namespace {
const wchar_t kControlClass[] = L"TavrinControl";
const wchar_t kFormClass[] = L"TavrinFormWnd";

// One screen-compatible surface is shared by all controls' WM_PAINT. It only grows, to the largest
// client area painted so far.
Surface& PaintBuffer() {
    static Surface s(true);
    return s;
}
}  // namespace

// Clearing the user data before DestroyWindow keeps Proc from routing the destruction messages
// into this object while it is being torn down.
Control::~Control() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void Control::Create(Form& form, Control* container, std::wstring name, int index, TwipsRect r) {
    // The class is registered once per process by the static initialiser.
    static bool registered = win::RegisterWindowClass({kControlClass, Proc, CS_DBLCLKS});
    (void)registered;
    form_ = &form;
    container_ = container;
    name_ = std::move(name);
    index_ = index;
    rect_ = r;
    HWND parent = container ? container->Hwnd() : form.Hwnd();
    // Passing this as the create parameter lets Proc bind hwnd_ at WM_NCCREATE, before
    // CreateWindowExW returns. Control messages sent during creation therefore already reach
    // OnMessage.
    CreateWindowExW(ExStyle(), kControlClass, L"", Style() | WS_VISIBLE, PxX(r.left), PxY(r.top), PxX(r.width),
                    PxY(r.height), parent, nullptr, win::ThisModule(), this);
    OnCreate();
}

LRESULT CALLBACK Control::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = w;
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self) return DefWindowProcW(w, m, wp, lp);
    // After WM_NCDESTROY the handle is dead, so the object forgets it. Later calls such as Place
    // or Visible then do nothing.
    if (m == WM_NCDESTROY) {
        self->hwnd_ = nullptr;
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        return DefWindowProcW(w, m, wp, lp);
    }
    // Keeps the control out of SweepRetired while its handler runs, even if the handler unloads
    // the form.
    BusyScope busy(*self);
    return self->OnMessage(m, wp, lp);
}

LRESULT Control::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        // Reporting the background as erased stops Windows from clearing it, which would flicker;
        // WM_PAINT covers the whole client area.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope ps(hwnd_);
            RECT rc;
            GetClientRect(hwnd_, &rc);
            if (rc.right <= 0 || rc.bottom <= 0) return 0;
            Surface& buf = PaintBuffer();
            // The shared buffer only grows, keeping the larger size in each axis: with a 200x50
            // buffer and a 120x80 client it becomes 200x80.
            if (buf.width() < rc.right || buf.height() < rc.bottom)
                buf.Resize(std::max(buf.width(), static_cast<int>(rc.right)), std::max(buf.height(), static_cast<int>(rc.bottom)));
            // Resets the origin of the shared DC so this control draws from its top-left whatever
            // a previous paint left set.
            SetViewportOrgEx(buf.dc(), 0, 0, nullptr);
            Paint(buf.dc(), rc);
            BitBlt(ps.get(), 0, 0, rc.right, rc.bottom, buf.dc(), 0, 0, SRCCOPY);
            return 0;
        }
        // Paints straight into the caller's DC. PaintParentBackground relies on this to get a
        // parent's picture underneath a child control.
        case WM_PRINTCLIENT: {
            RECT rc;
            GetClientRect(hwnd_, &rc);
            Paint(reinterpret_cast<HDC>(wp), rc);
            return 0;
        }
        case WM_SIZE:
            OnResize(LOWORD(lp), HIWORD(lp));
            return 0;
        case WM_ENABLE:
            OnEnable(wp != 0);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        // The control becomes hot on any mouse move and asks for a leave notice. WM_MOUSELEAVE
        // below clears both states and repaints.
        case WM_MOUSEMOVE:
            TrackLeave();
            return 0;
        case WM_MOUSELEAVE:
            tracking_ = false;
            hot_ = false;
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return Default(m, wp, lp);
    }
}

// The invalidation happens only on the transition to hot, and TrackMouseEvent is asked again only
// after the previous leave notice was used.
void Control::TrackLeave() {
    if (!hot_) {
        hot_ = true;
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    if (!tracking_) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&t) != FALSE;
    }
}

// Draws the parent's client area under this control into dc, in the control's own coordinates.
// With no parent it fills with the form's back colour, or white when there is no form.
void Control::PaintParentBackground(HDC dc, const RECT& client) {
    HWND parent = GetParent(hwnd_);
    if (!parent) {
        FillSolid(dc, client, form_ ? form_->BackColor() : RGB(255, 255, 255));
        return;
    }
    POINT org{0, 0};
    MapWindowPoints(hwnd_, parent, &org, 1);
    POINT old;
    // Shifting the origin by the control's offset makes the parent's own coordinates land on this
    // DC. For a control at (10, 20) the fill rectangle starts at (10, 20), which is pixel (0, 0)
    // here.
    SetViewportOrgEx(dc, -org.x, -org.y, &old);
    FillSolid(dc, RECT{org.x, org.y, org.x + client.right, org.y + client.bottom}, form_ ? form_->BackColor() : 0xFFFFFF);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // Restores the caller's origin so later drawing in Paint is not offset.
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Negative twips sizes become zero pixels, so SetWindowPos never gets a negative size.
void Control::Place() {
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, PxX(rect_.left), PxY(rect_.top), std::max(0, PxX(rect_.width)),
                     std::max(0, PxY(rect_.height)), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::Left(double v) {
    rect_.left = v;
    Place();
}
void Control::Top(double v) {
    rect_.top = v;
    Place();
}
void Control::Width(double v) {
    rect_.width = std::max(0.0, v);
    Place();
}
void Control::Height(double v) {
    rect_.height = std::max(0.0, v);
    Place();
}
void Control::Move(double l, double t, double w, double h) {
    rect_ = {l, t, std::max(0.0, w), std::max(0.0, h)};
    Place();
}

void Control::Visible(bool v) {
    visible_ = v;
    // SW_SHOWNA shows the window without activating it, so focus stays where it was.
    if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void Control::Enabled(bool v) {
    enabled_ = v;
    if (hwnd_) EnableWindow(hwnd_, v);
}

void Control::SetFocus() {
    if (HWND t = FocusTarget()) ::SetFocus(t);
}

void Control::Refresh() {
    if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

int Control::PixelWidth() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return r.right;
}
int Control::PixelHeight() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return r.bottom;
}

// Replaces the stored twips rectangle with the window's current place, relative to its parent: a
// 96-pixel-wide window at 15 twips per pixel stores width 1440.
void Control::SyncFromWindow() {
    if (!hwnd_) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    // Converts screen coordinates to the parent's client coordinates, treating the RECT as two
    // POINTs.
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    rect_ = {static_cast<double>(r.left) * TwipsPerPixelX(), static_cast<double>(r.top) * TwipsPerPixelY(),
             static_cast<double>(r.right - r.left) * TwipsPerPixelX(),
             static_cast<double>(r.bottom - r.top) * TwipsPerPixelY()};
}

// ------------------------------------------------------------ forms

struct Form::Pic {
    // A screen-compatible surface holds the persistent drawing of an autoRedraw form.
    Surface surface{true};
};

namespace {
std::vector<Form*>& LoadedList() {
    static std::vector<Form*> v;
    return v;
}
}  // namespace

// Returns a copy, so callers can unload forms while they iterate the list.
std::vector<Form*> LoadedForms() { return LoadedList(); }

Form::Form(std::wstring name) : name_(std::move(name)), caption_(name_) {}

// Setting unloading_ first keeps the WM_NCDESTROY cleanup in Proc from running, and clearing the
// user data stops messages during DestroyWindow from reaching this half-destroyed form. Controls
// are destroyed on the spot here rather than retired.
Form::~Form() {
    if (hwnd_) {
        unloading_ = true;
        ReenableOthers();
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        for (auto& c : controls_) c.reset();
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    auto& l = LoadedList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

bool Form::EqualName(std::wstring_view a, std::wstring_view b) { return EqualsNoCase(a, b); }

void Form::SetDesignSize(double w, double h) {
    designW_ = w;
    designH_ = h;
}

void Form::Load() {
    // Loading is skipped when a window exists already or an Unload is in progress. That lets Show,
    // Move and hDC call it freely.
    if (hwnd_ || unloading_) return;
    SweepRetired();
    static bool registered = win::RegisterWindowClass(
        {kFormClass, Proc, CS_DBLCLKS | CS_OWNDC, IDC_ARROW, nullptr, LoadIconW(nullptr, IDI_APPLICATION)});
    (void)registered;
    // A negative field in placeBeforeLoad_ means not set. The size then comes from the design
    // size.
    int w = PxX(placeBeforeLoad_.width >= 0 ? placeBeforeLoad_.width : designW_);
    int h = PxY(placeBeforeLoad_.height >= 0 ? placeBeforeLoad_.height : designH_);
    int x = 0, y = 0;
    // Any stored position, or centerOnScreen being off, places the window at that position, with
    // negative values treated as zero. Otherwise it is centred on the work area: a 400-pixel
    // window on a 0..1920 work area gets x = 760.
    if (placeBeforeLoad_.left >= 0 || placeBeforeLoad_.top >= 0 || !centerOnScreen) {
        x = PxX(std::max(0.0, placeBeforeLoad_.left));
        y = PxY(std::max(0.0, placeBeforeLoad_.top));
    } else {
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + (work.right - work.left - w) / 2;
        y = work.top + (work.bottom - work.top - h) / 2;
    }
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | (resizable ? WS_MAXIMIZEBOX : 0);
    DWORD ex = showInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    // hwnd_ is set through Proc during this call, so the check below tests whether creation
    // worked.
    CreateWindowExW(ex, kFormClass, caption_.c_str(), style, x, y, w, h, nullptr, nullptr, win::ThisModule(),
                    this);
    if (!hwnd_) return;
    LoadedList().push_back(this);
    if (autoRedraw) EnsurePicture();
    // Design may unload the form, so hwnd_ is checked again before Form_Load runs.
    Design();
    if (!hwnd_) return;
    Form_Load();
}

void Form::Unload() {
    // Form_Unload may set cancel, which keeps the form loaded. The hwnd_ check covers a handler
    // that already destroyed the window.
    if (!hwnd_ || unloading_) return;
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel || !hwnd_) return;
    unloading_ = true;
    ReenableOthers();
    // Timers are stopped and lose their handler, then they are retired rather than deleted. This
    // code can run inside a timer callback or a control's message.
    for (auto& t : timers_) {
        t->Enabled(false);
        t->Timer = nullptr;
        Retire(std::move(t));
    }
    timers_.clear();
    DefaultButton = nullptr;
    CancelButton = nullptr;
    for (auto& c : controls_) Retire(std::move(c));
    controls_.clear();
    externals_.clear();
    HWND w = hwnd_;
    ShowWindow(w, SW_HIDE);
    DestroyWindow(w);
    hwnd_ = nullptr;
    picture_.reset();
    // Clearing the stored placement makes the next Load use the design size and the centring rule
    // again.
    placeBeforeLoad_ = {-1, -1, -1, -1};
    auto& l = LoadedList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // Resetting the flag at the end allows this form to be loaded again later.
    unloading_ = false;
}

void Form::ReenableOthers() {
    for (HWND w : disabled_)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    disabled_.clear();
}

void Form::Show() {
    Load();
    if (!hwnd_) return;
    // Form_Resize runs only when the window goes from hidden to shown and is not minimised.
    bool first = !IsWindowVisible(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    if (first && hwnd_ && !Minimized()) Form_Resize();
}

void Form::Hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Form::ShowModal() {
    Load();
    if (!hwnd_) return;
    // The active window's root becomes the owner, so the modal form stays above it. A child-style
    // form keeps its parent.
    HWND owner = GetActiveWindow();
    if (owner == hwnd_) owner = nullptr;
    if (owner && !(GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD)) {
        HWND root = GetAncestor(owner, GA_ROOT);
        SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(root));
    }
    // Every other visible, enabled top-level window of this thread is disabled and recorded.
    // ReenableOthers turns exactly those back on and skips any that were destroyed meanwhile.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* self = reinterpret_cast<Form*>(lp);
            if (w != self->hwnd_ && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                self->disabled_.push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    modal_ = true;
    Show();
    if (hwnd_) SetActiveWindow(hwnd_);
    MSG msg;
    // The nested loop runs until Unload clears hwnd_. On WM_QUIT it posts the quit again so the
    // outer loop also ends; on a GetMessageW error it just stops.
    while (hwnd_) {
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r <= 0) {
            if (r == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!PreTranslateFormMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    modal_ = false;
    if (hwnd_) Unload();  // the program is quitting underneath the modal form
    ReenableOthers();
    SweepRetired();
}

// Before loading it gives the stored left, or 0 when unset. A child form reports its place
// relative to its parent rather than to the screen.
double Form::Left() const {
    if (!hwnd_) return std::max(0.0, placeBeforeLoad_.left);
    RECT r;
    GetWindowRect(hwnd_, &r);
    if (HWND p = GetParent(hwnd_); p && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    return static_cast<double>(r.left) * TwipsPerPixelX();
}
double Form::Top() const {
    if (!hwnd_) return std::max(0.0, placeBeforeLoad_.top);
    RECT r;
    GetWindowRect(hwnd_, &r);
    if (HWND p = GetParent(hwnd_); p && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    return static_cast<double>(r.top) * TwipsPerPixelY();
}
double Form::Width() const {
    if (!hwnd_) return placeBeforeLoad_.width >= 0 ? placeBeforeLoad_.width : designW_;
    RECT r;
    GetWindowRect(hwnd_, &r);
    return static_cast<double>(r.right - r.left) * TwipsPerPixelX();
}
double Form::Height() const {
    if (!hwnd_) return placeBeforeLoad_.height >= 0 ? placeBeforeLoad_.height : designH_;
    RECT r;
    GetWindowRect(hwnd_, &r);
    return static_cast<double>(r.bottom - r.top) * TwipsPerPixelY();
}
void Form::Move(double l, double t, double w, double h) {
    Load();
    if (!hwnd_) return;
    // Loads the form first; each size is held to at least one pixel.
    SetWindowPos(hwnd_, nullptr, PxX(l), PxY(t), std::max(1, PxX(w)), std::max(1, PxY(h)),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::Left(double v) { Move(v, Top(), Width(), Height()); }
void Form::Top(double v) { Move(Left(), v, Width(), Height()); }
void Form::Width(double v) {
    Load();
    // The other dimension is taken from the window's current height, read back in twips and
    // converted again.
    if (hwnd_) SetWindowPos(hwnd_, nullptr, 0, 0, std::max(1, PxX(v)), PxY(Height()), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}
void Form::Height(double v) {
    Load();
    if (hwnd_) SetWindowPos(hwnd_, nullptr, 0, 0, PxX(Width()), std::max(1, PxY(v)), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void Form::Visible(bool v) {
    if (v) Show();
    else Hide();
}
bool Form::Minimized() const { return hwnd_ && IsIconic(hwnd_); }

void Form::Caption(std::wstring c) {
    caption_ = std::move(c);
    win::SetWindowString(hwnd_, caption_);
}

void Form::Refresh() {
    if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The picture grows to cover the client area but never shrinks. keep = true holds the existing
// drawing in place.
void Form::EnsurePicture() {
    if (!hwnd_) return;
    if (!picture_) picture_ = std::make_unique<Pic>();
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int oldW = picture_->surface.width(), oldH = picture_->surface.height();
    int w = std::max<int>(rc.right, oldW), h = std::max<int>(rc.bottom, oldH);
    if (w == oldW && h == oldH && picture_->surface.dc()) return;
    picture_->surface.Resize(w, h, true);
    HDC dc = picture_->surface.dc();
    // New area takes the back colour.
    RECT right{oldW, 0, w, h}, bottom{0, oldH, w, h};
    if (oldW < w) FillSolid(dc, right, back_);
    if (oldH < h) FillSolid(dc, bottom, back_);
    // The DC is set to the UI font, transparent text and the fore colour, the same as the state
    // hDC gives a window DC.
    SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore_);
}

// With autoRedraw, drawing goes to the persistent picture, which WM_PAINT copies to the screen.
// Otherwise it goes to the window directly and is lost on the next repaint.
HDC Form::hDC() {
    Load();
    if (!hwnd_) return nullptr;
    if (autoRedraw) {
        EnsurePicture();
        return picture_->surface.dc();
    }
    HDC dc = GetDC(hwnd_);  // the class DC: stays valid for the window's life
    SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore_);
    return dc;
}

// Clears the picture to the back colour when there is one; the window is repainted either way.
void Form::Cls() {
    if (picture_) {
        RECT r{0, 0, picture_->surface.width(), picture_->surface.height()};
        FillSolid(picture_->surface.dc(), r, back_);
    }
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Form::BackColor(COLORREF c) {
    back_ = c;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

HFONT Form::FontHandle() const { return UiFont(); }

void Form::FrameColor(COLORREF c, bool on) {
    frame_ = c;
    framed_ = on;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Names are matched without regard to case, and the first control created with that name is
// returned.
Control* Form::Controls(std::wstring_view name) const {
    for (const auto& c : controls_)
        if (c && EqualName(c->Name(), name)) return c.get();
    return nullptr;
}

Control* Form::Controls(std::wstring_view name, int index) const {
    for (const auto& c : controls_)
        if (c && c->Index() == index && EqualName(c->Name(), name)) return c.get();
    return nullptr;
}

std::vector<Control*> Form::AllControls() const {
    std::vector<Control*> out;
    for (const auto& c : controls_)
        if (c) out.push_back(c.get());
    return out;
}

// Loading first guarantees a form window exists to parent the control. TabIndex starts as the
// creation order.
void Form::Adopt(std::unique_ptr<Control> c, Control* container, std::wstring name, int index, TwipsRect r) {
    Load();
    c->TabIndex = static_cast<int>(controls_.size());
    c->Create(*this, container, std::move(name), index, r);
    controls_.push_back(std::move(c));
}

FormTimer& Form::NewTimer(long ms, bool enabled, std::wstring tag) {
    // An installed factory is asked first; a null result falls back to a window timer. The tag is
    // applied again to whatever timer comes back.
    std::unique_ptr<FormTimer> t = Factory() ? Factory()->NewTimer(ms, enabled, tag) : nullptr;
    if (!t) t = NewWindowTimer(ms, enabled, tag);
    t->Tag(std::move(tag));
    timers_.push_back(std::move(t));
    return *timers_.back();
}

// The timer is disabled and retired rather than deleted, so releasing it from inside its own
// handler is allowed. A timer this form does not own is ignored.
void Form::ReleaseTimer(FormTimer& timer) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].get() == &timer) {
            timers_[i]->Enabled(false);
            Retire(std::move(timers_[i]));
            timers_.erase(timers_.begin() + i);
            return;
        }
    }
}

// Keys are lower-cased, so External finds a name whatever its case; registering a name again
// replaces the earlier object.
void Form::RegisterExternal(std::wstring name, void* object) { externals_[Lower(name)] = object; }
void* Form::External(std::wstring_view name) const {
    auto it = externals_.find(Lower(name));
    return it == externals_.end() ? nullptr : it->second;
}

void Form::SetParentWindow(HWND parent) {
    Load();
    if (!hwnd_) return;
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    // Embedding swaps WS_POPUP for WS_CHILD, and a null parent swaps it back. SWP_FRAMECHANGED
    // makes the new style take effect.
    if (parent) style = (style & ~WS_POPUP) | WS_CHILD;
    else style = (style & ~WS_CHILD) | WS_POPUP;
    SetWindowLongW(hwnd_, GWL_STYLE, style);
    SetParent(hwnd_, parent);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

LRESULT CALLBACK Form::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = w;
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self) return DefWindowProcW(w, m, wp, lp);
    // The user data is cleared so no later message reaches the form through this handle.
    if (m == WM_NCDESTROY) {
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        // The window was destroyed without Unload or the destructor. The same teardown runs here,
        // but without Form_Unload, since it cannot be cancelled.
        if (self->hwnd_ == w && !self->unloading_) {
            // Destroyed from outside (a parent window went away): tidy up as an unload would.
            self->hwnd_ = nullptr;
            self->ReenableOthers();
            for (auto& t : self->timers_) {
                t->Enabled(false);
                Retire(std::move(t));
            }
            self->timers_.clear();
            for (auto& c : self->controls_) Retire(std::move(c));
            self->controls_.clear();
            self->picture_.reset();
            auto& l = LoadedList();
            l.erase(std::remove(l.begin(), l.end(), self), l.end());
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    BusyScope busy(*self);
    return self->Handle(m, wp, lp);
}

// FormMessage sees every message first and may claim it by setting handled.
LRESULT Form::Handle(UINT m, WPARAM wp, LPARAM lp) {
    bool handled = false;
    LRESULT r = FormMessage(m, wp, lp, handled);
    if (handled) return r;
    switch (m) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            RECT rc;
            GetClientRect(hwnd_, &rc);
            auto draw = [&](HDC dc) {
                // The picture is copied at its own size. Client area to the right of the picture's
                // width is filled with the back colour.
                if (picture_) {
                    BitBlt(dc, 0, 0, rc.right, rc.bottom, picture_->surface.dc(), 0, 0, SRCCOPY);
                    RECT rest{picture_->surface.width(), 0, rc.right, rc.bottom};
                    if (rest.left < rest.right) FillSolid(dc, rest, back_);
                } else {
                    FillSolid(dc, rc, back_);
                }
                if (framed_) FrameRect(dc, rc, frame_);
            };
            if (m == WM_PAINT) {
                PaintScope ps(hwnd_);
                draw(ps.get());
            } else {
                draw(reinterpret_cast<HDC>(wp));
            }
            return 0;
        }
        case WM_SIZE:
            if (picture_) EnsurePicture();
            if (framed_) InvalidateRect(hwnd_, nullptr, FALSE);
            // The form's own visibility: a page embedded in a window not yet
            // shown still lays itself out for its new size.
            if (wp != SIZE_MINIMIZED && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE)) Form_Resize();
            return 0;
        case WM_LBUTTONDBLCLK:
            Form_DblClick();
            return 0;
        case WM_LBUTTONDOWN:
            Form_MouseDown(1, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
            return 0;
        case WM_RBUTTONDOWN:
            Form_MouseDown(2, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE) Form_Activate();
            return DefWindowProcW(hwnd_, m, wp, lp);
        case WM_CLOSE:
            // Closing goes through Unload, so Form_Unload can cancel it.
            Unload();
            return 0;
        case WM_NCHITTEST: {
            LRESULT hit = DefWindowProcW(hwnd_, m, wp, lp);
            // Only resizable, non-maximised, top-level forms get resize edges, and only where
            // Windows already reported client area.
            if (!resizable || hit != HTCLIENT || IsZoomed(hwnd_) || (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
                return hit;
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            RECT r;
            GetWindowRect(hwnd_, &r);
            // A 5-pixel band inside each edge becomes a resize grip: a point 3 pixels from both
            // the left and top edges returns HTTOPLEFT.
            const int g = 5;
            bool L = p.x < r.left + g, R = p.x >= r.right - g, T = p.y < r.top + g, B = p.y >= r.bottom - g;
            if (T && L) return HTTOPLEFT;
            if (T && R) return HTTOPRIGHT;
            if (B && L) return HTBOTTOMLEFT;
            if (B && R) return HTBOTTOMRIGHT;
            if (L) return HTLEFT;
            if (R) return HTRIGHT;
            if (T) return HTTOP;
            if (B) return HTBOTTOM;
            return hit;
        }
        default:
            return DefWindowProcW(hwnd_, m, wp, lp);
    }
}

// ------------------------------------------------------------ message loop

namespace {
// Walks up from the window to the nearest ancestor of the form class and returns its Form, or null
// when there is none.
Form* FormOf(HWND w) {
    wchar_t cls[32];
    for (; w; w = GetParent(w)) {
        if (GetClassNameW(w, cls, 32) && wcscmp(cls, kFormClass) == 0)
            return reinterpret_cast<Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    }
    return nullptr;
}
}  // namespace

namespace {
// A dialog key goes to its button unless the focused control keeps it
// (`keptBy`, its WM_GETDLGCODE answer): Enter stays with a focused button, a
// grid that opens its row or an in-place edit; Esc with an edit or open list.
bool PressFormButton(Control* button, MSG& msg, LRESULT keptBy) {
    if (!button || !button->Hwnd() || !IsWindowVisible(button->Hwnd()) || !IsWindowEnabled(button->Hwnd()))
        return false;
    if (HWND focus = GetFocus()) {
        // The focused window gets the message in WM_GETDLGCODE. Any bit it shares with keptBy
        // leaves the key to that window.
        if (SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) & keptBy) return false;
    }
    return button->PressAsDefault();
}
}  // namespace

bool PreTranslateFormMessage(MSG& msg) {
    // Only plain Tab, Enter and Esc key-downs are handled; a held Ctrl or Alt passes the key on.
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    Form* form = FormOf(msg.hwnd);
    if (!form) return false;
    if (msg.wParam == VK_RETURN)
        return PressFormButton(form->DefaultButton, msg,
                               DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_BUTTON | DLGC_DEFPUSHBUTTON |
                                   DLGC_UNDEFPUSHBUTTON);
    if (msg.wParam == VK_ESCAPE) return PressFormButton(form->CancelButton, msg, DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    std::vector<Control*> stops;
    for (Control* c : form->AllControls()) {
        if (c->Hwnd() && c->TabStop() && IsWindowVisible(c->Hwnd()) && IsWindowEnabled(c->Hwnd()))
            stops.push_back(c);
    }
    if (stops.empty()) return false;
    // Tab order is by TabIndex; the stable sort keeps creation order among equal indexes.
    std::stable_sort(stops.begin(), stops.end(), [](Control* a, Control* b) { return a->TabIndex < b->TabIndex; });
    HWND focus = GetFocus();
    int at = -1;
    // The focus counts as being at a stop when it is that control's window or inside it. With
    // nested stops, the last match wins.
    for (size_t i = 0; i < stops.size(); ++i)
        if (focus && (stops[i]->Hwnd() == focus || IsChild(stops[i]->Hwnd(), focus))) at = static_cast<int>(i);
    int n = static_cast<int>(stops.size());
    // Focus outside all stops gives at = -1: Tab goes to stop 0 and Shift+Tab to the last stop.
    // With three stops, Shift+Tab from stop 0 also wraps to stop 2.
    int next = GetKeyState(VK_SHIFT) < 0 ? (at <= 0 ? n - 1 : at - 1) : (at + 1) % n;
    stops[next]->SetFocus();
    // A box reached by Tab holds all it has selected, as in any Windows
    // dialog, so what is typed next replaces it rather than joins it.
    HWND target = stops[next]->FocusTarget();
    if (target && GetFocus() == target && (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(target, EM_SETSEL, 0, -1);
    return true;
}

// Retired objects are swept after each dispatched message, once no handler is on the stack. The
// WM_QUIT exit code is returned.
int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!PreTranslateFormMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!Retired().empty()) SweepRetired();
    }
    return static_cast<int>(msg.wParam);
}

// Dispatches what is queued without waiting. A WM_QUIT found here is posted again, so the
// enclosing loop still ends.
void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!PreTranslateFormMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace tavrin::controls
