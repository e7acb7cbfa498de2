#pragma once
// The plain members of a window: TavrinFrame (a container), TavrinLink,
// TavrinPngPic, and the label and picture boxes that forms place beside them.
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinFrame : public Control {
public:
    std::wstring skinpath = L"Skin\\Frame\\";

protected:
    void Paint(HDC dc, const RECT& client) override;
};

class TavrinLink : public Control {
public:
    void Caption(const std::wstring& c);
    const std::wstring& Caption() const { return caption_; }
    void BackColor(COLORREF c);
    std::function<void()> Click;
    std::wstring Text() const override { return caption_; }

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    std::wstring caption_;
    COLORREF back_ = CLR_INVALID;
};

class TavrinPngPic : public Control {
public:
    // Draws the PNG file at (x, y) pixels onto the device context and onto the
    // window's picture (either may be null); false when the file cannot be read.
    bool DrawPng(const std::wstring& file, HDC dc, HDC picture, long x, long y);

protected:
    void OnCreate() override { Visible(false); }
    void Paint(HDC dc, const RECT& client) override;

private:
    Picture png_;
};

class Label : public Control {
public:
    void Caption(const std::wstring& c);
    const std::wstring& Caption() const { return caption_; }
    COLORREF foreColor = theme::Text;
    COLORREF backColor = CLR_INVALID;  // transparent
    UINT alignment = DT_LEFT;
    bool wordWrap = false;
    bool bold = false;
    std::function<void()> DblClick;
    std::function<void()> Click;
    std::wstring Text() const override { return caption_; }
    void Text(const std::wstring& t) override { Caption(t); }

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    std::wstring caption_;
};

class ImageBox : public Control {
public:
    void SetPicture(const Picture& p);
    const Picture& GetPicture() const { return picture_; }
    bool stretch = false;
    std::function<void()> DblClick;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    Picture picture_;
};

}  // namespace tavrin::controls
