#pragma once
// Pieces every editor window builds from: the skinned title bar, today's date
// as the date boxes hold it, and the pop-up calendar of the date boxes (the
// list pages' too), which writes a pick into its box padded ("2024-05-09") so
// that the date searches compare it as a date.
//
//   TavrinForm1 = &pages::AddTitleBar(*this, L"-订单记录");
//   calendar.Add(*this);                      // in Design
//   calendar.Attach(*this);                   // in Form_Load, once the window exists
//   box->Text(pages::TodayDate());
//   button->Click = [this] { calendar.ShowUnder(*box, *button, strip); };
#include <string>

#include "pages/EditorStrip.h"
#include "platform/controls/Controls.h"

namespace tavrin::pages {

// Today as "yyyy-mm-dd".
std::wstring TodayDate();

// The title bar "TavrinForm1" across the top of an editor: the program's name
// and `titleSuffix`, no maximise box, no resizing; its close box unloads the form.
controls::TavrinForm& AddTitleBar(controls::Form& form, const std::wstring& titleSuffix);

class DateCalendar {
public:
    // Adds the calendar "TavrinCalendar1" to the form being designed.
    controls::TavrinCalendar& Add(controls::Form& form);
    // Gives the calendar its owner window and skin; after the form's window exists.
    void Attach(controls::Form& form);
    // Opens the calendar below `button` for `box`, both placed on the strip; it
    // shows today's month, or January of this year with `firstOfYear`.
    void ShowUnder(controls::TavrinText& box, const controls::Control& button, const EditorStrip& strip,
                   bool firstOfYear = false);
    // Opens the calendar at (x, y) in the form's twips for `box`, on today's date.
    void ShowAt(const controls::TavrinText& box, double x, double y, bool firstOfYear = false);
    // Writes a picked date into the box the calendar was opened for.
    void SetDateText(const std::wstring& year, const std::wstring& month, const std::wstring& day);

private:
    controls::Form* form_ = nullptr;
    controls::TavrinCalendar* calendar_ = nullptr;
};

}  // namespace tavrin::pages
