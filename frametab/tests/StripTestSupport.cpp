/*
 * Provides the fixtures for the strip's window tests. It copies the library into a folder of its
 * own and builds a hidden form whose window procedure paints an optional background bitmap and
 * which owns an OLE host. It renders a hosted control through IViewObject into a top-down 32-bit
 * Dib. Independent readers turn the default skin's 24-bit BMP and 8-bit RGBA PNG files into Image
 * values (0xAARRGGBB, top row first), and Composite applies a style and an alpha blend to predict
 * the pixels a drawn icon should give. WritePngRgba8 and MakeSkinFolder build extra skins from
 * such images, and a global gtest environment brackets the whole run with OleInitialize and
 * OleUninitialize.
 */
#include "common/win/Win32.h"
#include "frametab/tests/StripTestSupport.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace tavrin::frametab::test {
namespace {

// Every test program of the hosted strip needs OLE once for its whole run.
class Ole : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
// Registering at namespace scope installs the environment before the tests run. gtest takes
// ownership of the Ole object; g_ole only receives the returned pointer.
const auto* const g_ole = ::testing::AddGlobalTestEnvironment(new Ole);

}  // namespace

// Widens each byte to one wchar_t with no code-page conversion and turns every '/' into '\\'.
// Example: "dist/a.ocx" becomes L"dist\\a.ocx".
std::wstring WinPath(const char* unixPath) {
    std::wstring w;
    for (const char* s = unixPath; *s; ++s) w.push_back(*s == '/' ? L'\\' : static_cast<wchar_t>(*s));
    return w;
}

// Builds <temp><folder>\TavrinFrmTab.ocx, where the temp path already ends in a backslash, and
// copies the built library there, overwriting an earlier copy (FALSE for bFailIfExists). A folder
// left over from an earlier call is reused. The path is returned whatever GetTempPathW or
// CopyFileW report.
std::wstring PrivateOcx(const wchar_t* folder) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::wstring dir = std::wstring(tmp) + folder;
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring path = dir + L"\\TavrinFrmTab.ocx";
    CopyFileW(WinPath(TAVRIN_DIST_DIR "/TavrinFrmTab.ocx").c_str(), path.c_str(), FALSE);
    return path;
}

// --- DIB ---

Dib::Dib(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 of bits_ is the top row and At can index
    // y * w + x directly.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits with BI_RGB, each pixel is one uint32_t read as 0x00RRGGBB, which is why At masks
    // to the low 24 bits.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    // bits_ receives the section's pixel memory. The bitmap is selected into dc_ at once, and old_
    // keeps the DC's previous bitmap so the destructor can restore it.
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
}

// The section is deselected before DeleteObject because a bitmap still selected into a DC is not
// deleted; the DC goes last.
Dib::~Dib() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
}

void Dib::Fill(uint32_t rgb) {
    // GdiFlush completes any batched GDI drawing into dc_ before the pixel memory is overwritten
    // directly.
    GdiFlush();
    std::fill(bits_, bits_ + static_cast<size_t>(w_) * h_, rgb);
}

// --- file readers ---

namespace {

// Reads the whole file into a byte string. A file that can't be opened gives an empty string,
// which the readers' size checks reject. The buffer is sized from GetFileSize and then cut to the
// count actually read.
std::string Slurp(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string out(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(f);
    out.resize(got);
    return out;
}

// Little-endian 32-bit read at byte offset at. Each char goes through uint8_t first so a negative
// char can't smear high bits. Example: bytes 36 00 00 00 give 54.
uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

// Big-endian counterpart used for PNG chunk lengths and IHDR fields.
uint32_t Be32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
           static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// PNG's Paeth predictor: p = a + b - c, then pick whichever of left (a), above (b) or upper-left
// (c) lies nearest p, with ties going to a, then b. Example a=10, b=20, c=15: p=15, distances 5,
// 5, 0, so 15 is returned.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

Image ReadBmp24(const std::wstring& path) {
    Image img;
    const std::string f = Slurp(path);
    // The header is at least 54 bytes: the 14-byte file header plus the 40-byte info header
    // holding the offset, width and height read below.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return img;
    const uint32_t offset = Le32(f, 10);
    const auto w = static_cast<int32_t>(Le32(f, 18)), h = static_cast<int32_t>(Le32(f, 22));
    // BMP rows are padded to a multiple of 4 bytes. Example w = 5: 15 bytes round up to (15 + 3) /
    // 4 * 4 = 16.
    const int stride = (w * 3 + 3) / 4 * 4;
    img.w = w;
    img.h = std::abs(h);
    img.px.resize(static_cast<size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y) {
        const int row = h > 0 ? img.h - 1 - y : y;  // bottom-up unless the height is negative
        for (int x = 0; x < w; ++x) {
            const size_t at = offset + static_cast<size_t>(row) * stride + 3 * x;
            // File bytes are blue, green, red; they are repacked as 0xAARRGGBB with alpha forced
            // to 0xFF.
            img.px[static_cast<size_t>(y) * w + x] = 0xFF000000u | static_cast<uint8_t>(f[at + 2]) << 16 |
                                                     static_cast<uint8_t>(f[at + 1]) << 8 | static_cast<uint8_t>(f[at]);
        }
    }
    return img;
}

// Walks the chunks after the 8-byte signature and concatenates every IDAT body into one zlib
// stream. It then inflates the stream and undoes each row's filter. Only bit depth 8, colour type
// 6 and interlace 0 pass the IHDR check. A stream that fails to inflate, or one that doesn't fill
// exactly h rows of 1 + 4w bytes, gives an empty Image.
Image ReadPngRgba8(const std::wstring& path) {
    Image img;
    const std::string f = Slurp(path);
    if (f.size() < 8 || f.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return img;
    std::string idat;
    int w = 0, h = 0;
    for (size_t at = 8; at + 8 <= f.size();) {
        const uint32_t len = Be32(f, at);
        const std::string type = f.substr(at + 4, 4);
        if (type == "IHDR") {
            w = static_cast<int>(Be32(f, at + 8));
            h = static_cast<int>(Be32(f, at + 12));
            if (f[at + 16] != 8 || f[at + 17] != 6 || f[at + 20] != 0) return img;  // 8-bit RGBA only
        } else if (type == "IDAT") {
            idat += f.substr(at + 8, len);
        } else if (type == "IEND") {
            break;
        }
        // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, hence 12 + len;
        // the CRC is not checked.
        at += 12 + len;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Each row is preceded by one filter-type byte. Example w = 2, h = 3: (8 + 1) * 3 = 27 bytes.
    std::vector<uint8_t> raw((rowBytes + 1) * h);
    uLongf n = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &n, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        n != raw.size())
        return img;
    // prev starts as zeros so the first row's "above" bytes are 0, as PNG defines. cur holds the
    // reconstructed row and becomes prev after each row.
    std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes);
    img.w = w;
    img.h = h;
    img.px.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (rowBytes + 1)];
        const uint8_t* src = &raw[y * (rowBytes + 1) + 1];
        for (size_t i = 0; i < rowBytes; ++i) {
            // a is the same channel of the pixel to the left (4 bytes back in the reconstructed
            // row), b the byte above and c the one above-left; neighbours past the left edge count
            // as 0.
            const int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
            int pred = 0;
            switch (filter) {
                case 1: pred = a; break;
                case 2: pred = b; break;
                // The average filter uses the floor of (a + b) / 2. Filter 0, or any unknown type,
                // predicts 0. The uint8_t cast below makes the addition wrap modulo 256.
                case 3: pred = (a + b) / 2; break;
                case 4: pred = Paeth(a, b, c); break;
                default: break;
            }
            cur[i] = static_cast<uint8_t>(src[i] + pred);
        }
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &cur[4 * x];
            // PNG stores R, G, B, A in that order; the bytes are repacked as 0xAARRGGBB.
            img.px[static_cast<size_t>(y) * w + x] =
                static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        }
        prev = cur;
    }
    return img;
}

// Encodes img as an 8-bit RGBA, non-interlaced PNG. Every row gets filter byte 0 followed by R, G,
// B, A per pixel. The buffer is deflated into a compressBound-sized string, and the whole file is
// assembled in memory and written in one call. Returns false if compression fails, the file can't
// be created or not every byte is written.
bool WritePngRgba8(const std::wstring& path, const Image& img) {
    std::string raw;
    for (int y = 0; y < img.h; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < img.w; ++x) {
            const uint32_t p = img.At(x, y);
            raw += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p),
                    static_cast<char>(p >> 24)};
        }
    }
    std::string z(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf zn = static_cast<uLongf>(z.size());
    if (compress(reinterpret_cast<Bytef*>(z.data()), &zn, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    z.resize(zn);
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The length field counts only the body, while the CRC covers type plus body, as PNG requires.
    auto chunk = [&](const char* type, const std::string& body) {
        const std::string typed = std::string(type, 4) + body;
        return be32(static_cast<uint32_t>(body.size())) + typed +
               be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                static_cast<uInt>(typed.size()))));
    };
    // IHDR body: width, height, then depth 8, colour type 6, and 0 for compression, filter and
    // interlace, which are the values ReadPngRgba8 accepts.
    const std::string ihdr = be32(static_cast<uint32_t>(img.w)) + be32(static_cast<uint32_t>(img.h)) +
                             std::string{8, 6, 0, 0, 0};
    const std::string file = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) +
                             chunk("IEND", "");
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool ok = WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &put, nullptr) && put == file.size();
    CloseHandle(f);
    return ok;
}

// Creates the parent folder first, since CreateDirectoryW makes one level only. It copies the
// default skin's seven image files, writes each extra icon as <key>.png, and writes skin.ini as
// the default one with a "key: key.png" line per icon. The return value is the name as given, not
// a full path.
std::wstring MakeSkinFolder(const wchar_t* libraryFolder, const wchar_t* name,
                            const std::vector<std::pair<std::string, Image>>& extraIcons) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring dir = std::wstring(tmp) + libraryFolder + L"\\" + name;
    CreateDirectoryW((std::wstring(tmp) + libraryFolder).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* f : {L"skin2.bmp", L"sun.png", L"handno.png", L"delete1.png", L"bar0.png", L"bar1.png",
                             L"menubar.png"})
        CopyFileW((WinPath(TAVRIN_DEFAULT_SKIN_DIR) + L"\\" + f).c_str(), (dir + L"\\" + f).c_str(), FALSE);
    std::string ini = Slurp(WinPath(TAVRIN_DEFAULT_SKIN_DIR "/skin.ini"));
    std::string lines;
    for (const auto& [key, image] : extraIcons) {
        lines += key + ": " + key + ".png\r\n";
        // The key is widened byte by byte to form the file name.
        WritePngRgba8(dir + L"\\" + std::wstring(key.begin(), key.end()) + L".png", image);
    }
    // rfind picks the last "End", so the new lines land just before it. Example: key "star" adds
    // "star: star.png\r\n".
    ini.insert(ini.rfind("End"), lines);
    HANDLE f = CreateFileW((dir + L"\\skin.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, ini.data(), static_cast<DWORD>(ini.size()), &put, nullptr);
    CloseHandle(f);
    return name;
}

const Image& SkinBitmap() {
    // Decoded on the first call only and kept for the rest of the run.
    static const Image img = ReadBmp24(WinPath(TAVRIN_DEFAULT_SKIN_DIR "/skin2.bmp"));
    return img;
}

const Image& SkinIcon(const char* file) {
    // Each icon is decoded once per file name. std::map nodes don't move on insertion, so
    // references handed out earlier stay valid as more icons are cached.
    static std::map<std::string, Image> icons;
    auto it = icons.find(file);
    if (it == icons.end())
        it = icons.emplace(file, ReadPngRgba8(WinPath((std::string(TAVRIN_DEFAULT_SKIN_DIR "/") + file).c_str())))
                 .first;
    return it->second;
}

// --- compositing, as the decoder's styles define it ---

namespace {

// Converts to HSV, keeps hue and saturation, sets value to 0.8 and converts back. Any grey, black
// included, comes out as 0.8 on every channel, which is 204 each. Example 0xFF0000: s = 1, hue 0,
// sector 0, so R = 0.8 and G = t = 0, giving 0xCC0000.
uint32_t Pressed(uint32_t rgb) {
    // Hue and saturation kept, brightness 80 %.
    const double r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double s = mx == 0 ? 0 : (mx - mn) / mx;
    double hue = 0;
    if (s != 0) {
        const double d = mx - mn, rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        hue = mx == r ? bc - gc : mx == g ? 2 + rc - bc : 4 + gc - rc;
        hue *= 60;
        if (hue < 0) hue += 360;
    }
    const double v = 0.8;
    double R = v, G = v, B = v;
    if (s != 0) {
        double h = hue / 60;
        // An h of exactly 6 is folded to 0 so the sector index stays within 0..5.
        if (h == 6) h = 0;
        const int i = static_cast<int>(std::floor(h));
        const double fr = h - i, p = v * (1 - s), q = v * (1 - s * fr), t = v * (1 - s * (1 - fr));
        switch (i) {
            case 0: R = v; G = t; B = p; break;
            case 1: R = q; G = v; B = p; break;
            case 2: R = p; G = v; B = t; break;
            case 3: R = p; G = q; B = v; break;
            case 4: R = t; G = p; B = v; break;
            default: R = v; G = p; B = q; break;
        }
    }
    // Multiplying by 255.9999 and flooring maps 1.0 to 255 and spreads 0..1 over the 256 byte
    // values.
    auto c = [](double x) { return static_cast<uint32_t>(std::floor(x * 255.9999)); };
    return c(R) << 16 | c(G) << 8 | c(B);
}

}  // namespace

// Style 0, 1 or 2 copies the blue, green or red byte into all three channels; multiplying by
// 0x010101 replicates one byte. Style 3 keeps the colour, and any other style applies Pressed.
uint32_t Composite(uint32_t argb, uint32_t background, int style) {
    const uint32_t a = argb >> 24;
    uint32_t src = argb & 0xFFFFFFu;
    switch (style) {
        case 0: src = (src & 255) * 0x010101u; break;
        case 1: src = ((src >> 8) & 255) * 0x010101u; break;
        case 2: src = ((src >> 16) & 255) * 0x010101u; break;
        case 3: break;
        default: src = Pressed(src); break;
    }
    if (a == 255) return src;
    if (a == 0) return background & 0xFFFFFFu;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (src >> shift) & 255, b = (background >> shift) & 255;
        // Per-channel blend (s*a + b*(255-a) + 255) / 256. Example s=255, b=0, a=128: (32640 +
        // 255) / 256 = 128.
        out |= ((s * a + b * (255 - a) + 255) / 256) << shift;
    }
    return out;
}

// --- the hosting form ---

namespace {

// Paints the client area from the HBITMAP kept in GWLP_USERDATA, copied 1:1 from its top-left
// corner. With no bitmap it fills with the button-face colour. Returning 1 tells Windows the
// background is erased.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        auto bmp = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (!bmp) {
            FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        HDC mem = CreateCompatibleDC(reinterpret_cast<HDC>(wp));
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(reinterpret_cast<HDC>(wp), 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

Form::Form(int clientW, int clientH, HBITMAP background) {
    tavrin::win::RegisterWindowClass({L"StripTestForm", FormProc, 0, nullptr});
    RECT r{0, 0, clientW, clientH};
    // Grows the rectangle by frame and caption so the client area comes out clientW by clientH.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    // Kept hidden: closing a shown top-level window costs seconds without a window manager.
    hwnd_ = CreateWindowW(L"StripTestForm", L"form", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The background handle is only stored for FormProc; nothing in Form deletes it, so it must
    // outlive the form.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(background));
    host_ = std::make_unique<olehost::OleHost>(hwnd_);
}

Form::~Form() {
    // The host is released first, while hwnd_ still exists.
    host_.reset();
    DestroyWindow(hwnd_);
}

// rfind(prefix, 0) can match only at position 0, so this counts lines that start with prefix; an
// empty prefix counts every line.
size_t EventLog::Count(const std::wstring& prefix) const {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; }));
}

// Sizes a Dib to the strip window's client area times scale; for example, 100x20 at scale 2 gives
// 200x40. The Dib is filled with 0x123456 so pixels the control leaves untouched stand out. The
// control's IViewObject then draws its content into those bounds, with lindex -1 meaning all of
// it. Without an IViewObject the filled Dib is returned as it is.
std::unique_ptr<Dib> Render(olehost::HostedItem* strip, int scale) {
    RECT rc{};
    GetClientRect(strip->Window(), &rc);
    rc.right *= scale;
    rc.bottom *= scale;
    auto dib = std::make_unique<Dib>(rc.right, rc.bottom);
    dib->Fill(0x123456);
    ComPtr<IViewObject> view;
    strip->Control()->QueryInterface(IID_IViewObject, view.PutVoid());
    RECTL bounds{0, 0, rc.right, rc.bottom};
    if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dib->dc(), &bounds, nullptr, nullptr, 0);
    // Drawing must be flushed before callers read pixels through At.
    GdiFlush();
    return dib;
}

ComPtr<IFontDisp> SongTi9() {
    // cySize is a CY in ten-thousandths of a point, so 90000 is a 9-point size.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"宋体"), {90000, 0}, FW_NORMAL, GB2312_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> f;
    OleCreateFontIndirect(&fd, IID_IFontDisp, f.PutVoid());
    return f;
}

ComPtr<IPictureDisp> PictureOf(HBITMAP bmp) {
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof pd;
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    ComPtr<IPictureDisp> p;
    // fOwn is FALSE: the picture does not take over bmp, so the caller still deletes it.
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, FALSE, p.PutVoid());
    return p;
}

// Dispatches every message already queued for this thread and returns once the queue is empty; it
// never waits for new ones.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

bool SavePng(HBITMAP bmp, const std::wstring& file) {
    // GDI+ is started on the first call that finds token at 0, and the token is kept for the rest
    // of the run.
    static ULONG_PTR token = 0;
    if (!token) {
        Gdiplus::GdiplusStartupInput in;
        if (Gdiplus::GdiplusStartup(&token, &in, nullptr) != Gdiplus::Ok) return false;
    }
    bool ok;
    {
        Gdiplus::Bitmap image(bmp, nullptr);
        const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        ok = image.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    return ok;
}

}  // namespace tavrin::frametab::test
