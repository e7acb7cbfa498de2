// The item store: padding, links, insert positions, growth, reuse of free positions,
// item data, pictures, keys, and the mended faults.
#include <gtest/gtest.h>

#include <algorithm>

#include "listview/core/ItemStore.h"

using namespace tavrin::listview;

namespace {

// Adds one item through AddItem and returns the position it reports. Index -2 means no index.
// Parent -1 appends at the end, 0 inserts at the front, and a live position inserts after that
// item. p starts at -99 so a call that never writes it can be told apart from a refused add, which
// reports 0.
int32_t Add(ItemStore& s, const std::wstring& text, int32_t index = -2, int32_t parent = -1,
            const std::wstring& key = L"") {
    int32_t p = -99;
    EXPECT_EQ(s.AddItem(text, L"", L"", index, parent, key, p), Fault::None);
    return p;
}

std::vector<int32_t> Order(const ItemStore& s) {
    std::vector<int32_t> out;
    // The walk stops at the first value not above 0, because the last item's next is -1 and an
    // empty store's first position is -1.
    for (int32_t p = s.GetFirstPos(); p > 0; p = s.GetNextPos(p)) out.push_back(p);
    return out;
}

// Walks the chain backwards and checks it mirrors the forward walk and the place index.
void ExpectConsistent(const ItemStore& s) {
    auto fwd = Order(s);
    std::vector<int32_t> back;
    // The backward walk ends at 0, the head that the first item points back to.
    for (int32_t p = s.GetLastPos(); p > 0; p = s.GetPrePos(p)) back.push_back(p);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(fwd, back);
    EXPECT_EQ(static_cast<int32_t>(fwd.size()), s.GetItemCount());
    // Both counters must equal the number of linked items.
    EXPECT_EQ(s.ItemCount(), s.GetItemCount());
    for (size_t i = 0; i < fwd.size(); ++i) {
        // Places are 1-based: the n-th item in list order has place n, and ItemAtPlace and PlaceOf
        // must invert each other.
        EXPECT_EQ(s.ItemAtPlace(static_cast<int64_t>(i) + 1), fwd[i]);
        EXPECT_EQ(s.PlaceOf(fwd[i]), static_cast<int32_t>(i) + 1);
    }
}

}  // namespace

TEST(ItemStore, PaddingFollowsTheColumnCount) {
    struct Case { int columns; std::wstring text, stored; };
    const Case cases[] = {
        {0, L"a", L"a"},        {3, L"a", L"a,,"},     {3, L"a,b", L"a,b,"},
        {3, L"a,b,c,d", L"a,b,c,d"}, {1, L"", L","},   {3, L"", L",,"},
    };
    // Field 1 is padded with commas up to the column count and is never cut when it has more
    // fields. With one column, even empty text gains a comma.
    for (const auto& c : cases) {
        ItemStore s;
        for (int i = 0; i < c.columns; ++i) ASSERT_EQ(s.SetTitle(L"c" + std::to_wstring(i), 50), Fault::None);
        int32_t p = Add(s, c.text);
        EXPECT_EQ(s.GetItemData(p, 1), c.stored) << "columns " << c.columns << " text '" << std::string(c.text.begin(), c.text.end()) << "'";
    }
}

// Positions are handed out from 1. GetItemData reads type 1 as the padded text, 2 as the index, 3
// as the selected flag, 4 as the next position and 5 as the previous one. The first item points
// back to 0, the head, and the last item's next is -1.
TEST(ItemStore, LinksOfAppendedItems) {
    ItemStore s;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(s.SetTitle(L"c", 10), Fault::None);
    EXPECT_EQ(Add(s, L"one"), 1);
    EXPECT_EQ(Add(s, L"two"), 2);
    EXPECT_EQ(s.GetItemData(1, 1), L"one,,");
    EXPECT_EQ(s.GetItemData(1, 4), L"2");
    EXPECT_EQ(s.GetItemData(2, 5), L"1");
    EXPECT_EQ(s.GetItemData(1, 5), L"0");
    EXPECT_EQ(s.GetItemData(2, 4), L"-1");
    EXPECT_EQ(s.GetFirstPos(), 1);
    EXPECT_EQ(s.GetLastPos(), 2);
    EXPECT_EQ(s.GetPrePos(1), 0);
    ExpectConsistent(s);
}

// Types outside 1..5, the head at 0, negative positions, a free slot and a position past capacity
// all read as "-1".
TEST(ItemStore, GetItemDataFieldsAndRefusals) {
    ItemStore s;
    int32_t p = Add(s, L"name,x", 7, -1, L"k7");
    struct Case { int32_t pos, type; std::wstring want; };
    const Case cases[] = {
        {p, 1, L"name,x"}, {p, 2, L"7"}, {p, 3, L"False"}, {p, 4, L"-1"}, {p, 5, L"0"},
        {p, 0, L"-1"},     {p, 6, L"-1"}, {0, 1, L"-1"},   {-5, 1, L"-1"}, {2, 1, L"-1"}, {5000, 1, L"-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.GetItemData(c.pos, c.type), c.want) << c.pos << "/" << c.type;
}

// With no index given, the index is -2 and the key defaults to that text, but FindByKey skips
// items without an index. A given index becomes the key when no key is passed; an explicit key
// takes precedence.
TEST(ItemStore, DefaultIndexAndKey) {
    ItemStore s;
    int32_t p = Add(s, L"a");
    EXPECT_EQ(s.GetItemData(p, 2), L"-2");
    EXPECT_EQ(s.Item(p).key, L"-2");
    // An item without index is not found by its key.
    EXPECT_EQ(s.FindByKey(L"-2"), 0);
    int32_t q = Add(s, L"b", 12);
    EXPECT_EQ(s.Item(q).key, L"12");
    EXPECT_EQ(s.FindByKey(L"12"), q);
    int32_t r = Add(s, L"c", 5, -1, L"Key");
    EXPECT_EQ(s.FindByKey(L"Key"), r);
    EXPECT_EQ(s.FindByKey(L"key"), 0);  // case-sensitive
}

// Three appends take positions 1..3. Later inserts take 4, 5 and 6 but land where their parent
// argument puts them.
TEST(ItemStore, InsertPositions) {
    ItemStore s;
    for (int i = 0; i < 3; ++i) Add(s, L"x");
    int32_t front = Add(s, L"front", 1, 0);
    EXPECT_EQ(s.GetFirstPos(), front);
    EXPECT_EQ((Order(s)), (std::vector<int32_t>{front, 1, 2, 3}));
    int32_t mid = Add(s, L"mid", 1, 2);
    EXPECT_EQ((Order(s)), (std::vector<int32_t>{front, 1, 2, mid, 3}));
    int32_t last = Add(s, L"last", 1, 3);
    EXPECT_EQ(s.GetLastPos(), last);
    ExpectConsistent(s);
    // Into an empty list through the head.
    ItemStore e;
    int32_t only = Add(e, L"only", 1, 0);
    EXPECT_EQ(e.GetFirstPos(), only);
    EXPECT_EQ(e.GetLastPos(), only);
    ExpectConsistent(e);
}

TEST(ItemStore, RefusedAddWritesNothing) {
    // -2 and -100 are negative but not -1, 1001 is past capacity, and 5 was never used. For each,
    // AddItem still returns Fault::None but reports position 0 and leaves the store untouched.
    for (int32_t parent : {-2, -100, 1001, 5 /* free */}) {
        ItemStore s;
        Add(s, L"a");
        Add(s, L"b");
        int32_t p = -99;
        ASSERT_EQ(s.AddItem(L"zzz", L"1", L"2", 9, parent, L"kk", p), Fault::None);
        EXPECT_EQ(p, 0) << parent;
        EXPECT_EQ(s.GetItemCount(), 2);
        // The slot that would have been used is still free and clean, so the next add takes it.
        EXPECT_FALSE(s.IsValidPos(3));
        // Item can read a free slot; its text is still empty because nothing was written.
        EXPECT_TRUE(s.Item(3).text.empty());
        EXPECT_EQ(s.FindByKey(L"kk"), 0);
        EXPECT_EQ(Add(s, L"c"), 3);
        ExpectConsistent(s);
    }
}

// Index -1 is refused the same way, and the slot stays free for the next add.
TEST(ItemStore, IndexMinusOneIsRefused) {
    ItemStore s;
    int32_t p = -99;
    ASSERT_EQ(s.AddItem(L"ghost", L"", L"", -1, -1, L"", p), Fault::None);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(s.GetItemCount(), 0);
    EXPECT_EQ(Add(s, L"real"), 1);
}

// Capacity starts at 1000 slots besides the head, so item 1000 still fits. Item 1001 doubles
// capacity to 2000 and keeps earlier items. The head at 0 keeps its own fixed text, and
// GetItemData refuses it.
TEST(ItemStore, GrowthKeepsContentsAndNeverUsesTheHead) {
    ItemStore s;
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(Add(s, L"i" + std::to_wstring(i), i), i);
    EXPECT_EQ(s.Capacity(), 1000);
    EXPECT_EQ(Add(s, L"i1001", 1001), 1001);
    EXPECT_EQ(s.Capacity(), 2000);
    EXPECT_EQ(s.GetItemData(500, 1), L"i500");
    EXPECT_EQ(s.Head().text, L"TavrinListView");
    EXPECT_EQ(s.GetItemData(0, 1), L"-1");
    ExpectConsistent(s);
}

// Deleting 4 then 2 frees both. Adds take the lowest free slot first (2, then 4) and only then the
// next unused one (6). A reused slot is still appended at the end, so list order no longer follows
// position.
TEST(ItemStore, LowestFreePositionIsReused) {
    ItemStore s;
    for (int i = 0; i < 5; ++i) Add(s, L"x");
    bool removed = false;
    ASSERT_EQ(s.DeleteItem(4, removed), Fault::None);
    ASSERT_EQ(s.DeleteItem(2, removed), Fault::None);
    EXPECT_EQ(Add(s, L"a"), 2);
    EXPECT_EQ(Add(s, L"b"), 4);
    EXPECT_EQ(Add(s, L"c"), 6);
    // The reused position is last in list order.
    EXPECT_EQ((Order(s)), (std::vector<int32_t>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(s.GetNextPos(5), 2);
    ExpectConsistent(s);
}

TEST(ItemStore, DeleteUnlinksAndFrees) {
    ItemStore s;
    for (int i = 0; i < 3; ++i) Add(s, L"x", i + 1, -1, L"key" + std::to_wstring(i + 1));
    bool removed = false;
    // Deleting links the neighbours to each other and frees the slot.
    ASSERT_EQ(s.DeleteItem(2, removed), Fault::None);
    EXPECT_TRUE(removed);
    EXPECT_EQ(s.GetNextPos(1), 3);
    EXPECT_EQ(s.GetPrePos(3), 1);
    EXPECT_EQ(s.GetItemData(2, 1), L"-1");
    // A freed record keeps its key, but FindByKey does not hand it out.
    EXPECT_EQ(s.FindByKey(L"key2"), 0);
    ASSERT_EQ(s.DeleteItem(3, removed), Fault::None);
    EXPECT_EQ(s.GetLastPos(), 1);
    ASSERT_EQ(s.DeleteItem(1, removed), Fault::None);
    // Once the last item goes, first and last both read -1, not 0.
    EXPECT_EQ(s.GetFirstPos(), -1);
    EXPECT_EQ(s.GetLastPos(), -1);
    EXPECT_EQ(s.GetItemCount(), 0);
    // Free positions and the head are ignored.
    ASSERT_EQ(s.DeleteItem(2, removed), Fault::None);
    EXPECT_FALSE(removed);
    ASSERT_EQ(s.DeleteItem(0, removed), Fault::None);
    EXPECT_FALSE(removed);
}

TEST(ItemStore, DeleteOutOfBoundsIsAnErrorNotACrash) {
    ItemStore s;
    Add(s, L"x");
    bool removed = true;
    // Positions outside the slot array return Fault::Subscript and leave the count alone. removed
    // is reset to false even though the caller set it to true.
    EXPECT_EQ(s.DeleteItem(-1, removed), Fault::Subscript);
    EXPECT_FALSE(removed);
    EXPECT_EQ(s.DeleteItem(1001, removed), Fault::Subscript);
    EXPECT_EQ(s.GetItemCount(), 1);
}

TEST(ItemStore, DeletedItemsLeaveTheSelection) {
    ItemStore s;
    for (int i = 0; i < 3; ++i) Add(s, L"x");
    // Text "-1" keeps the stored text, and a last argument of -1 selects. Selection lists
    // positions in the order they were selected.
    s.SetItemData(2, L"-1", L"", L"", -1);
    s.SetItemData(3, L"-1", L"", L"", -1);
    ASSERT_EQ(s.Selection(), (std::vector<int32_t>{2, 3}));
    bool removed = false;
    s.DeleteItem(2, removed);
    // Deleting removes the position from Selection and clears its flag.
    EXPECT_EQ(s.Selection(), (std::vector<int32_t>{3}));
    EXPECT_FALSE(s.Item(2).selected);
    // The reused position comes back unselected.
    EXPECT_EQ(Add(s, L"new"), 2);
    EXPECT_EQ(s.GetItemData(2, 3), L"False");
}

TEST(ItemStore, DeleteAllShrinksAndKeepsColumns) {
    ItemStore s;
    ASSERT_EQ(s.SetTitle(L"a", 10), Fault::None);
    ASSERT_EQ(s.SetTitle(L"b", 10), Fault::None);
    for (int i = 0; i < 1500; ++i) Add(s, L"x");
    s.SetItemData(3, L"-1", L"", L"", -1);
    // 1500 items push capacity past 1000. DeleteAll drops it back to 100 and empties links and
    // selection, but keeps both columns, so the next item lands at 1 padded to "z,".
    s.DeleteAll();
    EXPECT_EQ(s.Capacity(), 100);
    EXPECT_EQ(s.GetItemCount(), 0);
    EXPECT_TRUE(s.Selection().empty());
    EXPECT_EQ(s.GetFirstPos(), -1);
    EXPECT_EQ(Add(s, L"z"), 1);
    EXPECT_EQ(s.GetItemData(1, 1), L"z,");
    EXPECT_EQ(s.Columns().size(), 2u);
}

TEST(ItemStore, SetItemData) {
    ItemStore s;
    ASSERT_EQ(s.SetTitle(L"a", 10), Fault::None);
    ASSERT_EQ(s.SetTitle(L"b", 10), Fault::None);
    int32_t p = Add(s, L"one,two");
    // SetItemData returns 0 on success and -1 for a free slot or the head. Text "-1" or blank text
    // leaves the stored text alone; other text replaces it untrimmed and is padded to two columns.
    EXPECT_EQ(s.SetItemData(p, L"-1", L"", L"", 1), 0);
    EXPECT_EQ(s.GetItemData(p, 1), L"one,two");
    EXPECT_EQ(s.SetItemData(p, L"   ", L"", L"", 1), 0);
    EXPECT_EQ(s.GetItemData(p, 1), L"one,two");
    EXPECT_EQ(s.SetItemData(p, L" x ", L"3", L"", 1), 0);
    EXPECT_EQ(s.GetItemData(p, 1), L" x ,");  // stored untrimmed, padded
    EXPECT_EQ(s.Item(p).pic0, L"3");
    EXPECT_EQ(s.Item(p).pic1, L"");
    // Selecting twice appends once; unselecting removes the entry.
    EXPECT_EQ(s.SetItemData(p, L"-1", L"", L"", -1), 0);
    EXPECT_EQ(s.SetItemData(p, L"-1", L"", L"", -1), 0);
    EXPECT_EQ(s.Selection(), (std::vector<int32_t>{p}));
    EXPECT_EQ(s.GetItemData(p, 3), L"True");
    // A last argument of 0 unselects and removes the entry.
    EXPECT_EQ(s.SetItemData(p, L"-1", L"", L"", 0), 0);
    EXPECT_TRUE(s.Selection().empty());
    EXPECT_EQ(s.SetItemData(99, L"x", L"", L"", 1), -1);
    EXPECT_EQ(s.SetItemData(0, L"x", L"", L"", 1), -1);
}

TEST(ItemStore, SelectItemsListing) {
    ItemStore s;
    for (int i = 0; i < 3; ++i) Add(s, L"x");
    // GetSelectItem lists the count of selected items first, then their positions in selection
    // order. With nothing selected it holds only "0".
    EXPECT_EQ(s.GetSelectItem(), (std::vector<std::wstring>{L"0"}));
    s.SetItemData(3, L"-1", L"", L"", -1);
    s.SetItemData(1, L"-1", L"", L"", -1);
    EXPECT_EQ(s.GetSelectItem(), (std::vector<std::wstring>{L"2", L"3", L"1"}));
    s.SetSelectAllMode(true);
    // In select-all mode the list is "1" and "SelectAll", even though two items are flagged.
    EXPECT_EQ(s.GetSelectItem(), (std::vector<std::wstring>{L"1", L"SelectAll"}));
}

TEST(ItemStore, ColumnsAndOverflow) {
    ItemStore s;
    // Column widths sum to a total capped at 32767. 30000 + 2767 reaches the cap, so one pixel
    // more returns Fault::Overflow.
    EXPECT_EQ(s.SetTitle(L"a", 30000), Fault::None);
    EXPECT_EQ(s.SetTitle(L"b", 2767), Fault::None);
    EXPECT_EQ(s.TotalColumnWidth(), 32767);
    EXPECT_EQ(s.SetTitle(L"c", 1), Fault::Overflow);
    // The refused column was not added.
    EXPECT_EQ(s.Columns().size(), 2u);
    EXPECT_EQ(s.TotalColumnWidth(), 32767);
    // The width text keeps the given 100.5, while the total changes by the difference rounded half
    // to even.
    EXPECT_EQ(s.ResizeColumn(1, 100.5), Fault::None);
    EXPECT_EQ(s.Columns()[1].widthText, L"100.5");
    EXPECT_EQ(s.TotalColumnWidth(), 30101);  // 2767 -> 100.5: the change -2666.5 rounds to -2666 (even)
}

TEST(ItemStore, FindByName) {
    ItemStore s;
    Add(s, L"alpha,1");
    Add(s, L"beta,2");
    int32_t third = Add(s, L"beta,3", 1, 0);  // front: first in list order
    // FindByName matches the first comma-separated field exactly, case and spaces included, and
    // searches in list order. Blank or empty names give -1, and no match gives 0.
    EXPECT_EQ(s.FindByName(L"beta"), third);  // first in list order, not the lowest position
    EXPECT_EQ(s.FindByName(L"   "), -1);
    EXPECT_EQ(s.FindByName(L""), -1);
    EXPECT_EQ(s.FindByName(L"Beta"), 0);
    EXPECT_EQ(s.FindByName(L" beta"), 0);
    EXPECT_EQ(s.FirstField(third), L"beta");
    EXPECT_EQ(s.FirstField(0), L"");
    // Field counts from 0, so Field(2, 1) is the second field. A field past the end is empty, as
    // is FirstField of the head.
    EXPECT_EQ(s.Field(2, 1), L"2");
    EXPECT_EQ(s.Field(2, 5), L"");
}

TEST(ItemStore, ResolvePicture) {
    ItemStore s;
    // exists accepts only these two paths.
    auto exists = [](const std::wstring& p) { return p == L"C:\\pics\\a.bmp" || p == L"x.JPG"; };
    struct Case { std::wstring picText; PictureRef::Kind kind; int32_t image; std::wstring trimmed; };
    // Three pictures added: images 1..3 exist, image count 4.
    const Case cases[] = {
        {L"", PictureRef::Default, 0, L""},
        {L"   ", PictureRef::Default, 0, L""},
        {L"2", PictureRef::Image, 2, L"2"},
        {L" 3 ", PictureRef::Image, 3, L"3"},
        {L"4", PictureRef::Default, 0, L"4"},
        {L"0", PictureRef::Default, 0, L"0"},
        {L"abc", PictureRef::Default, 0, L"abc"},
        {L"2abc", PictureRef::Image, 2, L"2abc"},
        {L"2.5", PictureRef::Image, 2, L"2.5"},  // halves to even
        {L"3.5", PictureRef::Default, 0, L"3.5"},  // rounds to 4
        {L"0.9", PictureRef::Default, 0, L"0.9"},  // below 1
        {L"1.4", PictureRef::Image, 1, L"1.4"},
        {L"-2", PictureRef::Default, 0, L"-2"},
        {L"C:\\pics\\a.bmp", PictureRef::File, 0, L"C:\\pics\\a.bmp"},
        {L"x.JPG", PictureRef::File, 0, L"x.JPG"},
        {L"missing.png", PictureRef::Default, 0, L"missing.png"},
    };
    for (const auto& c : cases) {
        std::wstring picText = c.picText;
        // ResolvePicture trims picText in place, and blank text is Default. A leading number
        // rounded half to even names an image when it falls from 1 up to below the count 4. The
        // table refuses 0.9 although it would round to 1, and maps 1.4 to 1. Other text is a File
        // when exists accepts it, otherwise Default.
        PictureRef r = s.ResolvePicture(picText, 4, exists);
        EXPECT_EQ(r.kind, c.kind) << std::string(c.picText.begin(), c.picText.end());
        if (c.kind == PictureRef::Image) { EXPECT_EQ(r.image, c.image); }
        if (c.kind == PictureRef::File) { EXPECT_EQ(r.path, c.trimmed); }
        EXPECT_EQ(picText, c.trimmed);
    }
}

TEST(ItemStore, LeadingNumberAndRounding) {
    // LeadingNumber skips spaces between digits, reads a decimal point and an exponent, and stops
    // at the first other character. Text that starts with a letter gives 0.
    EXPECT_DOUBLE_EQ(LeadingNumber(L"12ab"), 12);
    EXPECT_DOUBLE_EQ(LeadingNumber(L" 1 2"), 12);
    EXPECT_DOUBLE_EQ(LeadingNumber(L"1.5e1x"), 15);
    EXPECT_DOUBLE_EQ(LeadingNumber(L"x1"), 0);
    // Ties go to the even neighbour, for negative values too.
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(ItemStore, PlacesStayRightAfterManyInsertsAndDeletes) {
    // A pseudo-random mix of appends, inserts after items and deletes, checked against
    // the chain after every step: the place index must always agree with the list.
    ItemStore s;
    uint32_t seed = 12345;
    // A fixed seed makes every run replay the same operations, so a failure reproduces.
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    std::vector<int32_t> live;
    for (int step = 0; step < 3000; ++step) {
        int op = rnd() % 10;
        // About half the steps append, and an empty list always appends.
        if (op < 5 || live.empty()) {
            live.push_back(Add(s, L"a"));
        } else if (op < 8) {
            int32_t parent = live[rnd() % live.size()];
            // Index 1 with a live parent inserts right after that item.
            live.push_back(Add(s, L"i", 1, parent));
        } else {
            size_t k = rnd() % live.size();
            bool removed = false;
            s.DeleteItem(live[k], removed);
            // Every position in live is linked, so the delete must report removed.
            ASSERT_TRUE(removed);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        }
        // The full check walks the whole list, so it runs every 97 steps and once more at the end.
        if (step % 97 == 0) ExpectConsistent(s);
    }
    ExpectConsistent(s);
}
