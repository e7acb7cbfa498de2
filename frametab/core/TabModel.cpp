#include "frametab/core/TabModel.h"

#include <cmath>
#include <cwctype>
#include <optional>

#include "common/text/Trim.h"

namespace tavrin::frametab {

std::wstring UpperCase(const std::wstring& s) {
    std::wstring out(s);
    for (auto& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

namespace {

// Keeps the control's window locked against drawing for a scope, whatever the way out.
class DrawLock {
public:
    explicit DrawLock(TabModelHost& h) : h_(h) { h_.LockDrawing(true); }
    ~DrawLock() { h_.LockDrawing(false); }
    DrawLock(const DrawLock&) = delete;
    DrawLock& operator=(const DrawLock&) = delete;
private:
    TabModelHost& h_;
};

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

int TabModel::PageOf(double left, int shown, int32_t tabOffSet) {
    if (tabOffSet <= 0) return shown;
    // Halves go to the even neighbour, as the container's numbers are rounded everywhere else.
    int64_t l = static_cast<int64_t>(std::nearbyint(left));
    return static_cast<int>(shown - FloorDiv(l, tabOffSet));
}

std::wstring TabModel::NextCaption() {
    std::wstring c = DefaultCaption + std::to_wstring(captionCounter_);
    captionCounter_ = static_cast<int32_t>(static_cast<uint32_t>(captionCounter_) + 1u);
    return c;
}

void TabModel::RefreshFixedNames() {
    std::wstring list(text::Trim(FixOcxList, text::kSpace));
    // A blank list leaves the names of the previous switch in force.
    if (list.empty()) return;
    fixedNames_.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(L',', start);
        fixedNames_.push_back(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
}

bool TabModel::IsFixed(const std::wstring& name) const {
    const std::wstring upper = UpperCase(name);
    for (const auto& item : fixedNames_) {
        // Items are not trimmed: " btnExport" names no control.
        if (!text::Trim(item, text::kSpace).empty() && UpperCase(item) == upper) return true;
    }
    return false;
}

void TabModel::InitNew() {
    ++revision_;
    tabs_.clear();
    tabCount_ = 0;
    prevTabCount_ = 0;
    activeTab_ = -1;
    HotTab = -1;
    HotCloseTab = -1;
    FirstVisibleTab = 0;
}

void TabModel::Load(int16_t tabCount, int16_t activeTab) {
    // A damaged store may hold a negative count; it means no tabs.
    tabCount_ = tabCount < 0 ? 0 : tabCount;
    activeTab_ = activeTab;
    prevTabCount_ = 0;
    tabs_.clear();
    ResizeTabTable(tabCount_, 0);
}

bool TabModel::GeneratedCaptionsFit(int16_t tabCount, size_t defaultCaptionLength) {
    if (tabCount <= 0) return true;
    // Each caption is the default one and a counter of up to eleven characters (a sign
    // and ten digits), with its terminator.
    constexpr uint64_t kCounterChars = 12;
    if (defaultCaptionLength > kMaxGeneratedCaptionBytes) return false;
    const uint64_t each = (defaultCaptionLength + kCounterChars) * sizeof(wchar_t);
    return each * static_cast<uint64_t>(tabCount) <= kMaxGeneratedCaptionBytes;
}

void TabModel::ResizeTabTable(int16_t newCount, int16_t oldCount) {
    ++revision_;
    if (newCount == oldCount) return;
    tabs_.resize(static_cast<size_t>(newCount < 0 ? 0 : newCount));
    if (newCount < oldCount) {
        if (activeTab_ > newCount - 1) activeTab_ = static_cast<int16_t>(newCount - 1);
        return;
    }
    for (int i = oldCount < 0 ? 0 : oldCount; i < newCount; ++i) {
        tabs_[i].BarCaption = NextCaption();
        tabs_[i].BarEnable = true;
        tabs_[i].BarIco.clear();
    }
}

bool TabModel::PutTabCount(int16_t value) {
    if (value < 1 || value == tabCount_) return true;
    if (value > tabCount_ && !GeneratedCaptionsFit(value, DefaultCaption.size())) return false;
    prevTabCount_ = tabCount_;
    // The active tab going away: the new last tab is shown as a switch shows it, with its
    // page's controls brought into view. Left where they were, every later switch would
    // be measured from a page no longer shown.
    if (activeTab_ > value - 1) {
        MovePages(static_cast<int16_t>(value - 1));
        activeTab_ = static_cast<int16_t>(value - 1);
    }
    tabCount_ = value;
    host_.ReportChange(L"TabCount");
    ResizeTabTable(tabCount_, prevTabCount_);
    host_.Rebuild();
    return true;
}

bool TabModel::PutDefaultCaption(std::wstring caption) {
    if (!GeneratedCaptionsFit(tabCount_, caption.size())) return false;
    DefaultCaption = std::move(caption);
    host_.ReportChange(L"DefaultCaption");
    return true;
}

void TabModel::PutActiveTab(int16_t value) {
    if (!InRange(value) || !tabs_[value].BarEnable) return;
    host_.ReportChange(L"ActiveTab");
    SwitchPage(value);
    activeTab_ = value;
    host_.RedrawBar();
}

bool TabModel::SwitchPage(int16_t k) {
    if (!InRange(k) || !tabs_[k].BarEnable) return false;
    MovePages(k);
    return true;
}

void TabModel::MovePages(int16_t k) {
    const double d = static_cast<double>((static_cast<int64_t>(k) - ShownBase()) * TabOffSet);
    RefreshFixedNames();
    ContainedControls* cc = host_.Controls();
    if (!cc || d == 0) return;
    const int n = cc->Count();
    for (int i = 0; i < n; ++i) {
        if (IsFixed(cc->Name(i))) continue;
        cc->SetLeft(i, cc->Left(i) + d);
    }
}

void TabModel::Activate(int16_t k) {
    if (!SwitchPage(k)) return;
    activeTab_ = k;
    host_.RedrawBar();
}

namespace {

struct Placed {
    int index;
    double home;
    int page;
};

}  // namespace

bool TabModel::InsertTab(int16_t afterIndex, std::wstring& caption) {
    if (afterIndex < 0 || afterIndex > tabCount_ - 1) return true;
    if (tabCount_ == INT16_MAX) return true;  // the count is a 16-bit number
    if (!GeneratedCaptionsFit(static_cast<int16_t>(tabCount_ + 1), DefaultCaption.size())) return false;
    if (text::Trim(caption, text::kSpace).empty()) caption = NextCaption();
    std::optional<DrawLock> lock(std::in_place, host_);
    RefreshFixedNames();
    const int shown = ShownBase();
    std::vector<Placed> placed;
    ContainedControls* cc = host_.Controls();
    const int n = cc ? cc->Count() : 0;
    for (int i = 0; i < n; ++i) {
        if (IsFixed(cc->Name(i))) continue;
        double left = cc->Left(i);
        int p = PageOf(left, shown, TabOffSet);
        placed.push_back({i, left - static_cast<double>(static_cast<int64_t>(shown - p) * TabOffSet), p});
    }
    TabRecord rec;
    rec.BarCaption = caption;
    rec.BarIco = L"-1";
    rec.BarEnable = true;
    tabs_.insert(tabs_.begin() + (afterIndex + 1), rec);
    ++revision_;
    ++tabCount_;
    const int active = afterIndex + 1;
    for (const Placed& c : placed) {
        int page = c.page > afterIndex ? c.page + 1 : c.page;
        double left = c.home + static_cast<double>(static_cast<int64_t>(active - page) * TabOffSet);
        if (left != cc->Left(c.index)) cc->SetLeft(c.index, left);
    }
    activeTab_ = static_cast<int16_t>(active);
    host_.ReportChange(L"TabCount");
    host_.ReportChange(L"ActiveTab");
    host_.RedrawBar();
    // Unlock before the final rebuild, so the rebuilt strip reaches the screen.
    lock.reset();
    host_.Rebuild();
    return true;
}

void TabModel::RemoveTab(int16_t index) {
    if (tabCount_ < 2) return;
    if (index < 0 || index > tabCount_ - 1) return;
    DrawLock lock(host_);
    RefreshFixedNames();
    const int shown = ShownBase();
    const int before = tabCount_;
    std::vector<Placed> placed;
    ContainedControls* cc = host_.Controls();
    const int n = cc ? cc->Count() : 0;
    for (int i = 0; i < n; ++i) {
        if (IsFixed(cc->Name(i))) continue;
        double left = cc->Left(i);
        int p = PageOf(left, shown, TabOffSet);
        placed.push_back({i, left - static_cast<double>(static_cast<int64_t>(shown - p) * TabOffSet), p});
    }
    tabs_.erase(tabs_.begin() + index);
    ++revision_;
    tabCount_ = static_cast<int16_t>(before - 1);
    int active = -1;
    for (int i = 0; i < tabCount_; ++i) {
        if (tabs_[i].BarEnable) { active = i; break; }
    }
    const int base = active < 0 ? 0 : active;
    for (const Placed& c : placed) {
        int64_t offset;
        if (c.page == index) {
            // Parked to the right of every page: never shown again, neither destroyed nor hidden.
            offset = static_cast<int64_t>(base - index + before);
        } else {
            int page = c.page > index ? c.page - 1 : c.page;
            offset = static_cast<int64_t>(base - page);
        }
        double left = c.home + static_cast<double>(offset * TabOffSet);
        if (left != cc->Left(c.index)) cc->SetLeft(c.index, left);
    }
    activeTab_ = static_cast<int16_t>(active);
    if (HotTab >= tabCount_) HotTab = -1;
    if (HotCloseTab >= tabCount_) HotCloseTab = -1;
    host_.ReportChange(L"TabCount");
    host_.ReportChange(L"ActiveTab");
    host_.Rebuild();
}

void TabModel::SetBarCaption(int16_t index, const std::wstring& caption, bool refresh) {
    if (!InRange(index)) return;
    tabs_[index].BarCaption = caption;
    if (refresh) host_.RedrawBar();
}

void TabModel::SetBarEnable(int16_t index, bool enable) {
    if (!InRange(index)) return;
    // The active tab keeps its page shown when it is disabled: it only cannot be
    // activated again until it is enabled. No control moves or hides.
    tabs_[index].BarEnable = enable;
    if (index == HotTab) {
        HotTab = -1;
        host_.RedrawBar();
    } else if (index >= FirstVisibleTab && index < FirstVisibleTab + VisibleTabCount) {
        host_.PaintTabIcon(index);
    }
}

void TabModel::SetBarIco(int16_t index, const std::wstring& key) {
    if (!InRange(index)) return;
    tabs_[index].BarIco = UpperCase(key);
    if (index >= FirstVisibleTab && index < FirstVisibleTab + VisibleTabCount) host_.PaintTabIcon(index);
}

std::wstring TabModel::GetTabCaption(int16_t index) const {
    return InRange(index) ? tabs_[index].BarCaption : L"-1";
}

bool TabModel::GetTabEnable(int16_t index) const { return InRange(index) && tabs_[index].BarEnable; }

std::wstring TabModel::GetTabIco(int16_t index) const { return InRange(index) ? tabs_[index].BarIco : L"-1"; }

}  // namespace tavrin::frametab
