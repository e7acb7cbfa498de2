#pragma once
// What the window tests of the program frame share: the program folder of
// the build, a copy of the shipped database as the one connection, a
// launcher that records instead of starting programs, and a way to run a
// command while recording (and closing) every modal window it opens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Launcher.h"
#include "platform/controls/Controls.h"
#include "platform/datalib/db.h"

namespace tavrin::app::test {

// build\dist as a Windows path with one trailing backslash.
std::wstring DistFolder();

struct ModalSeen {
    std::wstring form;   // the window's name
    std::wstring text;   // a message box's text
    std::wstring title;  // a message box's title
    int16_t icon = -1;   // a message box's icon number
    int16_t style = -1;  // a message box's button style
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the test's copy of the database.
    void Exec(const std::wstring& sql, db::Values values = {});
    std::wstring Text(const std::wstring& sql, const wchar_t* column, db::Values values = {});

    // Runs `action`. A message box that opens meanwhile is recorded and
    // answered (OK when okToQuestions, else Cancel); any other modal window
    // is recorded and unloaded once `ready` says so.
    std::vector<ModalSeen> RunModal(const std::function<void()>& action, bool okToQuestions = false,
                                    const std::function<bool(controls::Form&)>& ready = {});

    // Lets messages run until `done` holds (gives up after two minutes: only a hang takes
    // that long, however busy the machine).
    static bool PumpUntil(const std::function<bool()>& done);

    std::vector<core::LaunchRequest> launched;
    std::wstring dbFile;
};

}  // namespace tavrin::app::test
