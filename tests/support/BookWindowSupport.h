// The address book window on the simulated desktop: an account with both
// books, a stand-in for the monitor window that keeps what it is asked, the
// mail programs' compose windows, and the user's hands on the window's
// elements, rows and menus.
#pragma once

#include <functional>
#include <memory>

#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "monitor/App/aboutDialog.h"
#include "platform/window/TestDesktop.h"
#include "monitor/Controls/BCMenu.h"
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "support/SyncTestSupport.h"
#include "support/fixtures/MailPrograms.h"

namespace booktest {

// The account the book is opened for, and the account whose database SetUp creates.
constexpr char16_t kAccount[] = u"wang@yunfan.cn";

// Private and shared contacts whose ids collide (王伟 is id 1 in both books),
// a nested company, and a group without contacts.
constexpr char kBooks[] = R"SQL(
INSERT INTO contact_group_self (id,parent_id,name,type,depth) VALUES
  (1,0,'私有通讯录',0,0), (2,1,'同学',1,1), (3,1,'空组',1,1);
INSERT INTO contact_group_share (id,parent_id,name,type,depth) VALUES
  (1,0,'公司共享通讯录',4,0), (2,1,'云帆科技',4,1), (3,2,'研发中心',4,2), (4,3,'存储组',4,3);
INSERT INTO contact_self (id,cg_id,name,email,mobile) VALUES
  (1,1,'王伟','laowang@qq.com','139'), (2,1,'赵六','zl@qq.com;zl2@qq.com',''), (3,2,'同学甲','tx@qq.com','');
INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES
  (1,3,'王伟','wangwei@yunfan.cn','138',0), (12,3,'李娜','lina@yunfan.cn','',0),
  (13,4,'张三','zhangsan@yunfan.cn','',0), (14,4,'安娜','anna@yunfan.cn','',0),
  (15,2,'赵爽','zs@yunfan.cn','',0);
)SQL";

// What the owned windows ask of the monitor window.
class StandInMonitor : public CMonitorLink {
public:
    // Gives the owned windows a real top-level popup of the dialog class as their owner.
    StandInMonitor() { window.MakeTop(u"#32770", u"AB_NULLDLG", plat::WS_POPUP); }
    plat::HWND MonitorWindow() override { return window.Handle(); }
    void SetSignInValues(const SignInValues&) override {}
    void SaveLoginOnceAccepted(const LoginToSave&) override {}
    void SyncPersonal() override { ++syncs; }
    void LoginWindowClosed() override {}
    // Counts requests, so tests can check how often the book asked.
    void ClearBookRequested() override { ++bookRequestCleared; }
    bool IsSyncProgressVisible() override { return progressVisible; }
    // Counts the cancel and hides the progress, so IsSyncProgressVisible then returns false.
    void CancelSyncProgress() override {
        ++progressCancelled;
        progressVisible = false;
    }
    void BringSyncProgressToFront() override { ++progressToFront; }
    // A real box, as the monitor window makes it.
    void ShowAboutBox(plat::HWND owner) override {
        // The owner is recorded on every call but is passed to the box only when the box is first
        // made. If MakeWindow fails, the box is dropped, nothing is shown, and the next call tries
        // again.
        aboutOwner = owner;
        if (!about) {
            about = std::make_unique<aboutDialog>(*this);
            if (!about->MakeWindow(owner)) about.reset();
        }
        if (!about) return;
        plat::ShowWindow(about->GetSafeHwnd(), plat::SW_SHOW);
        plat::SetForegroundWindow(about->GetSafeHwnd());
    }
    // Counts every call, even when there is no box. The destroyed box moves to closedAbout, which
    // frees the one closed before it; the next ShowAboutBox makes a new box.
    void CloseAboutBox() override {
        ++aboutClosed;
        if (about) about->DestroyWindow();
        closedAbout = std::move(about);  // freed later, as the monitor does
    }
    std::unique_ptr<aboutDialog> about, closedAbout;

    qntest::ScriptedWindow window;
    int syncs = 0, bookRequestCleared = 0, progressCancelled = 0, progressToFront = 0,
        aboutClosed = 0;
    bool progressVisible = false;
    plat::HWND aboutOwner = nullptr;
};

class BookTest : public qntest::ControlsTest {
protected:
    // Copies the installed PCD_Data language folder into the test folder and builds the account
    // database from kBooks. The monitor must exist before MakeBook, because the book is built on a
    // reference to it.
    void SetUp() override {
        ControlsTest::SetUp();
        std::u16string installed = plat::Utf8ToUtf16(QN_PROGRAM_DIR);
        qntest::CopyFolder(plat::JoinPath({installed, u"language", u"cn", u"PCD_Data"}),
                           m_folder.Join(plat::JoinPath({u"language", u"cn", u"PCD_Data"})));
        db = synctest::MakeAccountDb(m_folder, kAccount);
        synctest::ExecSql(db, kBooks);
        monitor = std::make_unique<StandInMonitor>();
        MakeBook();
    }
    void TearDown() override {
        // The idle hook is cleared first, so a pending menu action cannot run during teardown. The
        // book is reset before the monitor it refers to.
        plat::SetIdleHook([] { return false; });
        book.reset();
        monitor.reset();
        ControlsTest::TearDown();
    }

    void MakeBook() {
        book = std::make_unique<CABDlgDlg>(*monitor);
        ASSERT_TRUE(book->MakeWindow());
        book->SetAccount(kAccount, u"secret");
    }
    // The address button of a compose window of the kind was pressed.
    // By the number the button's message carries.
    void OpenFor(int kind) { OpenFor(ClientKindOf(kind)); }
    // Takes the desktop's compose window of that kind as the book's target, shows the book and
    // pumps until it is drawn.
    void OpenFor(ClientKind kind) {
        compose = desk.ForKind(kind);
        book->SetComposeTarget({compose.anchor, kind});
        book->ShowBook();
        Pump();
    }
    plat::HWND H() const { return book->GetSafeHwnd(); }
    const CContactDirectory& Dir() const { return *book->Directory(); }

    // Clicks the centre of the element, given in the book window's coordinates. A missing element
    // fails the ASSERT, which ends only this helper.
    void ClickElement(int id) {
        CExControl* c = book->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        Click(H(), c->m_x + c->m_width / 2, c->m_y + c->m_height / 2);
    }
    // Gives the centre of the row's rectangle; for example, left 0, top 20, right 100, bottom 40
    // gives the point (50, 30).
    static plat::POINT RowCentre(CRowView& view, int row) {
        plat::RECT r = view.RowRect(row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Moves the pointer there first, then posts the press and the release with a pump after each,
    // so the view handles them one at a time. The press carries MK_LBUTTON together with keys; the
    // release carries keys alone.
    static void ClickRow(CRowView& view, int row, plat::WPARAM keys = 0) {
        plat::POINT p = RowCentre(view, row);
        MoveTo(view.GetSafeHwnd(), p.x, p.y);
        plat::PostMessage(view.GetSafeHwnd(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | keys,
                          plat::MAKELPARAM(p.x, p.y));
        Pump();
        plat::PostMessage(view.GetSafeHwnd(), plat::WM_LBUTTONUP, keys, plat::MAKELPARAM(p.x, p.y));
        Pump();
    }
    static void DoubleClickRow(CRowView& view, int row) {
        plat::POINT p = RowCentre(view, row);
        DoubleClick(view.GetSafeHwnd(), p.x, p.y);
    }
    // Works the same way as ClickRow, with the right button and no extra keys.
    static void RightClickRow(CRowView& view, int row) {
        plat::POINT p = RowCentre(view, row);
        MoveTo(view.GetSafeHwnd(), p.x, p.y);
        plat::PostMessage(view.GetSafeHwnd(), plat::WM_RBUTTONDOWN, plat::MK_RBUTTON,
                          plat::MAKELPARAM(p.x, p.y));
        Pump();
        plat::PostMessage(view.GetSafeHwnd(), plat::WM_RBUTTONUP, 0, plat::MAKELPARAM(p.x, p.y));
        Pump();
    }
    // The row of the contact list showing a name, -1 when none does.
    int RowOf(const char16_t* name) {
        for (int r = 0; r < book->ContactList().GetItemCount(); ++r)
            if (book->ContactList().CellText(r, 0) == name) return r;
        return -1;
    }
    // The group id alone is ambiguous because ids collide across the two books; shared chooses
    // which book is searched.
    void SelectGroup(int id, bool shared) {
        book->GroupTree().SelectItem(book->ItemOfNode(Dir().FindNode(id, shared)), true);
        Pump();
    }
    // Names in column 0, in row order, each passed through synctest::N.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int r = 0; r < book->ContactList().GetItemCount(); ++r)
            names.push_back(synctest::N(book->ContactList().CellText(r, 0)));
        return names;
    }
    // Gives one name<email> string per item of the recipient list for that field.
    std::vector<std::string> Recipients(RecipientField f) {
        std::vector<std::string> out;
        CTreeCtrlEx& list = book->RecipientList(f);
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(synctest::N(list.GetItem(i).name) + "<" +
                          synctest::N(list.GetItem(i).email) + ">");
        return out;
    }
    // Runs `act` on the menu that the next action opens, once it is open.
    static void WhenMenuOpens(std::function<void(BCMenu&)> act) {
        // The hook returns false on each idle until a menu is open, runs act exactly once, and
        // returns false after that. It stays installed until it is replaced or until TearDown
        // clears it.
        plat::SetIdleHook([act, done = false]() mutable {
            BCMenu* m = BCMenu::OpenMenu();
            if (!m || done) return false;
            done = true;
            act(*m);
            return true;
        });
    }
    static void PickFromNextMenu(plat::UINT id) {
        WhenMenuOpens([id](BCMenu& m) { EXPECT_TRUE(m.PickItem(id)) << id; });
    }
    // Picks a search mode from the search-mode menu; the items it showed.
    std::vector<BCMenu::Item> PickSearchMode(plat::UINT id) {
        std::vector<BCMenu::Item> items;
        WhenMenuOpens([&items, id](BCMenu& m) {
            items = m.Items();
            EXPECT_TRUE(m.PickItem(id)) << id;
        });
        ClickElement(kBookSearchMode);
        Pump();
        return items;
    }
    // Focus is set and pumped first, so the typed keys reach the search box.
    void TypeInSearch(std::u16string_view text) {
        plat::SetFocus(book->SearchBox().GetSafeHwnd());
        Pump();
        Type(text, book->SearchBox().GetSafeHwnd());
    }

    qnfix::MailDesktop desk;
    std::u16string db;
    std::unique_ptr<StandInMonitor> monitor;
    std::unique_ptr<CABDlgDlg> book;
    qnfix::ComposeWindow compose;
};

}  // namespace booktest
