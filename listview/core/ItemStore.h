#pragma once
// The list view's item store: fixed records numbered from 1 (0 is the head record),
// chained into one list, handed to callers as positions. Portable: no Windows headers.
//
// The chain (Prev/Next) is what callers see; beside it the store keeps the free
// positions in a min-heap and the list order in an OrderIndex, so that adding,
// counting and place lookups stay flat however many items there are.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "listview/core/OrderIndex.h"

namespace tavrin::listview {

// Run-time errors a member hands back to its caller.
enum class Fault { None, Subscript, Overflow };

struct ListItem {
    std::wstring text;
    int32_t index = -1;  // caller's number; -1 marks a free record
    int32_t prev = 0;
    int32_t next = -1;
    bool selected = false;
    std::wstring pic0, pic1;
    std::wstring key;
};

struct Column {
    std::wstring caption;
    std::wstring widthText;  // as stored: may carry a fraction after a splitter drag
    double width = 0;
};

// What ResolvePicture turns a picture text into.
struct PictureRef {
    enum Kind { Default, File, Image } kind = Default;
    int32_t image = 0;   // Image: index into the picture list
    std::wstring path;   // File: path as given (trimmed)
};

// Number of fields of a text split at ","; an empty text has none.
int32_t FieldCount(const std::wstring& s);
// The leading numeric part of a text, 0 when it has none.
double LeadingNumber(const std::wstring& s);
// Nearest whole number, halves to even.
int64_t RoundHalfEven(double v);

class ItemStore {
public:
    static constexpr int32_t kInitialCapacity = 1000;
    static constexpr int32_t kGrowStep = 1000;
    static constexpr int32_t kResetCapacity = 100;

    explicit ItemStore(std::wstring defaultTitle = L"TavrinListView");

    // --- records ------------------------------------------------------------
    int32_t Capacity() const { return capacity_; }
    int32_t ItemCount() const { return count_; }
    bool IsValidPos(int32_t p) const;
    int32_t FindFreeSlot() const;
    const ListItem& Item(int32_t p) const { return Rec(p); }
    const ListItem& Head() const { return Rec(0); }

    // Result: the new position, 0 when refused. Index -1 (the free marker) and an
    // nParent that names no item are refused before anything is written.
    Fault AddItem(const std::wstring& text, const std::wstring& pic0, const std::wstring& pic1, int32_t index,
                  int32_t nParent, const std::wstring& key, int32_t& result);
    std::wstring GetItemData(int32_t p, int32_t nType) const;
    // The text part of SetItemData: nullptr or "-1" leaves the text.
    // Returns -1 when p names no item, else 0.
    int16_t SetItemData(int32_t p, const std::wstring& text, const std::wstring& pic0, const std::wstring& pic1,
                        int32_t nSelect);
    // Subscript when p lies outside 0..Capacity; removed is true when an item went.
    Fault DeleteItem(int32_t p, bool& removed);
    void DeleteAll();

    int32_t GetFirstPos() const { return Rec(0).next; }
    int32_t GetLastPos() const { return Rec(0).prev; }
    int32_t GetNextPos(int32_t p) const { return IsValidPos(p) ? Rec(p).next : -1; }
    int32_t GetPrePos(int32_t p) const { return IsValidPos(p) ? Rec(p).prev : -1; }
    int32_t GetItemCount() const { return order_.Size(); }

    // --- places (1-based rank in list order) -------------------------------
    int32_t ItemAtPlace(int64_t n) const;    // 0 when the list has fewer than n items or n < 1
    int32_t PlaceOf(int32_t p) const;        // -1 when p is not listed

    // --- selection ------------------------------------------------------------
    std::vector<int32_t>& Selection() { return selection_; }
    const std::vector<int32_t>& Selection() const { return selection_; }
    bool SelectAllMode() const { return selectAll_; }
    void SetSelectAllMode(bool v) { selectAll_ = v; }
    // Sets the mark of any record in range (the head included).
    void Mark(int32_t p, bool selected);
    void MarkAll(bool selected);
    int32_t LastSelected() const { return selection_.empty() ? -1 : selection_.back(); }
    std::vector<std::wstring> GetSelectItem() const;

    // --- columns --------------------------------------------------------------
    Fault SetTitle(const std::wstring& caption, int32_t width);
    const std::vector<Column>& Columns() const { return columns_; }
    int32_t TotalColumnWidth() const { return totalWidth_; }
    // The splitter's change: a new width for column i (0-based), fraction kept.
    Fault ResizeColumn(size_t i, double newWidth);

    // --- search and text ---------------------------------------------------------
    int32_t FindByKey(const std::wstring& key) const;
    int32_t FindByName(const std::wstring& text) const;
    std::wstring FirstField(int32_t p) const;
    // Field c (0-based) of an item's text; empty when it has fewer fields.
    std::wstring Field(int32_t p, size_t c) const;
    // Replaces the first field, keeping the others.
    void ReplaceFirstField(int32_t p, const std::wstring& s);
    std::wstring Padded(std::wstring text) const;

    // Picture text -> picture; trims the stored text like the control does.
    PictureRef ResolvePicture(std::wstring& picText, int32_t imageCount,
                              const std::function<bool(const std::wstring&)>& fileExists) const;

private:
    ListItem& Rec(int32_t p) { return items_[static_cast<size_t>(p)]; }
    const ListItem& Rec(int32_t p) const { return items_[static_cast<size_t>(p)]; }
    void Reset(int32_t capacity);
    void Free(int32_t p);

    std::wstring defaultTitle_;
    std::vector<ListItem> items_;  // positions 0..capacity_
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    // Free positions: everything at or above nextUnused_ plus the heap of freed ones.
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> freed_;
    int32_t nextUnused_ = 1;
    OrderIndex order_;
    std::vector<int32_t> selection_;
    bool selectAll_ = false;
    std::vector<Column> columns_;
    int32_t totalWidth_ = 0;
};

}  // namespace tavrin::listview
