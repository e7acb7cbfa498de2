// Bitmap files of the skins as the controls read them: every skin bitmap of
// the build gives the pixels the system's own reader gives for it, and every
// cut of it is a missing picture rather than a read past its end.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Drawing.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
namespace fs = std::filesystem;

namespace {

// 32-bit top-down pixels of a bitmap, read back through GDI.
std::vector<uint32_t> PixelsOf(HBITMAP bmp, int& w, int& h) {
    BITMAP info{};
    if (!bmp || !GetObjectW(bmp, sizeof(info), &info)) return {};
    w = info.bmWidth;
    h = std::abs(info.bmHeight);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    BITMAPINFO bi = tavrin::gdi::TopDownDib32(w, h);
    HDC screen = GetDC(nullptr);
    int got = GetDIBits(screen, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (got != h) return {};
    for (auto& p : px) p &= 0xFFFFFF;
    return px;
}

std::vector<fs::path> SkinBitmaps() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(test::DistDir()) / L"skin", ec)) {
        std::wstring ext = e.path().extension().wstring();
        for (auto& c : ext) c = static_cast<wchar_t>(towlower(c));
        if (e.is_regular_file() && ext == L".bmp") found.push_back(e.path());
    }
    return found;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes, size_t n) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (n) WriteFile(h, bytes.data(), static_cast<DWORD>(n), &put, nullptr);
    CloseHandle(h);
    ASSERT_EQ(put, n);
}

class BitmapFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        dir_ = fs::path(tmp) / (L"tavrin-bmp-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(BitmapFile, EverySkinBitmapReadsAsTheSystemReadsIt) {
    const auto files = SkinBitmaps();
    // The skins the start-up reads before and right after the login are among them.
    ASSERT_GE(files.size(), 4u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        Bitmap ours = LoadBitmapFile(f.wstring());
        Bitmap system(static_cast<HBITMAP>(
            LoadImageW(nullptr, f.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
        ASSERT_TRUE(system) << "the build's skin itself is bad";
        ASSERT_TRUE(ours);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const auto a = PixelsOf(ours.get(), w1, h1), b = PixelsOf(system.get(), w2, h2);
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "pixels differ";
    }
}

TEST_F(BitmapFile, EveryCutOfEverySkinBitmapIsAMissingPicture) {
    std::mt19937 random(26);
    const fs::path cut = dir_ / L"cut.bmp";
    for (const fs::path& f : SkinBitmaps()) {
        SCOPED_TRACE(f.string());
        const std::vector<uint8_t> bytes = ReadFileHead(f.wstring(), size_t{1} << 26);
        ASSERT_GT(bytes.size(), 54u);
        // Half (as found in the field), the edges, the headers, and random lengths.
        std::vector<size_t> lengths = {bytes.size() / 2, bytes.size() - 1, 0, 1, 2, 13, 14, 18, 30, 53, 54};
        std::uniform_int_distribution<size_t> anywhere(0, bytes.size() - 1);
        for (int i = 0; i < 24; ++i) lengths.push_back(anywhere(random));
        for (size_t n : lengths) {
            WriteBytes(cut, bytes, n);
            EXPECT_FALSE(LoadBitmapFile(cut.wstring())) << "cut to " << n << " of " << bytes.size();
            EXPECT_EQ(Image::Load(cut.wstring()), nullptr) << "cut to " << n;
        }
        // The whole file again, under the same name: it is read, not remembered as bad.
        WriteBytes(cut, bytes, bytes.size());
        EXPECT_TRUE(LoadBitmapFile(cut.wstring()));
        EXPECT_NE(Image::Load(cut.wstring()), nullptr);
    }
}

}  // namespace
