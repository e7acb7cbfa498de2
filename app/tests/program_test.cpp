// The program's own registers behind its main window: every entry of the left
// menu and of the top menus opens the real form over a copy of the shipped
// database (a list page embedded in the page area showing its table's rows, an
// editor or the settings window as a modal window) and no message on the way.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/EmptyForms.h"
#include "app/MainFrm.h"
#include "app/MainMenus.h"
#include "app/ProgramForms.h"
#include "app/tests/FrameFixture.h"
#include "common/win/Win32.h"
#include "core/PageRegistry.h"
#include "pages/ListPage.h"

using namespace tavrin::app;
using namespace tavrin::core;
using namespace tavrin::app::test;
using namespace tavrin::controls;

namespace {

class ProgramTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterProgramForms();  // the real registers take the stand-ins' places
        // A row in every register, so that each page has something to show.
        Exec(L"insert into tcustom (s_name, s_memo) values ('华印包装', '大度, 正度')");
        Exec(L"insert into tstuff (s_name, n_stock) values ('铜版纸157g', 40000)");
        Exec(L"insert into tcost (s_name, n_type, n_count, s_date) values ('铜版纸157g', 1, 10, '2024-05-03')");
        Exec(L"insert into tbill (s_no, s_corp, s_billtime) values ('1', '华印包装', '2024-05-03')");
        Exec(L"insert into toperator (s_name, s_realname) values ('zhang', '张三')");
        MainWindow().Show();
    }
    long Count(const std::wstring& table) { return std::stol(Text(L"select count(*) as n from " + table, L"n")); }

    // Opens what `d` names, as the menus do, and checks the real form came up.
    void ExpectOpens(const Dispatch& d) {
        SCOPED_TRACE(tavrin::win::ToUtf8(d.form));
        const FormEntry* e = FindForm(d.form);
        ASSERT_NE(e, nullptr);
        std::vector<ModalSeen> seen =
            RunModal([&] { MainWindow().Run(d); }, false, [](Form& f) { return f.Visible(); });
        if (e->kind == FormKind::ListPage) {
            EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : tavrin::win::ToUtf8(seen[0].form + L" " + seen[0].text));
            auto* page = dynamic_cast<tavrin::pages::ListPage*>(&e->instance());
            ASSERT_NE(page, nullptr) << "a stand-in opened";
            EXPECT_TRUE(page->Visible());
            EXPECT_EQ(GetParent(page->Hwnd()), MainWindow().Hwnd());
            EXPECT_EQ(page->TavrinListA1->RowCount(), Count(page->Def().table));
            EXPECT_GE(page->TavrinListA1->RowCount(), 1);
        } else {
            ASSERT_EQ(seen.size(), 1u) << (seen.empty() ? "nothing opened" : tavrin::win::ToUtf8(seen[1].form + L" " + seen[1].text));
            EXPECT_EQ(seen[0].form, d.form);
            EXPECT_TRUE(seen[0].text.empty()) << tavrin::win::ToUtf8(seen[0].text);
            EXPECT_EQ(dynamic_cast<EmptyEditor*>(&e->instance()), nullptr) << "a stand-in opened";
        }
    }
};

TEST_F(ProgramTest, EveryMenuEntryOpensItsRealFormWithoutAMessage) {
    std::set<std::wstring> opened;
    for (const LeftMenuGroup& g : LeftMenuGroups())
        for (const LeftMenuItem& item : g.items)
            if (item.dispatch.command == Command::OpenForm) {
                ExpectOpens(item.dispatch);
                opened.insert(item.dispatch.form);
            }
    for (const TopMenuPopup& p : TopMenuPopups())
        for (const TopMenuItem& item : p.items) {
            Dispatch d = TopMenuDispatch(item.key);
            if (d.command == Command::OpenForm) {
                ExpectOpens(d);
                opened.insert(d.form);
            }
        }
    // Every form a register added is reachable from a menu.
    for (const FormEntry& e : RegisteredForms()) {
        if (e.kind != FormKind::Picker) {
            EXPECT_TRUE(opened.count(e.formName)) << tavrin::win::ToUtf8(e.formName);
        }
    }
    EXPECT_TRUE(launched.empty());
}

}  // namespace
