#pragma once
// SysFlashFrm: the splash picture shown while the main window is built,
// borderless, topmost, drawn with the PNG's own transparency.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/controls/Controls.h"

namespace tavrin::app {

class SysFlashFrm : public controls::Form {
public:
    SysFlashFrm();
    ~SysFlashFrm() override;

    // Draws a PNG file onto the layered window; nothing when the file is missing.
    void DrawLayeredPng(const std::wstring& file);

    // The 32-bit picture the window shows (premultiplied 0xAARRGGBB, rows
    // top-down), null before a picture was drawn.
    const uint32_t* Pixels() const { return bits_; }
    SIZE PixelSize() const { return size_; }
    int Unloads() const { return unloads_; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    LRESULT FormMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

private:
    // GDI+ from start-up to shut-down.
    class GdiplusSession {
    public:
        GdiplusSession();
        ~GdiplusSession();
        GdiplusSession(const GdiplusSession&) = delete;
        GdiplusSession& operator=(const GdiplusSession&) = delete;
        bool ok() const { return token_ != 0; }

    private:
        ULONG_PTR token_ = 0;
    };
    struct DcDelete {
        void operator()(HDC dc) const { DeleteDC(dc); }
    };
    void Release();
    std::optional<GdiplusSession> gdiplus_;
    std::unique_ptr<std::remove_pointer_t<HDC>, DcDelete> memDc_;
    controls::Bitmap dib_;
    HGDIOBJ oldBitmap_ = nullptr;  // what the memory DC held before the picture
    uint32_t* bits_ = nullptr;
    SIZE size_{};
    int unloads_ = 0;
};

}  // namespace tavrin::app
