#pragma once
// Support for the strip's window tests: a private copy of the library, a hidden form
// hosting the strip through the program's container, rendering into a DIB section,
// and independent readers of the default skin's bitmap and PNG icons (the expected
// pixels come from these files, never from the code under test).
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/Variant.h"
#include "platform/olehost/OleHost.h"

namespace tavrin::frametab::test {

std::wstring WinPath(const char* unixPath);
// The library copied into a folder of its own (it writes its default skin beside itself).
std::wstring PrivateOcx(const wchar_t* folder);

// A 32-bit top-down DIB section with its own memory DC.
class Dib {
public:
    Dib(int w, int h);
    ~Dib();
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bmp_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // 0xRRGGBB
    uint32_t At(int x, int y) const { return bits_[static_cast<size_t>(y) * w_ + x] & 0xFFFFFFu; }
    void Fill(uint32_t rgb);

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// An image read straight from its file: 0xAARRGGBB per pixel, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    uint32_t Rgb(int x, int y) const { return At(x, y) & 0xFFFFFFu; }
    uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
};
Image ReadBmp24(const std::wstring& path);
Image ReadPngRgba8(const std::wstring& path);  // 8-bit RGBA, not interlaced
// The default skin's files, as the build wrote them.
const Image& SkinBitmap();
const Image& SkinIcon(const char* file);

// Writes an 8-bit RGBA PNG (pixels 0xAARRGGBB, top row first).
bool WritePngRgba8(const std::wstring& path, const Image& img);
// A skin folder beside the private library: the default skin's files plus extra icon
// lines for the [Icon] section and their images. Answers the folder's SkinPath.
std::wstring MakeSkinFolder(const wchar_t* libraryFolder, const wchar_t* name,
                            const std::vector<std::pair<std::string, Image>>& extraIcons);

// The decoder's compositing of one icon pixel over a background pixel, for a style
// (0 grey from blue, 1 grey from green, 3 own colours, 4 pressed look).
uint32_t Composite(uint32_t argb, uint32_t background, int style);

// A hidden form that hosts strips through the program's container.
class Form {
public:
    Form(int clientW, int clientH, HBITMAP background = nullptr);
    ~Form();
    HWND hwnd() const { return hwnd_; }
    olehost::OleHost& host() { return *host_; }

private:
    HWND hwnd_ = nullptr;
    std::unique_ptr<olehost::OleHost> host_;
};

// Everything the events of a strip carried: "Name(a,b)" with the argument values.
struct EventLog {
    std::vector<std::wstring> lines;
    std::wstring Last() const { return lines.empty() ? std::wstring() : lines.back(); }
    size_t Count(const std::wstring& prefix) const;
};

// The control's persistent image, drawn through its view object into bounds `scale`
// times its window's size.
std::unique_ptr<Dib> Render(olehost::HostedItem* strip, int scale = 1);

ComPtr<IFontDisp> SongTi9();
ComPtr<IPictureDisp> PictureOf(HBITMAP bmp);

void Pump();
bool SavePng(HBITMAP bmp, const std::wstring& file);

}  // namespace tavrin::frametab::test
