#pragma once
// MoviePlayer: stands where a Flash player plays a movie. It takes the
// movie's path and a play switch like the player does, reads the movie's
// header for its background colour, and shows a still picture of the movie
// on that background: <movie>.png beside the movie file, else
// skin\movie\<movie name>.png under the skin root.
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/SwfHeader.h"

namespace tavrin::controls {

class MoviePlayer : public Control {
public:
    void Movie(const std::wstring& path);
    const std::wstring& Movie() const { return movie_; }
    // True loads the movie named by Movie and shows it; false shows nothing.
    void Playing(bool on);
    bool Playing() const { return playing_; }

    // What is on show (for the window that hosts it).
    bool HasMovie() const { return playing_ && loaded_; }
    const SwfInfo& Info() const { return info_; }
    const Picture& Still() const { return still_; }
    COLORREF Background() const;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    void LoadMovie();
    std::wstring movie_;
    bool playing_ = false, loaded_ = false;
    SwfInfo info_;
    Picture still_;
};

}  // namespace tavrin::controls
