#pragma once
// The tab table and page switching of the tab strip. Portable: no Windows headers.
//
// Pages are not windows. A contained control belongs to the page encoded in its
// horizontal position: while page a is shown, a control of page p sits at
// home + (a - p) * TabOffSet, with 0 <= home < TabOffSet. Switching pages moves every
// contained control by a whole multiple of TabOffSet; the fixed controls stay home.
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::frametab {

struct TabRecord {
    std::wstring BarCaption;
    std::wstring BarIco;
    bool BarEnable = true;
};

// The container's contained controls, in the container's order. Left is in the
// container's units (twips), kept exact by the container.
class ContainedControls {
public:
    virtual ~ContainedControls() = default;
    virtual int Count() = 0;
    virtual std::wstring Name(int i) = 0;
    virtual double Left(int i) = 0;
    virtual void SetLeft(int i, double left) = 0;
};

// What the model asks of the control around it.
class TabModelHost {
public:
    virtual ~TabModelHost() = default;
    virtual void ReportChange(const wchar_t* property) = 0;
    virtual void Rebuild() = 0;
    virtual void RedrawBar() = 0;
    virtual void PaintTabIcon(int index) = 0;  // redraws one visible tab's icon
    virtual void LockDrawing(bool lock) = 0;
    virtual ContainedControls* Controls() = 0;  // nullptr when the container lists none
};

// Upper-cases for the case-blind name comparisons of the fixed-control list.
std::wstring UpperCase(const std::wstring& s);

class TabModel {
public:
    explicit TabModel(TabModelHost& host) : host_(host) {}

    // Interaction state (the input handlers write it, the painters read it).
    int16_t HotTab = -1;
    int16_t HotCloseTab = -1;
    int16_t FirstVisibleTab = 0;
    int16_t VisibleTabCount = 0;
    bool NavPressed = false;

    // Properties kept by the model.
    int32_t TabOffSet = 10000;
    std::wstring DefaultCaption = L"Tab";
    std::wstring FixOcxList;

    int16_t TabCount() const { return tabCount_; }
    int16_t ActiveTab() const { return activeTab_; }
    const std::vector<TabRecord>& Tabs() const { return tabs_; }
    int32_t CaptionCounter() const { return captionCounter_; }
    // Changes whenever tabs are added or taken away, so a caller that raised an event
    // can tell whether the index it handed out still names the same tab.
    uint32_t Revision() const { return revision_; }
    const std::vector<std::wstring>& FixedControlNames() const { return fixedNames_; }

    // False, the strip unchanged, when the captions the new count would make from
    // DefaultCaption pass the ceiling below.
    bool PutTabCount(int16_t value);
    // False, the strip unchanged, when the captions its tabs would have, made from this
    // caption, pass the ceiling below.
    bool PutDefaultCaption(std::wstring caption);
    void PutActiveTab(int16_t value);
    // False, the strip unchanged and no caption made, when the captions a strip of one tab
    // more would make from DefaultCaption pass the ceiling below: a load of what the strip
    // then saved would make every tab's caption so.
    bool InsertTab(int16_t afterIndex, std::wstring& caption);
    void RemoveTab(int16_t index);
    void SetBarCaption(int16_t index, const std::wstring& caption, bool refresh);
    void SetBarEnable(int16_t index, bool enable);
    void SetBarIco(int16_t index, const std::wstring& key);
    std::wstring GetTabCaption(int16_t index) const;
    bool GetTabEnable(int16_t index) const;
    std::wstring GetTabIco(int16_t index) const;

    // Property initialisation and load: the persisted count and index, no control moves.
    void InitNew();
    void Load(int16_t tabCount, int16_t activeTab);
    // The most the captions the strip makes itself for its tabs may take, whether a stored
    // design or a host's puts ask for them. The program's forms hold a few tabs with
    // short captions; a design or a host that asks for more is damaged or hostile, and is
    // refused rather than the memory taken.
    static constexpr uint64_t kMaxGeneratedCaptionBytes = 32u << 20;
    // True when the captions made for `tabCount` tabs from a default caption of
    // `defaultCaptionLength` characters stay within kMaxGeneratedCaptionBytes.
    static bool GeneratedCaptionsFit(int16_t tabCount, size_t defaultCaptionLength);

    // Moves the contained controls from the shown page to page k. Neither stores
    // ActiveTab nor repaints. Returns false when tab k cannot be shown.
    bool SwitchPage(int16_t k);
    // Activation by the user (click, key, wheel): switch, store, repaint.
    void Activate(int16_t k);

    // Page of a control at `left` while page `shown` is displayed (see the class comment).
    static int PageOf(double left, int shown, int32_t tabOffSet);

private:
    bool InRange(int index) const { return index >= 0 && index < tabCount_; }
    void ResizeTabTable(int16_t newCount, int16_t oldCount);
    // Moves the contained controls from the shown page to page k, unchecked.
    void MovePages(int16_t k);
    std::wstring NextCaption();
    void RefreshFixedNames();
    bool IsFixed(const std::wstring& name) const;
    int ShownBase() const { return activeTab_ < 0 ? 0 : activeTab_; }

    TabModelHost& host_;
    std::vector<TabRecord> tabs_;
    int16_t tabCount_ = 0;
    int16_t activeTab_ = -1;
    int16_t prevTabCount_ = 0;
    int32_t captionCounter_ = 0;
    uint32_t revision_ = 0;
    std::vector<std::wstring> fixedNames_{std::wstring()};
};

}  // namespace tavrin::frametab
