// The images the painter keeps of the skin icons: none for a freshly read skin, and every
// one deleted when released, replaced or dropped, so no handle outlives its use.
#include <gtest/gtest.h>
#include <windows.h>

#include "frametab/KeptIcons.h"

using namespace tavrin;
using namespace tavrin::frametab;

namespace {

// A real 4 x 4 GDI bitmap with no initial bits, so its deletion can be observed.
HBITMAP NewBitmap() { return CreateBitmap(4, 4, 1, 32, nullptr); }

// GetObjectW returns zero when the handle no longer names a GDI object; this is how each test sees
// that a kept bitmap was deleted.
bool Alive(HBITMAP b) {
    BITMAP bm{};
    return GetObjectW(b, sizeof bm, &bm) != 0;
}

TEST(KeptIconsTest, NothingIsKeptUntilAnImageIsDrawn) {
    KeptIcons kept;
    for (int16_t icon : {0, 1, 25})
        for (int slot = 0; slot < kIconBitmapSlots; ++slot) EXPECT_EQ(kept.Get(icon, slot), nullptr);
}

TEST(KeptIconsTest, KeptImagesAreDeletedWhenReplacedOrReleased) {
    // The handles are created outside the inner scope so they can still be checked after kept is
    // destroyed.
    HBITMAP first = NewBitmap(), second = NewBitmap(), other = NewBitmap();
    {
        KeptIcons kept;
        // gdi::Bitmap takes the raw handle. From here on the test expects KeptIcons, not the test,
        // to delete it.
        kept.Keep(2, 5, gdi::Bitmap(first));
        EXPECT_EQ(kept.Get(2, 5), first);
        EXPECT_EQ(kept.Get(2, 4), nullptr);
        EXPECT_EQ(kept.Get(1, 5), nullptr) << "records before the one kept stay empty";
        kept.Keep(2, 5, gdi::Bitmap(second));
        EXPECT_FALSE(Alive(first)) << "the image replaced is deleted";
        kept.Keep(0, 0, gdi::Bitmap(other));
        kept.Release(2);
        EXPECT_FALSE(Alive(second));
        EXPECT_EQ(kept.Get(2, 5), nullptr);
        EXPECT_TRUE(Alive(other)) << "other icons keep theirs";
    }
    EXPECT_FALSE(Alive(other)) << "dropped with the painter";
}

TEST(KeptIconsTest, LooksOutsideTheTableTakeNothing) {
    KeptIcons kept;
    HBITMAP a = NewBitmap(), b = NewBitmap();
    // Keeping under icon -1 or slot kIconBitmapSlots stores nothing, yet the checks below require
    // the handed bitmap to be deleted all the same.
    kept.Keep(-1, 0, gdi::Bitmap(a));
    kept.Keep(0, kIconBitmapSlots, gdi::Bitmap(b));
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(Alive(b));
    EXPECT_EQ(kept.Get(-1, 0), nullptr);
    EXPECT_EQ(kept.Get(0, kIconBitmapSlots), nullptr);
    // Releasing icons outside the table leaves the object usable for the Keep that follows.
    kept.Release(-1);
    kept.Release(40);
    HBITMAP c = NewBitmap();
    kept.Keep(3, 1, gdi::Bitmap(c));
    kept.ReleaseAll();
    EXPECT_FALSE(Alive(c));
    EXPECT_EQ(kept.Get(3, 1), nullptr);
}

}  // namespace
