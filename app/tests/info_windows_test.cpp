// The home page, the about box and the notice: the movie files they write,
// the movie they play, their links and buttons; and form timers made by the
// data library.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/AppInfo.h"
#include "app/DataTimers.h"
#include "app/HomeAbout.h"
#include "app/MainFrm.h"
#include "app/NoticeFrm.h"
#include "app/tests/FrameFixture.h"
#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
using namespace tavrin::app::test;
using namespace tavrin::controls;
namespace ct = tavrin::controls::test;

namespace {

class InfoTest : public FrameTest {
protected:
    // GetFileAttributesW returns INVALID_FILE_ATTRIBUTES for any path it cannot resolve, so a
    // missing file and an unreadable path both count as absent.
    static bool Exists(const std::wstring& f) { return GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // DistFolder() is joined directly with file names elsewhere, so it ends in a separator.
    // Dropping that character and adding "/logo.swf" gives the exact string the players report, so
    // Movie() comparisons are plain string equality.
    static std::wstring Movie() {
        std::wstring folder = DistFolder();
        folder.pop_back();
        return folder + L"/logo.swf";
    }
};

// Both movie files are deleted first, so finding them while the movie plays shows that the about
// box wrote them again on opening.
TEST_F(InfoTest, TheAboutBoxWritesTheMovieFilesAgainAndPlaysTheLogo) {
    const std::wstring box = DistFolder() + L"BoxEngine.swf", logo = DistFolder() + L"Logo.swf";
    DeleteFileW(box.c_str());
    DeleteFileW(logo.c_str());
    ASSERT_FALSE(Exists(box) || Exists(logo));
    SysAboutFrm& about = Instance<SysAboutFrm>();
    bool filesWhenPlaying = false, movieRead = false;
    // The callback keeps returning false until the player reports playing. It then returns true,
    // so file presence and the loaded movie are sampled at the moment playback starts.
    auto seen = RunModal([&] { about.ShowModal(); }, false, [&](Form&) {
        if (!about.ShockwaveFlash1->Playing()) return false;
        filesWhenPlaying = Exists(box) && Exists(logo);
        movieRead = about.ShockwaveFlash1->HasMovie();
        return true;
    });
    // Exactly one modal form was recorded, the about box itself, so no message box appeared on the
    // way.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, L"SysAboutFrm");
    EXPECT_TRUE(filesWhenPlaying);
    EXPECT_TRUE(movieRead);
    // This is checked after ShowModal has returned, when the window and its timer are gone.
    EXPECT_EQ(about.MyTimer, nullptr);  // released with the window
}

TEST_F(InfoTest, AboutBoxLayoutLinkAndHelpButton) {
    SysAboutFrm& about = Instance<SysAboutFrm>();
    std::wstring movie;
    bool white = false, still = false;
    RECT pic{}, frame{}, win{};
    std::wstring tag;
    bool timerOn = true;
    int step = 0;
    // The callback is a small state machine. Step 0 waits for a loaded movie, records the state,
    // clicks the link and posts a help-button click. Steps 1 and 2 return false twice more, giving
    // the posted click time to open its message box. The next call returns true.
    auto seen = RunModal([&] { about.ShowModal(); }, false, [&](Form&) {
        switch (step) {
            case 0:
                if (!about.ShockwaveFlash1->HasMovie()) return false;
                movie = about.ShockwaveFlash1->Movie();
                tag = about.MyTimer->Tag();
                timerOn = about.MyTimer->Enabled();
                white = about.ShockwaveFlash1->Background() == RGB(255, 255, 255);
                still = about.ShockwaveFlash1->Still() != nullptr;
                GetWindowRect(about.PicBk->Hwnd(), &pic);
                GetWindowRect(about.Frame1->Hwnd(), &frame);
                GetWindowRect(about.Hwnd(), &win);
                ct::Click(about.TavrinLink1->Hwnd(), 5, 5);
                // Buttons() lists the hit areas of the title form. The tool button with index 3 is
                // the one pressed here, at 3 pixels inside its top-left corner.
                for (const auto& h : about.TavrinForm1->Buttons())
                    if (h.kind == TavrinForm::Hit::Tool && h.index == 3) {
                        // Posted: the message box it opens runs its own loop.
                        PostMessageW(about.TavrinForm1->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(h.rc.left + 3, h.rc.top + 3));
                        // The button-up completes the press started by the posted button-down;
                        // both go through the queue in that order.
                        PostMessageW(about.TavrinForm1->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(h.rc.left + 3, h.rc.top + 3));
                    }
                step = 1;
                return false;
            case 1:
                step = 2;
                return false;
            default:
                return true;
        }
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].form, L"MsgBoxFrm");
    EXPECT_EQ(seen[0].title, L"系统提示");
    EXPECT_EQ(seen[0].icon, 0);
    EXPECT_EQ(seen[1].form, L"SysAboutFrm");
    EXPECT_EQ(movie, Movie());
    EXPECT_TRUE(white);
    EXPECT_TRUE(still);
    // 8820 by 5805 form units, divided by 15, must give the window 588 by 387 pixels.
    EXPECT_EQ(win.right - win.left, 8820 / 15);
    EXPECT_EQ(win.bottom - win.top, 5805 / 15);
    // The picture sits 3 pixels in from the left and 29 + 2 down. It spans the width left beside
    // Frame1, less 10, and the height less 29 + 5.
    EXPECT_EQ(pic.left - win.left, 3);
    EXPECT_EQ(pic.top - win.top, 29 + 2);
    EXPECT_EQ(pic.right - pic.left, (win.right - win.left) - (frame.right - frame.left) - 10);
    EXPECT_EQ(pic.bottom - pic.top, (win.bottom - win.top) - 29 - 5);
    // The link click reached the launcher once, with verb "Open", target kMakerWeb, and the
    // distribution folder as working directory.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].verb, L"Open");
    EXPECT_EQ(launched[0].target, kMakerWeb);
    EXPECT_EQ(launched[0].directory, DistFolder());
    EXPECT_EQ(tag, L"dd");
    EXPECT_FALSE(timerOn);
}

// Showing the main window embeds the home page. PumpUntil pumps messages until the page's player
// reports playing, and fails the test if it never does.
TEST_F(InfoTest, TheHomePagePlaysTheLogoInThePageArea) {
    MainWindow().Show();
    SysShowAdFrm& home = Instance<SysShowAdFrm>();
    ASSERT_TRUE(PumpUntil([&] { return home.ShockwaveFlash1->Playing(); }));
    EXPECT_TRUE(home.ShockwaveFlash1->HasMovie());
    EXPECT_EQ(home.ShockwaveFlash1->Movie(), Movie());
    EXPECT_FALSE(home.MyTimer->Enabled());
    // The home page's timer must be the data library's type, as the last test requires of every
    // form timer.
    EXPECT_NE(dynamic_cast<LibraryTimer*>(home.MyTimer), nullptr);
    RECT player, page;
    GetWindowRect(home.ShockwaveFlash1->Hwnd(), &player);
    GetWindowRect(home.Hwnd(), &page);
    // The player spans the page's full width and its bottom edge lines up with the page's.
    EXPECT_EQ(player.right - player.left, page.right - page.left);
    EXPECT_EQ(player.bottom - page.bottom, 0);
    EXPECT_EQ(GetParent(home.Hwnd()), MainWindow().Hwnd());
}

TEST_F(InfoTest, TheNoticeLinksAndItsButton) {
    std::wstring agreement = DistFolder() + kAgreementFile;
    ASSERT_TRUE(Exists(agreement));
    // Shipped as UTF-8 with a byte-order mark, saying what the notice says.
    std::string bytes;
    HANDLE f = CreateFileW(agreement.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // The buffer is sized from the low part of the file size and filled with one read.
    bytes.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    // More than the three-byte mark must be present, so the later find searches real text.
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The narrow literal is searched byte for byte in the raw file contents.
    EXPECT_NE(bytes.find("开源免费软件"), std::string::npos);

    SysRegFrm& notice = Instance<SysRegFrm>();
    // Kind is set to 7 before showing and expected back at 0 after the button closes the notice.
    FormSlots()[SlotNotice].Kind = 7;
    bool logo = false;
    std::wstring statement;
    // The clicks are sent directly here. The default launcher accepts both links, so no message
    // box interrupts them.
    auto seen = RunModal([&] { notice.ShowModal(); }, false, [&](Form&) {
        if (!notice.PngPic1->Visible()) return false;
        logo = true;
        statement = notice.Label4->Caption();
        ct::Click(notice.TavrinLink2->Hwnd(), 5, 5);
        ct::Click(notice.TavrinLink1->Hwnd(), 5, 5);
        ct::Click(notice.BtnEnter->Hwnd(), 5, 5);
        return false;  // the button closed it
    });
    // Nothing was recorded: the notice closed through its button and no message box came up.
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(notice.Loaded());
    EXPECT_TRUE(logo);
    EXPECT_EQ(statement, L"开源免费软件");
    EXPECT_EQ(FormSlots()[SlotNotice].Kind, 0);
    // The launches come in click order. Link2 opens the agreement file shown normally, and Link1
    // opens kMakerWeb minimized.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].verb, L"Open");
    EXPECT_EQ(launched[0].target, agreement);
    EXPECT_EQ(launched[0].directory, DistFolder());
    EXPECT_EQ(launched[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(launched[1].target, kMakerWeb);
    EXPECT_EQ(launched[1].show, SW_SHOWMINIMIZED);
}

TEST_F(InfoTest, ALinkTheSystemCannotOpenIsToldWithItsAddressAndTheReason) {
    const std::wstring agreement = DistFolder() + kAgreementFile;
    // Every launch is recorded and then fails. kMakerWeb gets ERROR_NO_ASSOCIATION and anything
    // else gets ERROR_FILE_NOT_FOUND, so each message box can be matched to its link.
    SetLauncher([this](const LaunchRequest& r) {
        launched.push_back(r);
        return r.target == kMakerWeb ? DWORD{ERROR_NO_ASSOCIATION} : DWORD{ERROR_FILE_NOT_FOUND};
    });
    SysRegFrm& notice = Instance<SysRegFrm>();
    // One click a turn, posted: the message box it opens runs in the notice's loop.
    size_t clicked = 0;
    auto seen = RunModal([&] { notice.ShowModal(); }, false, [&](Form& f) {
        // The callback also runs for the message boxes; those calls do nothing. Only a call for
        // the visible notice posts a click, and only one per call, so the three clicks arrive in
        // separate turns.
        if (&f != &notice || !notice.PngPic1->Visible()) return false;
        const HWND order[] = {notice.TavrinLink2->Hwnd(), notice.TavrinLink1->Hwnd(), notice.BtnEnter->Hwnd()};
        // std::size gives 3, so after BtnEnter no further clicks are posted.
        if (clicked < std::size(order)) {
            PostMessageW(order[clicked], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageW(order[clicked], WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ++clicked;
        }
        return false;
    });
    EXPECT_FALSE(notice.Loaded());
    // BtnEnter launches nothing, so the two links account for both launches and both message
    // boxes.
    ASSERT_EQ(launched.size(), 2u);
    ASSERT_EQ(seen.size(), 2u);
    // The text is "无法打开 ", the target, CRLF, and then the system's message for the error code
    // formatted with that target.
    EXPECT_EQ(seen[0].text, L"无法打开 " + agreement + L"\r\n" + tavrin::win::SystemMessage(ERROR_FILE_NOT_FOUND, agreement));
    EXPECT_EQ(seen[1].text,
              L"无法打开 " + std::wstring(kMakerWeb) + L"\r\n" + tavrin::win::SystemMessage(ERROR_NO_ASSOCIATION, kMakerWeb));
    for (const ModalSeen& m : seen) {
        EXPECT_EQ(m.form, L"MsgBoxFrm");
        EXPECT_EQ(m.title, L"系统提示");
    }
}

// The form holds nothing but a player at the origin and is kept off the taskbar, so the player can
// be driven with no other control involved.
class PlayerHost : public Form {
public:
    PlayerHost() : Form(L"PlayerHost") { showInTaskbar = false; }
    MoviePlayer* player = nullptr;

protected:
    // Design adds the control to the form, and player keeps a pointer to it for the test to drive.
    void Design() override { player = &Add<MoviePlayer>(L"ShockwaveFlash1", 0, 0, 4500, 3000); }
};

TEST_F(InfoTest, ThePlayerShowsAStillOnlyForARealMovie) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // Adding the process id keeps concurrent test runs from sharing or deleting each other's
    // files.
    const std::wstring dir = std::wstring(tmp) + L"tavrin-movies-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    auto write = [&](const std::wstring& name, const std::string& bytes) {
        HANDLE f = CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(f);
        return dir + name;
    };
    // A one-frame movie of 100 x 50 pixels on red, with a still beside it.
    const std::string movie("\x46\x57\x53\x06\x1C\x00\x00\x00\x60\x00\x3E\x80\x00\x1F\x40\x00\x0C\x01"
                            "\x00\x43\x02\xFF\x00\x00\x40\x00\x00\x00", 28);
    std::wstring red = write(L"red.swf", movie);
    // A skin PNG is copied under the movie's base name to serve as the still beside red.swf.
    CopyFileW((DistFolder() + L"skin\\logo1.png").c_str(), (dir + L"red.png").c_str(), FALSE);
    std::wstring junk = write(L"junk.swf", "this is not a movie");
    // The first 10 bytes of the valid movie, a header that stops short.
    std::wstring cut = write(L"cut.swf", movie.substr(0, 10));

    PlayerHost host;
    host.Load();
    MoviePlayer& p = *host.player;
    // Only the complete movie must yield both a movie and a still. Junk text, a truncated file and
    // two missing paths must yield neither.
    struct Case {
        std::wstring file;
        bool movie, still;
    } cases[] = {
        {red, true, true},
        {junk, false, false},
        {cut, false, false},
        {dir + L"missing.swf", false, false},
        {DistFolder() + L"no-such.swf", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        p.Movie(c.file);
        // Setting a file must never leave a loaded movie stopped: if HasMovie is true, Playing
        // must already be true.
        EXPECT_FALSE(p.HasMovie() && !p.Playing());
        p.Playing(true);
        EXPECT_EQ(p.HasMovie(), c.movie);
        EXPECT_EQ(p.Still() != nullptr, c.still);
        if (c.movie) {
            // The 100-pixel width and the red background must come from the file itself.
            EXPECT_EQ(p.Info().widthPx, 100);
            EXPECT_EQ(p.Background(), RGB(255, 0, 0));
        }
        // Refresh runs for the failing cases too, where the player holds no movie.
        p.Refresh();  // paints whatever it holds
        // Stopping before the next case makes the check above test what Movie() alone does.
        p.Playing(false);
    }
    host.Unload();
    for (const wchar_t* f : {L"red.swf", L"red.png", L"junk.swf", L"cut.swf"}) DeleteFileW((dir + f).c_str());
    RemoveDirectoryW(dir.c_str());
}

class TimerHost : public Form {
public:
    TimerHost() : Form(L"TimerHost") { showInTaskbar = false; }
    FormTimer* timer = nullptr;
    int fired = 0;

protected:
    void Form_Load() override {
        // From the checks below: interval 10, enabled at once, tag "once".
        timer = &NewTimer(10, true, L"once");
        // The handler disables its own timer before counting, so at most one tick gets through.
        timer->Timer = [this] {
            timer->Enabled(false);
            ++fired;
        };
    }
};

TEST_F(InfoTest, FormTimersAreTheDataLibrarysAndFireOnce) {
    TimerHost host;
    host.Load();
    // The cast yields null unless NewTimer produced the data library's timer type.
    auto* data = dynamic_cast<LibraryTimer*>(host.timer);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->Library(), nullptr);
    EXPECT_EQ(host.timer->Interval(), 10);
    EXPECT_EQ(host.timer->Tag(), L"once");
    EXPECT_TRUE(host.timer->Enabled());
    ASSERT_TRUE(PumpUntil([&] { return host.fired > 0; }));
    // Messages already queued behind the first tick bring no second one.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(host.fired, 1);
    EXPECT_FALSE(host.timer->Enabled());
    // Starting at VARIANT_TRUE means an unchanged value fails the check, so the read must actually
    // report the library object disabled.
    VARIANT_BOOL on = VARIANT_TRUE;
    data->Library()->get_Enabled(&on);
    EXPECT_EQ(on, VARIANT_FALSE);
    host.Unload();
    SweepRetired();
}

}  // namespace
