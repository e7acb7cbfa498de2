#pragma once
// The form runtime: forms with load and unload, modeless and modal show, one
// global instance per form, twips geometry, controls with the host members,
// control arrays, a control collection by name, and form-owned timers.
//
//   class HelloFrm : public tavrin::controls::Form {
//   public:
//       HelloFrm() : Form(L"HelloFrm") { SetDesignSize(4500, 2400); }
//       TavrinButton* BtnOk = nullptr;
//   protected:
//       void Design() override {
//           BtnOk = &Add<TavrinButton>(L"BtnOk", 3000, 1800, 975, 300);
//           BtnOk->Caption(L"确 定");
//           BtnOk->Click = [this] { Unload(); };
//       }
//       void Form_Load() override { ... }
//   };
//   Instance<HelloFrm>().ShowModal();   // returns after the form unloaded
#include <windows.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrin::controls {

// ------------------------------------------------------------ units and skins

// Screen twips per pixel (whole numbers, taken from the screen at first use).
int TwipsPerPixelX();
int TwipsPerPixelY();
void SetTwipsPerPixel(int x, int y);
int PxX(double twips);  // twips to pixels, rounded
int PxY(double twips);

// The program folder skins are read from (no trailing backslash). Defaults to
// the folder of the running program.
const std::wstring& DefaultSkinRoot();
void SetDefaultSkinRoot(std::wstring root);
// root + "\" + relative, with single backslashes.
std::wstring JoinPath(const std::wstring& root, const std::wstring& relative);

class Form;
class Control;

// Objects whose own handlers may unload the form that owns them: they are
// retired instead of deleted while one of their handlers runs.
class Retirable {
public:
    virtual ~Retirable() = default;
    int busy = 0;
};
class BusyScope {
public:
    explicit BusyScope(Retirable& r) : r_(r) { ++r_.busy; }
    ~BusyScope() { --r_.busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Retirable& r_;
};
// Deletes retired objects none of whose handlers is running any more.
void SweepRetired();

// ------------------------------------------------------------ timers

// A one-shot-or-repeating timer owned by a form. Forms make timers through
// the installed factory (the data library's timers when the program installs
// them), else through window timers.
class FormTimer : public Retirable {
public:
    ~FormTimer() override = default;
    virtual long Interval() const = 0;
    virtual void Interval(long ms) = 0;
    virtual bool Enabled() const = 0;
    virtual void Enabled(bool on) = 0;
    const std::wstring& Tag() const { return tag_; }
    void Tag(std::wstring t) { tag_ = std::move(t); }
    std::function<void()> Timer;  // event
    // Raises the Timer event; implementations call it on each tick.
    void Fire();

private:
    std::wstring tag_;
};

class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    virtual std::unique_ptr<FormTimer> NewTimer(long intervalMs, bool enabled, const std::wstring& tag) = 0;
};
// Installs the factory forms make their timers with (null: window timers).
void SetTimerFactory(std::shared_ptr<ITimerFactory> factory);
std::unique_ptr<FormTimer> NewWindowTimer(long intervalMs, bool enabled, const std::wstring& tag);

// ------------------------------------------------------------ controls

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

class Control : public Retirable {
public:
    Control() = default;
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& Owner() const { return *form_; }
    const std::wstring& Name() const { return name_; }
    int Index() const { return index_; }  // -1 unless the control is in an array
    HWND Hwnd() const { return hwnd_; }
    Control* Container() const { return container_; }

    // Host members (twips).
    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    void Left(double v);
    void Top(double v);
    void Width(double v);
    void Height(double v);
    void Move(double left, double top, double width, double height);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    const std::wstring& Tag() const { return tag_; }
    void Tag(std::wstring t) { tag_ = std::move(t); }
    void SetFocus();
    int TabIndex = 0;

    // Text for the controls that have one (reached through the form's control collection).
    virtual std::wstring Text() const { return {}; }
    virtual void Text(const std::wstring&) {}

    // What Enter does to this control as its form's default button (a button
    // clicks); false when the control cannot be one.
    virtual bool PressAsDefault() { return false; }

    void Refresh();
    int PixelWidth() const;
    int PixelHeight() const;
    // Takes the window's place and size back into the twips members after a
    // move in pixels (a dragged splitter).
    void SyncFromWindow();

protected:
    friend class Form;
    friend bool PreTranslateFormMessage(MSG& msg);
    virtual DWORD Style() const { return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    virtual DWORD ExStyle() const { return 0; }
    virtual bool TabStop() const { return false; }
    virtual HWND FocusTarget() const { return hwnd_; }
    virtual void OnCreate() {}
    virtual void OnResize(int /*cx*/, int /*cy*/) {}
    virtual void OnEnable(bool /*on*/) {}
    // Paints into an off-screen surface of the client size.
    virtual void Paint(HDC /*dc*/, const RECT& /*client*/) {}
    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }
    // Fills with what lies behind the control (parent background) for round corners.
    void PaintParentBackground(HDC dc, const RECT& client);
    void TrackLeave();
    bool hot_ = false;

private:
    void Create(Form& form, Control* container, std::wstring name, int index, TwipsRect r);
    void Place();
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    Form* form_ = nullptr;
    Control* container_ = nullptr;
    std::wstring name_;
    int index_ = -1;
    HWND hwnd_ = nullptr;
    TwipsRect rect_;
    bool visible_ = true, enabled_ = true;
    std::wstring tag_;
    bool tracking_ = false;
};

// Members of one control array, reached by index; events get the index first.
template <class T>
class ControlArray {
public:
    ControlArray() = default;
    explicit ControlArray(std::vector<T*> items) : items_(std::move(items)) {}
    T& operator[](int index) const {
        for (T* c : items_)
            if (c->Index() == index) return *c;
        throw std::out_of_range("control array index");
    }
    size_t size() const { return items_.size(); }
    const std::vector<T*>& items() const { return items_; }
    // Routes an event of every member to one handler that takes the index first.
    template <class B, class... A>
    void On(std::function<void(A...)> B::*event, std::type_identity_t<std::function<void(int, A...)>> handler) {
        static_assert(std::is_base_of_v<B, T>);
        for (T* c : items_) {
            int index = c->Index();
            (c->*event) = [handler, index](A... a) { handler(index, a...); };
        }
    }

private:
    std::vector<T*> items_;
};

// ------------------------------------------------------------ forms

class Form : public Retirable {
public:
    explicit Form(std::wstring name);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::wstring& Name() const { return name_; }
    HWND Hwnd() const { return hwnd_; }
    bool Loaded() const { return hwnd_ != nullptr; }
    bool IsModal() const { return modal_; }

    void Load();
    // Runs Form_Unload (which may cancel), then destroys the window and its
    // controls and timers. The instance stays and can be loaded again.
    void Unload();
    void Show();       // modeless; loads when needed
    void Hide();
    // Shows the form modally over the active window and returns after the
    // form has unloaded itself. Every other window of the thread is disabled
    // meanwhile.
    void ShowModal();

    // Outer place and size in twips (the skinned forms have no system frame,
    // so this is also the client area).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Left(double v);
    void Top(double v);
    void Width(double v);
    void Height(double v);
    void Move(double left, double top, double width, double height);
    double ScaleWidth() const { return Width(); }
    double ScaleHeight() const { return Height(); }
    bool Visible() const;
    void Visible(bool v);
    bool Minimized() const;
    const std::wstring& Caption() const { return caption_; }
    void Caption(std::wstring c);
    void Refresh();

    // The device context the form draws on. With AutoRedraw it is the
    // persistent picture that every repaint shows again.
    HDC hDC();
    HDC Picture() { return hDC(); }
    void Cls();
    COLORREF BackColor() const { return back_; }
    void BackColor(COLORREF c);
    COLORREF ForeColor() const { return fore_; }
    void ForeColor(COLORREF c) { fore_ = c; }
    HFONT FontHandle() const;
    // A 1-pixel border drawn round the client area (set by the window frame).
    void FrameColor(COLORREF c, bool on);

    // Control collection.
    Control* Controls(std::wstring_view name) const;  // first of that name, any letter case
    Control* Controls(std::wstring_view name, int index) const;
    std::vector<Control*> AllControls() const;
    template <class T>
    T* Find(std::wstring_view name) const {
        return dynamic_cast<T*>(Controls(name));
    }
    template <class T>
    ControlArray<T> Array(std::wstring_view name) const {
        std::vector<T*> items;
        for (Control* c : AllControls())
            if (c->Index() >= 0 && EqualName(c->Name(), name))
                if (auto* t = dynamic_cast<T*>(c)) items.push_back(t);
        return ControlArray<T>(std::move(items));
    }

    // Places a control (twips, relative to the form or to a container control).
    template <class T>
    T& Add(std::wstring name, double left, double top, double width, double height, Control* container = nullptr) {
        return AddAt<T>(std::move(name), -1, left, top, width, height, container);
    }
    template <class T>
    T& AddAt(std::wstring name, int index, double left, double top, double width, double height,
             Control* container = nullptr) {
        static_assert(std::is_base_of_v<Control, T>);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        Adopt(std::move(owned), container, std::move(name), index, {left, top, width, height});
        return ref;
    }

    // Timers live until they are released or the form unloads.
    FormTimer& NewTimer(long intervalMs, bool enabled, std::wstring tag = {});
    void ReleaseTimer(FormTimer& timer);

    // Named objects an ActiveX container places on the form (joined to the
    // control collection's namespace; the container owns their lifetime).
    void RegisterExternal(std::wstring name, void* object);
    void* External(std::wstring_view name) const;

    // The form's window becomes a child of `parent` (pages embedded in the
    // main window), or a top-level window again with null.
    void SetParentWindow(HWND parent);

    static bool EqualName(std::wstring_view a, std::wstring_view b);

    // Design values, set before the form loads (resizable may change later).
    void SetDesignSize(double widthTwips, double heightTwips);
    bool centerOnScreen = true;
    bool showInTaskbar = true;
    bool autoRedraw = false;
    bool resizable = false;
    // The button Enter presses, as a dialog's default button: unless the
    // focus is on another button or in a control that takes Enter itself.
    Control* DefaultButton = nullptr;
    // The button Esc presses, as a dialog's cancel button (whatever has the focus).
    Control* CancelButton = nullptr;

protected:

    virtual void Design() {}
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    virtual void Form_Unload(bool& /*cancel*/) {}
    virtual void Form_DblClick() {}
    virtual void Form_Activate() {}
    virtual void Form_MouseDown(int /*button*/, int /*x*/, int /*y*/) {}
    // Every other message; set handled to keep the default away.
    virtual LRESULT FormMessage(UINT, WPARAM, LPARAM, bool& handled) {
        handled = false;
        return 0;
    }

private:
    void Adopt(std::unique_ptr<Control> c, Control* container, std::wstring name, int index, TwipsRect r);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void EnsurePicture();
    void ReenableOthers();

    std::wstring name_;
    std::wstring caption_;
    HWND hwnd_ = nullptr;
    double designW_ = 6000, designH_ = 4000;
    TwipsRect placeBeforeLoad_{-1, -1, -1, -1};
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<FormTimer>> timers_;
    std::map<std::wstring, void*> externals_;
    std::vector<HWND> disabled_;
    bool modal_ = false;
    bool unloading_ = false;
    COLORREF back_ = RGB(0xF4, 0xF7, 0xFB);
    COLORREF fore_ = RGB(0x22, 0x2B, 0x38);
    COLORREF frame_ = 0;
    bool framed_ = false;
    struct Pic;
    std::unique_ptr<Pic> picture_;
};

// The forms loaded right now, in the order they were loaded.
std::vector<Form*> LoadedForms();

// One global instance per form class, made on first use.
template <class T>
T& Instance() {
    static std::unique_ptr<T> instance;
    if (!instance) instance = std::make_unique<T>();
    return *instance;
}

// Keyboard handling of the forms (Tab and Shift+Tab between controls, Enter
// for the default button); a message loop calls it before TranslateMessage and skips handled messages.
bool PreTranslateFormMessage(MSG& msg);
// Runs the thread's message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Lets pending window messages run once (a DoEvents).
void PumpMessages();

}  // namespace tavrin::controls
