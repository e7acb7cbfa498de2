/*
 * Keeps the list items in a vector of records indexed by position: record 0 is a head whose next
 * and prev name the first and last item, and each live record links to its neighbours through prev
 * and next. AddItem takes the lowest free position from nextUnused_ or the freed_ min-heap, links
 * the record at the end or after a parent, and mirrors the same order in order_ for place lookups.
 * DeleteItem unlinks the record, frees it and returns its position to the heap. Selection, column
 * widths and the text helpers sit beside the chain.
 */
#include "listview/core/ItemStore.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "common/text/Trim.h"

namespace tavrin::listview {

// Counts the commas and adds one: "a,b,c" gives 3 and "," gives 2, and only the empty text gives
// 0.
int32_t FieldCount(const std::wstring& s) {
    if (s.empty()) return 0;
    return static_cast<int32_t>(std::count(s.begin(), s.end(), L',')) + 1;
}

double LeadingNumber(const std::wstring& s) {
    // Blanks, tabs and line breaks are skipped anywhere in the number; a sign,
    // digits, one decimal point and an exponent make it up.
    std::string digits;
    size_t i = 0;
    auto skip = [&] { while (i < s.size() && (s[i] == L' ' || s[i] == L'\t' || s[i] == L'\r' || s[i] == L'\n')) ++i; };
    skip();
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) { digits += static_cast<char>(s[i]); ++i; }
    bool any = false, point = false;
    for (; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c == L' ' || c == L'\t') continue;
        if (c >= L'0' && c <= L'9') { digits += static_cast<char>(c); any = true; continue; }
        if (c == L'.' && !point) { digits += '.'; point = true; continue; }
        break;
    }
    // A text with no digit, such as "-." or "abc", gives 0 before strtod is reached.
    if (!any) return 0;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E' || s[i] == L'd' || s[i] == L'D')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) ex += static_cast<char>(s[j++]);
        bool exDigits = false;
        while (j < s.size() && s[j] >= L'0' && s[j] <= L'9') { ex += static_cast<char>(s[j++]); exDigits = true; }
        if (exDigits) digits += ex;
    }
    // For " 1 2.5e3x" the loop collects "12.5" and the exponent makes it "12.5e3", which is 12500;
    // a 'd' exponent is written as 'e' for strtod, and an exponent with no digits, as in "1e", is
    // dropped.
    return std::strtod(digits.c_str(), nullptr);
}

int64_t RoundHalfEven(double v) {
    double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    // Results beyond about ±9.2e18 are clamped so that the conversion to int64_t stays in range;
    // 2.5 gives 2 and 3.5 gives 4.
    if (r > 9.2e18) return INT64_MAX;
    if (r < -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(r);
}

ItemStore::ItemStore(std::wstring defaultTitle) : defaultTitle_(std::move(defaultTitle)) {
    Reset(kInitialCapacity);
}

void ItemStore::Reset(int32_t capacity) {
    // Holds capacity + 1 records, because position 0 is the head, whose next and prev are -1 while
    // the list is empty.
    items_.assign(static_cast<size_t>(capacity) + 1, ListItem{});
    capacity_ = capacity;
    count_ = 0;
    freed_ = {};
    nextUnused_ = 1;
    order_.Clear();
    ListItem& head = Rec(0);
    head.text = defaultTitle_;
    head.index = 0;
    head.prev = -1;
    head.next = -1;
}

bool ItemStore::IsValidPos(int32_t p) const {
    return p >= 1 && p <= capacity_ && Rec(p).index != -1;
}

int32_t ItemStore::FindFreeSlot() const {
    // The lowest free position wins: with nextUnused_ 6 and freed {3, 8}, 3 is returned; 0 means
    // every record is taken.
    int32_t best = nextUnused_ <= capacity_ ? nextUnused_ : 0;
    if (!freed_.empty() && (best == 0 || freed_.top() < best)) best = freed_.top();
    return best;
}

std::wstring ItemStore::Padded(std::wstring text) const {
    const int32_t cols = static_cast<int32_t>(columns_.size());
    int32_t n = FieldCount(text);
    // Adds commas until the text has one field per column: with three columns, "x" becomes "x,,".
    while (n < cols) {
        text += L',';
        n = FieldCount(text);
    }
    return text;
}

Fault ItemStore::AddItem(const std::wstring& text, const std::wstring& pic0, const std::wstring& pic1,
                         int32_t index, int32_t nParent, const std::wstring& key, int32_t& result) {
    result = 0;
    // -1 is the free marker: such an item would look free and be overwritten later.
    if (index == -1) return Fault::None;
    if (nParent != -1) {
        if (nParent < -1 || nParent > capacity_) return Fault::None;
        if (nParent != 0 && Rec(nParent).index == -1) return Fault::None;
    }
    int32_t p = FindFreeSlot();
    if (p == 0) {
        // Grow only when no record is free, so the head record is never handed out.
        if (capacity_ > INT32_MAX - kGrowStep) return Fault::Overflow;
        capacity_ += kGrowStep;
        items_.resize(static_cast<size_t>(capacity_) + 1);
        // After growth the heap is empty, so the slot is the first added position, the old
        // capacity + 1.
        p = FindFreeSlot();
    }
    // FindFreeSlot picked nextUnused_ unless the heap top was lower, so whichever source supplied
    // p is advanced or popped.
    if (p == nextUnused_) ++nextUnused_;
    else freed_.pop();

    ListItem& it = Rec(p);
    it.text = Padded(text);
    it.selected = false;
    it.index = index;
    // Without a key, the index as text serves as the key, so FindByKey can find the item by its
    // number.
    it.key = key.empty() ? std::to_wstring(index) : key;
    ListItem& head = Rec(0);
    if (nParent == -1) {
        // On an empty list head.prev is -1, so the new item is linked after the head, which makes
        // it both the first and the last item.
        const int32_t t = count_ == 0 ? 0 : head.prev;
        it.prev = t;
        it.next = -1;
        Rec(t).next = p;
        head.prev = p;
        order_.PushBack(p);
    } else {
        // With nParent 0 the item goes right after the head, at the front; otherwise it goes after
        // that item, and a parent that was last hands the last place to p.
        ListItem& parent = Rec(nParent);
        it.prev = nParent;
        it.next = parent.next;
        if (it.next == -1) head.prev = p;
        else Rec(it.next).prev = p;
        parent.next = p;
        order_.InsertAfter(nParent, p);
    }
    ++count_;
    it.pic0 = pic0;
    it.pic1 = pic1;
    result = p;
    return Fault::None;
}

std::wstring ItemStore::GetItemData(int32_t p, int32_t nType) const {
    // Types 1 to 5 read the text, index, selection, next and prev; a dead position or any other
    // type answers "-1".
    if (!IsValidPos(p)) return L"-1";
    const ListItem& it = Rec(p);
    switch (nType) {
        case 1: return it.text;
        case 2: return std::to_wstring(it.index);
        case 3: return it.selected ? L"True" : L"False";
        case 4: return std::to_wstring(it.next);
        case 5: return std::to_wstring(it.prev);
        default: return L"-1";
    }
}

int16_t ItemStore::SetItemData(int32_t p, const std::wstring& text, const std::wstring& pic0,
                               const std::wstring& pic1, int32_t nSelect) {
    if (!IsValidPos(p)) return -1;
    ListItem& it = Rec(p);
    // A "-1" or all-space text and an empty picture text leave the stored value; nSelect 0 clears
    // the mark and -1 sets it, any other value leaves the selection alone, and selection_ never
    // gets p twice.
    if (text != L"-1" && !text::Trim(text, text::kSpace).empty()) it.text = Padded(text);
    if (!pic0.empty()) it.pic0 = pic0;
    if (!pic1.empty()) it.pic1 = pic1;
    if (nSelect == 0 || nSelect == -1) {
        it.selected = nSelect != 0;
        auto f = std::find(selection_.begin(), selection_.end(), p);
        if (f != selection_.end()) {
            if (!it.selected) selection_.erase(f);
        } else if (it.selected) {
            selection_.push_back(p);
        }
    }
    return 0;
}

void ItemStore::Free(int32_t p) {
    // The links go back to a fresh record's values and index -1 marks the record free; the key is
    // kept, and FindByKey answers 0 when it matches such a record.
    ListItem& it = Rec(p);
    it.prev = 0;
    it.next = -1;
    it.index = -1;
    it.text.clear();
    it.pic0.clear();
    it.pic1.clear();
    // A deleted item leaves the selection: no caller may be handed a dead position.
    it.selected = false;
    selection_.erase(std::remove(selection_.begin(), selection_.end(), p), selection_.end());
    freed_.push(p);
}

Fault ItemStore::DeleteItem(int32_t p, bool& removed) {
    removed = false;
    if (p < 0 || p > capacity_) return Fault::Subscript;
    if (!IsValidPos(p)) return Fault::None;
    // q is 0 when p is first, so unlinking writes the head's next just as it would write any
    // neighbour's.
    const int32_t q = Rec(p).prev;
    const int32_t n = Rec(p).next;
    if (n < 0) {
        Rec(q).next = -1;
        Rec(0).prev = q;
    } else {
        Rec(n).prev = q;
        Rec(q).next = n;
    }
    // An emptied list has no last item either.
    if (Rec(0).next == -1) Rec(0).prev = -1;
    order_.Erase(p);
    Free(p);
    --count_;
    removed = true;
    return Fault::None;
}

void ItemStore::DeleteAll() {
    selection_.clear();
    selectAll_ = false;
    // Starts over with 100 records, fewer than the 1000 a new store gets.
    Reset(kResetCapacity);
}

int32_t ItemStore::ItemAtPlace(int64_t n) const {
    if (n < 1 || n > order_.Size()) return 0;
    return order_.At(static_cast<int32_t>(n - 1));
}

int32_t ItemStore::PlaceOf(int32_t p) const {
    if (!IsValidPos(p)) return -1;
    const int32_t r = order_.Rank(p);
    return r < 0 ? -1 : r + 1;
}

void ItemStore::Mark(int32_t p, bool selected) {
    if (p >= 0 && p <= capacity_) Rec(p).selected = selected;
}

void ItemStore::MarkAll(bool selected) {
    for (int32_t p = GetFirstPos(); p > 0; p = Rec(p).next) Rec(p).selected = selected;
}

std::vector<std::wstring> ItemStore::GetSelectItem() const {
    // The first entry is the count as text, then one position per selected item; select-all mode
    // answers a fixed pair instead.
    if (selectAll_) return {L"1", L"SelectAll"};
    std::vector<std::wstring> out;
    out.reserve(selection_.size() + 1);
    out.push_back(std::to_wstring(selection_.size()));
    for (int32_t p : selection_) out.push_back(std::to_wstring(p));
    return out;
}

Fault ItemStore::SetTitle(const std::wstring& caption, int32_t width) {
    // Checked before anything changes, so an overflow leaves no half-added column.
    const int64_t sum = static_cast<int64_t>(totalWidth_) + width;
    // Both the width and the running total must fit in 16 bits: a total of 32700 plus 100 gives
    // 32800 and is refused.
    if (width < -32768 || width > 32767 || sum > 32767 || sum < -32768) return Fault::Overflow;
    columns_.push_back({caption, std::to_wstring(width), static_cast<double>(width)});
    totalWidth_ = static_cast<int32_t>(sum);
    return Fault::None;
}

Fault ItemStore::ResizeColumn(size_t i, double newWidth) {
    if (i >= columns_.size()) return Fault::Subscript;
    // The total moves by the rounded change: widening 150 to 150.5 adds RoundHalfEven(0.5) = 0, so
    // the total can differ from the sum of the fractional widths.
    const int64_t sum = totalWidth_ + RoundHalfEven(newWidth - columns_[i].width);
    if (sum > 32767 || sum < -32768) return Fault::Overflow;
    wchar_t buf[64];
    swprintf(buf, 64, L"%.15g", newWidth);
    columns_[i].widthText = buf;
    columns_[i].width = newWidth;
    totalWidth_ = static_cast<int32_t>(sum);
    return Fault::None;
}

int32_t ItemStore::FindByKey(const std::wstring& key) const {
    for (int32_t p = 1; p <= capacity_; ++p) {
        if (Rec(p).key == key) return Rec(p).index < 0 ? 0 : p;
    }
    return 0;
}

int32_t ItemStore::FindByName(const std::wstring& text) const {
    if (text::Trim(text, text::kSpace).empty()) return -1;
    for (int32_t p = GetFirstPos(); p > 0; p = Rec(p).next)
        if (FirstField(p) == text) return p;
    return 0;
}

std::wstring ItemStore::FirstField(int32_t p) const {
    if (p <= 0 || p > capacity_) return {};
    const std::wstring& t = Rec(p).text;
    return t.substr(0, t.find(L','));
}

std::wstring ItemStore::Field(int32_t p, size_t c) const {
    if (p <= 0 || p > capacity_) return {};
    const std::wstring& t = Rec(p).text;
    size_t start = 0;
    for (size_t i = 0; i < c; ++i) {
        size_t comma = t.find(L',', start);
        if (comma == std::wstring::npos) return {};
        start = comma + 1;
    }
    size_t end = t.find(L',', start);
    // For "a,b,c", c = 1 gives "b" and c = 2 gives "c"; c = 3 finds no third comma and gives
    // empty.
    return t.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

void ItemStore::ReplaceFirstField(int32_t p, const std::wstring& s) {
    if (!IsValidPos(p)) return;
    std::wstring& t = Rec(p).text;
    size_t comma = t.find(L',');
    // For "a,b" and s = "z" the text becomes "z,b"; a text without a comma is replaced whole.
    t = s + (comma == std::wstring::npos ? std::wstring() : t.substr(comma));
}

PictureRef ItemStore::ResolvePicture(std::wstring& picText, int32_t imageCount,
                                     const std::function<bool(const std::wstring&)>& fileExists) const {
    picText = std::wstring(text::Trim(picText, text::kSpace));
    PictureRef r;
    if (picText.empty()) return r;
    if (picText.size() >= 4) {
        std::wstring ext = picText.substr(picText.size() - 4);
        for (auto& c : ext) c = static_cast<wchar_t>(std::towupper(c));
        // A name ending in .png, .bmp or .jpg, in any case, is a file or nothing: when the file
        // does not exist, the default picture stays and the text is never read as a number.
        if (ext == L".PNG" || ext == L".BMP" || ext == L".JPG") {
            if (fileExists && fileExists(picText)) {
                r.kind = PictureRef::File;
                r.path = picText;
            }
            return r;
        }
    }
    const double v = LeadingNumber(picText);
    // Numbers below 1 keep the default, and the rounded number must be a valid list index: "1.5"
    // rounds to 2, which needs at least 3 images.
    if (v >= 1) {
        const int64_t n = RoundHalfEven(v);
        if (n <= imageCount - 1) {
            r.kind = PictureRef::Image;
            r.image = static_cast<int32_t>(n);
        }
    }
    return r;
}

}  // namespace tavrin::listview
