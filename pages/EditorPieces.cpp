/*
 * Builds the pieces the editor windows share: a fixed-size title bar whose close box unloads its
 * form, today's date in padded form, and a calendar wrapper that remembers which text box opened
 * it. DateCalendar::Add must run before Attach and ShowAt, since both use calendar_ without
 * checking it. ShowAt stores the box's name in the calendar's Tag. When the user picks a date, the
 * DateSelect callback set in Add calls SetDateText, which finds the box again by that Tag and
 * writes the pick into it.
 */
#include "pages/EditorPieces.h"

#include "core/Dates.h"
#include "core/ModuleState.h"
#include "pages/PageLogic.h"

namespace tavrin::pages {

using namespace tavrin::controls;

std::wstring TodayDate() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return core::PaddedDate(t.wYear, t.wMonth, t.wDay);
}

TavrinForm& AddTitleBar(Form& form, const std::wstring& titleSuffix) {
    auto& bar = form.Add<TavrinForm>(L"TavrinForm1", 0, 0, form.Width(), 390);
    bar.skinpath = L"Skin\\Form0\\";
    bar.title = std::wstring(core::kProgramTitle) + titleSuffix;
    bar.maxenabled = false;
    bar.canresize = false;
    bar.bsimple = true;
    bar.toolbarbtns = L"";
    bar.CloseClick = [&form] { form.Unload(); };
    return bar;
}

TavrinCalendar& DateCalendar::Add(Form& form) {
    form_ = &form;
    calendar_ = &form.Add<TavrinCalendar>(L"TavrinCalendar1", 0, 0, 300, 300);
    // The callback captures this, so the DateCalendar must stay at one address for as long as the
    // calendar can fire DateSelect.
    calendar_->DateSelect = [this](const std::wstring& y, const std::wstring& m, const std::wstring& d) {
        SetDateText(y, m, d);
    };
    return *calendar_;
}

void DateCalendar::Attach(Form& form) {
    calendar_->OwnerDC(form.hDC());
    calendar_->OwnerHwnd(form.Hwnd());
    calendar_->SkinPath(core::Module().AppPath + L"skin\\calendar");
    calendar_->SkinFile(L"skin.ini");
}

void DateCalendar::ShowUnder(TavrinText& box, const Control& button, const EditorStrip& strip, bool firstOfYear) {
    // The date boxes sit on the strip: their places are the strip's.
    ShowAt(box, strip.Left() + strip.LeftOf(box), strip.Top() + strip.TopOf(button) + button.Height(), firstOfYear);
}

void DateCalendar::ShowAt(const TavrinText& box, double x, double y, bool firstOfYear) {
    calendar_->Tag(box.Name());
    calendar_->SetYearRange(2010, 2050);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // With firstOfYear the calendar opens on January 1 of the current year, so on 2025-06-14 it
    // shows 2025-01-01 instead of today.
    calendar_->ShowCalendar(x, y, static_cast<int16_t>(now.wYear),
                            firstOfYear ? int16_t(1) : static_cast<int16_t>(now.wMonth),
                            firstOfYear ? int16_t(1) : static_cast<int16_t>(now.wDay));
}

void DateCalendar::SetDateText(const std::wstring& year, const std::wstring& month, const std::wstring& day) {
    // The box is looked up by the name ShowAt put in Tag; with no form, no calendar or no box of
    // that name, nothing is written.
    auto* box = form_ && calendar_ ? form_->Find<TavrinText>(calendar_->Tag()) : nullptr;
    // When any of the three parts does not parse, the box keeps its old text.
    auto y = RowIdOf(year), m = RowIdOf(month), d = RowIdOf(day);
    // Picks are stored padded, so that the date searches compare them as dates.
    if (box && y && m && d) box->Text(core::PaddedDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)));
}

}  // namespace tavrin::pages
