// The picture loader: a bitmap from bytes and from a file, and the refusals (no bytes,
// bytes that are no picture, a missing file) answered with no picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "common/com/Picture.h"

using namespace tavrin;

namespace {

// A 3 x 2 24-bit bottom-up BMP file, every pixel of one colour.
std::vector<char> BmpBytes(uint8_t r, uint8_t g, uint8_t b) {
    const int w = 3, h = 2, stride = 12;  // 9 bytes a row, padded to 4
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    // biCompression and biSizeImage stay zero, which means BI_RGB, where a zero image size is
    // allowed.
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    // 0x4D42 is the "BM" signature as stored little-endian.
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    // That is 14 + 40 = 54 bytes of headers, plus 12 * 2 bytes of pixels, for 78 in all.
    fh.bfSize = fh.bfOffBits + stride * h;
    // The buffer is zero-filled, so the three pad bytes of each row are 0.
    std::vector<char> out(fh.bfSize, 0);
    memcpy(out.data(), &fh, sizeof fh);
    memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The pixels are stored in blue, green, red order. Bottom-up row order makes no
            // difference here because every pixel is the same.
            char* p = out.data() + fh.bfOffBits + y * stride + x * 3;
            p[0] = static_cast<char>(b);
            p[1] = static_cast<char>(g);
            p[2] = static_cast<char>(r);
        }
    return out;
}

// The picture's bitmap size and its top-left pixel.
struct Seen {
    LONG w = 0, h = 0;
    COLORREF corner = CLR_INVALID;
};
Seen Look(IPicture* pic) {
    Seen s;
    OLE_HANDLE handle = 0;
    SHORT type = 0;
    // Anything that is not a bitmap with a handle returns the defaults, so the size and corner
    // checks fail instead of reading an invalid handle.
    if (!pic || FAILED(pic->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(pic->get_Handle(&handle))) return s;
    HBITMAP bmp = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    s.w = bm.bmWidth;
    s.h = bm.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap is selected into a memory DC to read its pixel, then put back before the DC is
    // deleted.
    HGDIOBJ old = SelectObject(dc, bmp);
    s.corner = GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    return s;
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id in the name keeps concurrent test runs from sharing files.
    return std::wstring(dir) + L"tavrin_picture_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

void Write(const std::wstring& path, const std::vector<char>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    // An empty vector writes nothing, which leaves a file of zero length.
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
}

TEST(PictureTest, BitmapFromBytesAndFromAFile) {
    CoInitialize(nullptr);
    const auto red = BmpBytes(0xFF, 0, 0);
    ComPtr<IPicture> pic = com::LoadPicture(red.data(), red.size());
    ASSERT_TRUE(pic);
    Seen s = Look(pic.Get());
    EXPECT_EQ(s.w, 3);
    EXPECT_EQ(s.h, 2);
    EXPECT_EQ(s.corner, RGB(0xFF, 0, 0));

    const std::wstring path = TempFile(L"blue.bmp");
    Write(path, BmpBytes(0, 0, 0xFF));
    pic = com::LoadPictureFile(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(Look(pic.Get()).corner, RGB(0, 0, 0xFF));
    DeleteFileW(path.c_str());
    CoUninitialize();
}

TEST(PictureTest, WhatIsNoPictureGivesNone) {
    CoInitialize(nullptr);
    const std::string junk = "not a picture at all, only text";
    // Text bytes, a zero length, a null pointer with a length, a missing file, an empty file and a
    // text file each give an empty pointer.
    EXPECT_FALSE(com::LoadPicture(junk.data(), junk.size()));
    EXPECT_FALSE(com::LoadPicture(junk.data(), 0));
    EXPECT_FALSE(com::LoadPicture(nullptr, 10));
    EXPECT_FALSE(com::LoadPictureFile(TempFile(L"missing.bmp")));
    const std::wstring empty = TempFile(L"empty.bmp"), text = TempFile(L"text.bmp");
    Write(empty, {});
    Write(text, std::vector<char>(junk.begin(), junk.end()));
    EXPECT_FALSE(com::LoadPictureFile(empty));
    EXPECT_FALSE(com::LoadPictureFile(text));
    DeleteFileW(empty.c_str());
    DeleteFileW(text.c_str());
    CoUninitialize();
}

}  // namespace
