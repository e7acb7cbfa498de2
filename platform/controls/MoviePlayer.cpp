#include "platform/controls/MoviePlayer.h"

#include <algorithm>
#include <vector>

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

namespace {

// The file's name without folder and extension; both separators count.
std::wstring BaseName(const std::wstring& path) {
    // For "dir\clip.v2.swf" the result is "clip.v2", because only the text after the last dot is
    // cut.
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring WithoutExtension(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    // A dot that comes before the last separator belongs to a folder name, so "a.b\clip" is
    // returned whole.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

void MoviePlayer::Movie(const std::wstring& path) {
    movie_ = path;
    if (playing_) {
        LoadMovie();
    } else {
        // Another movie: what was read of the old one no longer holds.
        loaded_ = false;
        info_ = {};
        still_ = nullptr;
    }
}

void MoviePlayer::Playing(bool on) {
    playing_ = on;
    if (on) LoadMovie();
    else if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void MoviePlayer::LoadMovie() {
    loaded_ = false;
    info_ = {};
    still_ = nullptr;
    if (!movie_.empty()) {
        // Only the first 4096 bytes are read, and the header has to parse from them alone.
        std::vector<uint8_t> head = ReadFileHead(movie_, 4096);
        if (auto info = ReadSwfHeader(head.data(), head.size())) {
            info_ = *info;
            loaded_ = true;
            still_ = LoadPicture(WithoutExtension(movie_) + L".png");
            if (!still_) still_ = LoadPicture(JoinPath(DefaultSkinRoot(), L"skin\\movie\\" + Lower(BaseName(movie_)) + L".png"));
        }
    }
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

COLORREF MoviePlayer::Background() const {
    // Falls back to white when nothing is loaded or the header carries no background.
    if (loaded_ && info_.hasBackground) return RGB(info_.r, info_.g, info_.b);
    return RGB(0xFF, 0xFF, 0xFF);
}

void MoviePlayer::Paint(HDC dc, const RECT& rc) {
    if (!playing_ || !loaded_) {
        FillSolid(dc, rc, theme::Back);
        return;
    }
    FillSolid(dc, rc, Background());
    if (!still_ || still_->width() <= 0 || still_->height() <= 0) return;
    // The still keeps its proportions and never grows beyond its own size.
    double scale = std::min({1.0, static_cast<double>(rc.right) / still_->width(),
                             static_cast<double>(rc.bottom) / still_->height()});
    int w = static_cast<int>(still_->width() * scale), h = static_cast<int>(still_->height() * scale);
    still_->Draw(dc, (rc.right - w) / 2, (rc.bottom - h) / 2, w, h, 0, 0, still_->width(), still_->height());
}

}  // namespace tavrin::controls
