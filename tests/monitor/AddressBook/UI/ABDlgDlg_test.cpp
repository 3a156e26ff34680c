// The address book window on the simulated desktop, driven as a user would:
// clicks on rows, elements and menus, typing in the search box, the compose
// window going away, resizing.
#include "monitor/AddressBook/UI/ABDlgDlg.h"

#include "monitor/AddressBook/BookWindowSize.h"
#include "monitor/CardSetup/UI/CardSetupDlg.h"
#include "monitor/Controls/BubbleTipDlg.h"
#include "monitor/Controls/MsgBoxDlg.h"
#include "platform/window/TestDesktop.h"
#include "platform/Profile.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowDefs.h"
#include "support/BookWindowSupport.h"
#include "support/fixtures/ComposeThread.h"
#include "support/WindowIcons.h"

using namespace plat;
using booktest::BookTest;
using Strings = std::vector<std::string>;

namespace {

RECT WindowRectOf(HWND h) {
    RECT r;
    GetWindowRect(h, r);
    return r;
}
RECT ChildRect(HWND parent, int id) {
    RECT r = WindowRectOf(GetDlgItem(parent, id));
    POINT tl{r.left, r.top};
    ScreenToClient(parent, tl);
    return {tl.x, tl.y, tl.x + r.Width(), tl.y + r.Height()};
}

}  // namespace

TEST_F(BookTest, ShowingLoadsBothTreesAndListsThePrivateTopGroup) {
    OpenFor(7);
    EXPECT_TRUE(IsWindowVisible(H()));
    EXPECT_EQ(GetWindowText(H()), u"Quillnet企业邮箱通讯录");
    EXPECT_TRUE(qntest::HasProgramIcons(H()));
    ASSERT_GE(book->SystemMenu().size(), 2u);
    EXPECT_EQ(std::u16string(book->SystemMenu()[0].text), u"还原(&R)");
    EXPECT_EQ(std::u16string(book->SystemMenu()[1].text), u"最小化(&N)");
    EXPECT_TRUE(GetWindowLongPtr(H(), GWL_STYLE) & kMinimizeBoxStyle);
    EXPECT_EQ(ToInt(book->Target().kind), 7);
    EXPECT_EQ(book->GroupTree().GetCount(), 7);
    HTREEITEM top = book->GroupTree().GetSelectedItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(book->GroupTree().GetItemText(top), u"私有通讯录");
    EXPECT_TRUE(book->GroupTree().IsExpanded(top));
    EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"}));
    EXPECT_EQ(book->ContactList().CellText(1, 1), u"zl@qq.com") << "the first address only";
    EXPECT_EQ(book->SearchBox().GetText(), u"查找联系人...");
    for (int id :
         {kBookAddTo, kBookRemoveTo, kBookAddCc, kBookRemoveCc, kBookAddBcc, kBookRemoveBcc})
        EXPECT_FALSE(book->GetControl(id)->m_enabled) << id;
    EXPECT_TRUE(book->GetControl(kBookAllLetters)->m_down);

    SelectGroup(3, true);
    EXPECT_EQ(Listed(), (Strings{"李娜", "王伟"}));
    EXPECT_EQ(book->ContactList().CellText(0, 2), u"研发中心");
    EXPECT_EQ(book->ContactList().CellText(0, 3), u"云帆科技");
    SelectGroup(3, false);
    EXPECT_EQ(Listed(), Strings{}) << "a group without contacts";
}

TEST_F(BookTest, AddingTwiceAddsOnceAndADoubleClickOnARecipientRemovesIt) {
    OpenFor(7);
    CContactListCtrl& list = book->ContactList();
    ClickRow(list, RowOf(u"王伟"));
    EXPECT_TRUE(book->GetControl(kBookAddTo)->m_enabled);
    DoubleClickRow(list, RowOf(u"王伟"));
    DoubleClickRow(list, RowOf(u"王伟"));
    EXPECT_EQ(Recipients(kFieldTo), Strings{"王伟<laowang@qq.com>"});
    EXPECT_FALSE(book->GetControl(kBookAddTo)->m_enabled);
    EXPECT_TRUE(book->GetControl(kBookAddCc)->m_enabled) << "the same contact may go to Cc";
    ClickElement(kBookAddCc);
    EXPECT_EQ(Recipients(kFieldCc), Strings{"王伟<laowang@qq.com>"});

    // 赵六's second address never reaches a recipient list.
    ClickRow(list, RowOf(u"赵六"));
    ClickElement(kBookAddTo);
    EXPECT_EQ(Recipients(kFieldTo), (Strings{"王伟<laowang@qq.com>", "赵六<zl@qq.com>"}));

    // The shared 王伟 has the private one's id: already there.
    SelectGroup(3, true);
    ClickRow(list, RowOf(u"王伟"));
    EXPECT_FALSE(book->GetControl(kBookAddTo)->m_enabled);
    ClickRow(list, RowOf(u"李娜"), MK_SHIFT);
    EXPECT_EQ(list.SelectedCount(), 2);
    EXPECT_TRUE(book->GetControl(kBookAddTo)->m_enabled) << "one of the two is missing";
    ClickElement(kBookAddTo);
    EXPECT_EQ(Recipients(kFieldTo),
              (Strings{"王伟<laowang@qq.com>", "赵六<zl@qq.com>", "李娜<lina@yunfan.cn>"}));

    CTreeCtrlEx& to = book->RecipientList(kFieldTo);
    ClickRow(to, 1);
    EXPECT_TRUE(book->GetControl(kBookRemoveTo)->m_enabled);
    DoubleClickRow(to, 0);
    EXPECT_EQ(Recipients(kFieldTo), (Strings{"赵六<zl@qq.com>", "李娜<lina@yunfan.cn>"}));
    EXPECT_FALSE(book->GetControl(kBookRemoveTo)->m_enabled);
    EXPECT_EQ(to.SelectedCount(), 0);
}

TEST_F(BookTest, AWholeGroupAddsItsMissingMembersByPinyinInitials) {
    OpenFor(7);
    SelectGroup(3, true);
    ClickRow(book->ContactList(), RowOf(u"李娜"));
    ClickElement(kBookAddBcc);
    // 云帆科技 holds 赵爽 itself and, below it, 研发中心 (王伟, 李娜) and 存储组 (张三, 安娜).
    SelectGroup(2, true);
    PickFromNextMenu(kCmdAddGroupBcc);
    RightClickRow(book->GroupTree(),
                  book->GroupTree().RowOfItem(book->GroupTree().GetSelectedItem()));
    Pump();
    // 张三 and 赵爽 share the key ZS and keep the order they were collected in.
    EXPECT_EQ(Recipients(kFieldBcc),
              (Strings{"李娜<lina@yunfan.cn>", "安娜<anna@yunfan.cn>", "王伟<wangwei@yunfan.cn>",
                       "赵爽<zs@yunfan.cn>", "张三<zhangsan@yunfan.cn>"}));
    // The private book's 王伟 shares id 1 with the shared one already there.
    SelectGroup(1, false);
    PickFromNextMenu(kCmdAddGroupBcc);
    RightClickRow(book->GroupTree(),
                  book->GroupTree().RowOfItem(book->GroupTree().GetSelectedItem()));
    Pump();
    const Strings bcc = Recipients(kFieldBcc);
    ASSERT_EQ(bcc.size(), 7u);
    EXPECT_EQ(bcc[5], "同学甲<tx@qq.com>");
    EXPECT_EQ(bcc[6], "赵六<zl@qq.com>");
}

TEST_F(BookTest, TheContactMenuOffersTheCardOnlyForOneContact) {
    OpenFor(7);
    CContactListCtrl& list = book->ContactList();
    ClickRow(list, 0);
    ClickElement(kBookAddCc);
    std::vector<BCMenu::Item> items;
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        m.Cancel();
    });
    RightClickRow(list, 0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"添加到“收件人”");
    EXPECT_TRUE(items[0].IsEnabled());
    EXPECT_FALSE(items[1].IsEnabled()) << "already in Cc";
    EXPECT_EQ(items[3].id, UINT(kCmdShowCard));

    ClickRow(list, 1, MK_SHIFT);
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        m.PickItem(kCmdAddTo);
    });
    RightClickRow(list, 1);
    Pump();
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(Recipients(kFieldTo).size(), 2u);

    // The recipient list's own menu.
    ClickRow(book->RecipientList(kFieldTo), 0);
    PickFromNextMenu(kCmdRemoveTo);
    RightClickRow(book->RecipientList(kFieldTo), 0);
    Pump();
    EXPECT_EQ(Recipients(kFieldTo), Strings{"赵六<zl@qq.com>"});
}

// A company name longer than the room the list has left is cut with its
// ellipsis before the list's edge, not by the edge itself.
TEST_F(BookTest, AColumnPastTheListsEdgeEndsWithItsEllipsisInside) {
    synctest::ExecSql(db,
                      "INSERT INTO contact_group_share (id,parent_id,name,type,depth) VALUES "
                      "(5,1,'云帆科技（上海）有限公司',4,1), (6,5,'产品部',4,2);"
                      "INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES "
                      "(16,6,'钱七','qq@yunfan.cn','',0);");
    OpenFor(7);
    SelectGroup(6, true);
    ASSERT_EQ(Listed(), Strings{"钱七"});
    CContactListCtrl& list = book->ContactList();
    ASSERT_GT(list.Header().ColumnLeft(4), list.RowRect(0).right) << "the column reaches past";
    Pump();
    const Bitmap shot = CaptureWindow(list.GetSafeHwnd());
    shot.SavePng(ScreenshotPath(u"book_long_company.png"));
    const RECT row = list.RowRect(0);
    int dark = 0;
    for (int x = row.right - 5; x < row.right; ++x)
        for (int y = row.top; y < row.bottom - 1; ++y) {
            const COLORREF c = shot.GetPixel(x, y);
            dark += GetRValue(c) < 140 && GetGValue(c) < 140 && GetBValue(c) < 140;
        }
    EXPECT_EQ(dark, 0) << "text drawn up to the list's edge";
}

namespace {

constexpr char16_t kLongCompany[] = u"云帆科技（上海）有限公司";
constexpr char16_t kLongAddress[] = u"qianqi.product.manager@yunfan-shanghai.com.cn";

// A company and an address too long for the tree, the list and the
// recipient lists, and the texts beside them that fit.
class BookTipTest : public BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        synctest::ExecSql(db,
                          "INSERT INTO contact_group_share (id,parent_id,name,type,depth) VALUES "
                          "(5,1,'云帆科技（上海）有限公司',4,1), (6,5,'产品部',4,2);"
                          "INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES "
                          "(16,6,'钱七','qianqi.product.manager@yunfan-shanghai.com.cn','',0);");
        OpenFor(7);
        SelectGroup(6, true);
    }
    // What the view's tip shows once the mouse rested on the middle of the
    // box; empty while no tip shows.
    static std::u16string TipAfterRest(CRowView& view, const RECT& box, int dx = 0) {
        MoveTo(view.GetSafeHwnd(), (box.left + box.right) / 2 + dx, (box.top + box.bottom) / 2);
        Advance(600);
        const CSkinToolTip* tip = view.CutTextTip();
        return tip && tip->IsShown() ? tip->Text() : u"";
    }
    // The book with its tip, as a person sees them.
    void Shoot(const char16_t* name, const CRowView& view) {
        const CSkinToolTip* tip = view.CutTextTip();
        EXPECT_TRUE(CaptureWithPopups(H(), 20, tip ? tip->GetSafeHwnd() : nullptr)
                        .SavePng(ScreenshotPath(name)));
    }
};

}  // namespace

TEST_F(BookTipTest, AGroupNameTheTreeCutsShowsWholeInATipAndOneThatFitsShowsNone) {
    CTreeCtrlSp& tree = book->GroupTree();
    const int cut = tree.RowOfItem(book->ItemOfNode(Dir().FindNode(5, true)));
    const int fits = tree.RowOfItem(book->ItemOfNode(Dir().FindNode(6, true)));
    ASSERT_GE(cut, 0);
    EXPECT_EQ(TipAfterRest(tree, tree.TextRect(cut)), kLongCompany);
    Shoot(u"book_tip_group.png", tree);
    EXPECT_EQ(TipAfterRest(tree, tree.TextRect(fits)), u"");
}

TEST_F(BookTipTest, ACellTheListCutsShowsWholeInATipAndOneThatFitsShowsNone) {
    CContactListCtrl& list = book->ContactList();
    ASSERT_EQ(Listed(), Strings{"钱七"});
    const RECT row = list.RowRect(0);
    auto cell = [&](int col) {
        return RECT{list.Header().ColumnLeft(col), row.top,
                    std::min(list.Header().ColumnLeft(col + 1), row.right), row.bottom};
    };
    EXPECT_EQ(TipAfterRest(list, cell(1)), kLongAddress);
    EXPECT_EQ(TipAfterRest(list, cell(3), -10), kLongCompany) << "cut by the list's edge";
    Shoot(u"book_tip_cell.png", list);
    EXPECT_EQ(TipAfterRest(list, cell(0)), u"");
    EXPECT_EQ(TipAfterRest(list, cell(2)), u"");
}

TEST_F(BookTipTest, ARecipientsCutAddressShowsWholeInATipAndItsNameShowsNone) {
    DoubleClickRow(book->ContactList(), 0);
    CTreeCtrlEx& to = book->RecipientList(kFieldTo);
    ASSERT_EQ(to.GetCount(), 1);
    EXPECT_EQ(TipAfterRest(to, CTreeCtrlEx::MailRect(to.RowRect(0))), kLongAddress);
    Shoot(u"book_tip_recipient.png", to);
    EXPECT_EQ(TipAfterRest(to, CTreeCtrlEx::NameRect(to.RowRect(0))), u"");
}

TEST_F(BookTest, SearchShowsItsCountAndTheClearButtonGoesBackToTheGroup) {
    OpenFor(7);
    RECT listAtRest = ChildRect(H(), kBookContactList);
    TypeInSearch(u"王");
    EXPECT_TRUE(book->SearchBoxHasUserText());
    EXPECT_EQ(Listed(), (Strings{"王伟", "王伟"}));
    EXPECT_EQ(book->ResultLabelText(), u"搜索到联系人 2 个！");
    EXPECT_EQ(book->GetControl(kBookResultLabel)->m_segments.at(1).colour, RGB(220, 0, 0));
    EXPECT_EQ(book->GetControl(kBookResultLabel)->Rect(), (RECT{225, 94, 425, 110}));
    EXPECT_EQ(book->Indicator(), kResultFound);
    EXPECT_TRUE(book->GetControl(kBookClearSearch)->m_visible);
    EXPECT_FALSE(book->GetControl(kBookSearchIcon)->m_visible);
    EXPECT_EQ(ChildRect(H(), kBookContactList).top, listAtRest.top + 22) << "room for the label";

    Type(u"xyz", book->SearchBox().GetSafeHwnd());
    EXPECT_EQ(book->ResultLabelText(), u"搜索到联系人 0 个！");
    EXPECT_EQ(book->Indicator(), kResultNoneFound);

    ClickElement(kBookClearSearch);
    EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"}));
    EXPECT_EQ(book->ResultLabelText(), u"");
    EXPECT_EQ(book->Indicator(), kResultNone);
    EXPECT_EQ(ChildRect(H(), kBookContactList).top, listAtRest.top);
    EXPECT_NE(m_folder.LogUtf8().find("OnBnClickedBtnClearSearchKey AddCardtoList \r\n"),
              std::string::npos);

    // Typed text gives way to the placeholder when another group is chosen.
    TypeInSearch(u"li");
    SelectGroup(4, true);
    EXPECT_EQ(book->SearchBox().GetText(), u"查找联系人...");
    EXPECT_FALSE(book->SearchBoxHasUserText());
    EXPECT_EQ(Listed(), (Strings{"安娜", "张三"}));
    EXPECT_EQ(book->ResultLabelText(), u"");
}

TEST_F(BookTest, SearchModesFromTheMenuIncludingPinyin) {
    OpenFor(7);
    const std::vector<BCMenu::Item> items = PickSearchMode(kCmdSearchPinyin);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].text, u"邮箱地址");
    EXPECT_EQ(items[3].text, u"拼音");
    EXPECT_EQ(items[3].id, 123u);
    EXPECT_TRUE(items[0].flags & MF_CHECKED);
    EXPECT_EQ(book->SearchMode(), kSearchPinyin);
    TypeInSearch(u"ZS");
    EXPECT_EQ(Listed(), (Strings{"张三", "赵爽"}));
    Type(u"an", book->SearchBox().GetSafeHwnd());  // "ZSan": an initial, then a syllable
    EXPECT_EQ(Listed(), Strings{"张三"});
    // A mode other than "全部" is named before the count.
    EXPECT_EQ(book->ResultLabelText(), u"按拼音 搜索到联系人 1 个！");
    // Another mode looks for the typed text again at once.
    PickSearchMode(kCmdSearchAddress);
    EXPECT_EQ(book->SearchMode(), kSearchAddress);
    EXPECT_EQ(Listed(), Strings{});
}

// Modes 0 to 2 stay from one showing to the next; the pinyin mode lasts one
// showing, after which the mode chosen before it is back.
TEST_F(BookTest, ThePinyinModeIsNotKeptForTheNextShowing) {
    OpenFor(7);
    PickSearchMode(kCmdSearchName);
    ClickElement(kBookClose);
    OpenFor(7);
    EXPECT_EQ(book->SearchMode(), kSearchName);
    PickSearchMode(kCmdSearchPinyin);
    EXPECT_EQ(book->SearchMode(), kSearchPinyin);
    ClickElement(kBookClose);
    OpenFor(7);
    EXPECT_EQ(book->SearchMode(), kSearchName);
    const std::vector<BCMenu::Item> items = PickSearchMode(kCmdSearchPinyin);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[1].flags & MF_CHECKED);
    EXPECT_FALSE(items[3].flags & MF_CHECKED);
}

// The mode stays for the next showing; the result label names it while it is
// not "全部". Blanks around the typed text are not looked for.
TEST_F(BookTest, AKeptSearchModeIsNamedBeforeTheCountAndBlanksAreTrimmed) {
    OpenFor(7);
    TypeInSearch(u" 王 ");
    EXPECT_EQ(Listed(), (Strings{"王伟", "王伟"}));
    EXPECT_EQ(book->ResultLabelText(), u"搜索到联系人 2 个！");
    PickFromNextMenu(kCmdSearchName);
    ClickElement(kBookSearchMode);
    Pump();
    EXPECT_EQ(book->ResultLabelText(), u"按姓名 搜索到联系人 2 个！");
    ClickElement(kBookCancel);
    book->SetAccount(booktest::kAccount, u"secret");
    OpenFor(7);
    EXPECT_EQ(book->SearchMode(), kSearchName);
    TypeInSearch(u"zhang");
    EXPECT_EQ(Listed(), Strings{});
    EXPECT_EQ(book->ResultLabelText(), u"按姓名 搜索到联系人 0 个！");
    PickFromNextMenu(kCmdSearchAddress);
    ClickElement(kBookSearchMode);
    Pump();
    EXPECT_EQ(book->ResultLabelText(), u"按邮箱地址 搜索到联系人 1 个！");
    // The label still fits the room it has.
    EXPECT_EQ(book->GetControl(kBookResultLabel)->Rect(), (RECT{225, 94, 425, 110}));
}

TEST_F(BookTest, LettersFilterTheGroupAndEndASearch) {
    OpenFor(7);
    SelectGroup(3, true);
    ClickElement(kBookLetterA + ('L' - 'A'));
    EXPECT_EQ(Listed(), Strings{"李娜"});
    EXPECT_TRUE(book->GetControl(kBookLetterA + ('L' - 'A'))->m_down);
    EXPECT_FALSE(book->GetControl(kBookAllLetters)->m_down);
    ClickElement(kBookOtherLetters);
    EXPECT_EQ(Listed(), Strings{});
    TypeInSearch(u"安");
    EXPECT_EQ(Listed(), Strings{"安娜"});
    // The click takes the focus from the box, which then shows its placeholder.
    ClickElement(kBookAllLetters);
    EXPECT_EQ(book->SearchBox().GetText(), u"查找联系人...");
    EXPECT_FALSE(book->SearchBoxHasUserText());
    EXPECT_EQ(Listed(), (Strings{"李娜", "王伟"}));
    EXPECT_EQ(book->ResultLabelText(), u"");
    EXPECT_FALSE(Dir().ShowsSearchResults());
}

TEST_F(BookTest, ConfirmWritesIntoTheComposeWindowOfEveryKindAndHides) {
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        OpenFor(kind);
        EXPECT_EQ(Recipients(kFieldTo), Strings{}) << "every showing starts empty";
        DoubleClickRow(book->ContactList(), RowOf(u"王伟"));
        SelectGroup(3, true);
        ClickRow(book->ContactList(), RowOf(u"李娜"));
        ClickElement(kBookAddCc);
        ClickElement(kBookAddBcc);
        monitor->progressVisible = true;
        const int cleared = monitor->bookRequestCleared;
        ClickElement(kBookConfirm);

        const bool bare = kind == 1;
        const std::u16string to = bare        ? u"laowang@qq.com;"
                                  : kind == 2 ? u"\"王伟\"<laowang@qq.com>;"
                                              : u"王伟<laowang@qq.com>;";
        const std::u16string cc = bare        ? u"lina@yunfan.cn;"
                                  : kind == 2 ? u"\"李娜\"<lina@yunfan.cn>;"
                                              : u"李娜<lina@yunfan.cn>;";
        EXPECT_EQ(GetWindowText(compose.to), to);
        EXPECT_EQ(GetWindowText(compose.cc), cc);
        EXPECT_EQ(GetWindowText(compose.bcc), cc);
        EXPECT_FALSE(IsWindowVisible(H()));
        EXPECT_EQ(monitor->bookRequestCleared, cleared + 1);
        EXPECT_FALSE(monitor->progressVisible) << "the progress window was cancelled first";
        EXPECT_EQ(ToInt(book->Target().kind), -1);
        DestroyWindow(compose.top);
    }
}

// Names and addresses come from servers and other users: what "确定" writes
// is exactly the addresses the lists show, and the user hears of the rest.
TEST_F(BookTest, HostileNamesAndAddressesNeverChangeWhoTheMailGoesTo) {
    synctest::ExecSql(db,
                      "INSERT INTO contact_self (id,cg_id,name,email) VALUES "
                      "(20,1,'张三<boss@evil.test>;','zs@corp.test'),"
                      "(21,1,'Hidden','a@corp.test,hidden@evil.test'),"
                      "(22,1,'ad'||char(8238)||'nim','rlo@corp.test');");
    OpenFor(8);
    // A direction override is spelled out where the list shows it.
    EXPECT_EQ(RowOf(u"ad\u202enim"), -1);
    ASSERT_GE(RowOf(u"ad\\u202enim"), 0);
    DoubleClickRow(book->ContactList(), RowOf(u"王伟"));
    ClickElement(kBookConfirm);
    EXPECT_EQ(book->WriteTip(), nullptr) << "a clean write tells nothing";
    DestroyWindow(compose.top);

    OpenFor(8);
    DoubleClickRow(book->ContactList(), RowOf(u"张三<boss@evil.test>;"));
    DoubleClickRow(book->ContactList(), RowOf(u"Hidden"));
    ClickElement(kBookConfirm);
    EXPECT_EQ(GetWindowText(compose.to), u"zs@corp.test;");
    ASSERT_NE(book->WriteTip(), nullptr);
    std::u16string told;
    for (const std::u16string& line : book->WriteTip()->Lines()) told += line;
    EXPECT_NE(told.find(u"1 个收件人"), std::u16string::npos) << synctest::N(told);
}

TEST_F(BookTest, ConfirmWritesNothingWhenTheComposeWindowIsGone) {
    OpenFor(8);
    DoubleClickRow(book->ContactList(), 0);
    HWND to = compose.to;
    // Closed and replaced before timer 1 looked: a window of another program
    // now stands where the anchor was.
    DestroyWindow(compose.top);
    qnfix::ComposeWindow other = desk.ForKind(ClientKind::FlashMail);
    ClickElement(kBookConfirm);
    EXPECT_FALSE(IsWindow(to));
    EXPECT_EQ(GetWindowText(other.to), u"");
    EXPECT_FALSE(IsWindowVisible(H()));
    EXPECT_NE(m_folder.LogUtf8().find("is gone, nothing written"), std::string::npos);

    // Hidden (not closed) compose window: the same.
    OpenFor(8);
    DoubleClickRow(book->ContactList(), 0);
    ShowWindow(compose.top, SW_HIDE);
    ClickElement(kBookConfirm);
    EXPECT_EQ(GetWindowText(compose.to), u"");
}

TEST_F(BookTest, ConfirmIntoAStalledComposeWindowFailsWithALogLineAndTheBookStillWorks) {
    qntest::ShortOtherProgramTimeout shortTimeout;
    {
        qntest::ComposeThread stalled(desk, ClientKind::Outlook2013);
        book->SetComposeTarget({stalled.Window().anchor, ClientKind::Outlook2013});
        book->ShowBook();
        Pump();
        DoubleClickRow(book->ContactList(), RowOf(u"王伟"));
        stalled.Stall();
        EXPECT_TRUE(stalled.Returns([&] { ClickElement(kBookConfirm); }));
        EXPECT_FALSE(IsWindowVisible(H()));
        EXPECT_EQ(ToInt(book->Target().kind), -1);
        EXPECT_NE(m_folder.LogUtf8().find("does not answer, writing stopped"), std::string::npos);
        stalled.Resume();
        EXPECT_EQ(GetWindowText(stalled.Window().to), u"");
    }

    // The next compose window, answering, gets its recipients.
    OpenFor(8);
    EXPECT_TRUE(IsWindowVisible(H()));
    DoubleClickRow(book->ContactList(), RowOf(u"王伟"));
    ClickElement(kBookConfirm);
    EXPECT_EQ(GetWindowText(compose.to), u"王伟<laowang@qq.com>;");
    EXPECT_FALSE(IsWindowVisible(H()));
}

TEST_F(BookTest, ClosingTheComposeWindowHidesTheBookWithinHalfASecond) {
    OpenFor(9);
    Advance(600);
    EXPECT_TRUE(IsWindowVisible(H()));
    DestroyWindow(compose.top);
    const int cleared = monitor->bookRequestCleared;
    Advance(500);
    EXPECT_FALSE(IsWindowVisible(H()));
    EXPECT_EQ(ToInt(book->Target().kind), -1);
    EXPECT_EQ(monitor->bookRequestCleared, cleared + 1);

    OpenFor(2);
    ShowWindow(compose.top, SW_HIDE);
    Advance(500);
    EXPECT_FALSE(IsWindowVisible(H())) << "a hidden compose window counts as gone";
}

TEST_F(BookTest, CancelCloseAndTheSystemsCloseHideWithoutDestroying) {
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        OpenFor(5);
        DoubleClickRow(book->ContactList(), 0);
        const int cleared = monitor->bookRequestCleared;
        if (way == 0) ClickElement(kBookCancel);
        if (way == 1) ClickElement(kBookClose);
        if (way == 2) SendMessage(H(), WM_CLOSE);
        if (way == 3) SendMessage(H(), WM_SYSCOMMAND, SC_CLOSE);
        Pump();
        EXPECT_TRUE(IsWindow(H()));
        EXPECT_FALSE(IsWindowVisible(H()));
        EXPECT_EQ(monitor->bookRequestCleared, cleared + 1);
        EXPECT_EQ(ToInt(book->Target().kind), -1);
        EXPECT_EQ(GetWindowText(compose.to), u"") << "nothing written";
        DestroyWindow(compose.top);
    }
}

TEST_F(BookTest, TheSizeIsAtLeastTheMinimumAndTheLastOneIsSavedButNotAMinimisedOne) {
    OpenFor(7);
    RECT r = WindowRectOf(H());
    EXPECT_EQ(r.Width(), 1020);
    EXPECT_EQ(r.Height(), 644);
    // Dragging the right edge inwards is refused.
    RECT drag{r.left, r.top, r.left + 700, r.top + 500};
    SendMessage(H(), WM_SIZING, 2, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(drag.Width(), 1020);
    EXPECT_EQ(drag.Height(), 644);
    EXPECT_EQ(drag.left, r.left);
    RECT fromLeft{r.left + 300, r.top, r.right, r.bottom};
    SendMessage(H(), WM_SIZING, 1, reinterpret_cast<LPARAM>(&fromLeft));
    EXPECT_EQ(fromLeft.right, r.right);
    EXPECT_EQ(fromLeft.left, r.right - 1020);

    SetWindowPos(H(), nullptr, 0, 0, 1300, 820, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(GetPrivateProfileInt(u"winsize", u"cx", 0, BookWindowSizePath()), 1300);
    EXPECT_EQ(GetPrivateProfileInt(u"winsize", u"cy", 0, BookWindowSizePath()), 820);
    EXPECT_EQ(ChildRect(H(), kBookToList).Height(), 138 + 176 / 3);
    ClickElement(kBookMinimise);
    EXPECT_TRUE(IsIconic(H()));
    SendMessage(H(), WM_SIZE, 1, MAKELPARAM(0, 0));
    EXPECT_EQ(GetPrivateProfileInt(u"winsize", u"cx", 0, BookWindowSizePath()), 1300);

    // The next start opens at the saved size; a saved size below the minimum is raised.
    book.reset();
    MakeBook();
    EXPECT_EQ(WindowRectOf(H()).Width(), 1300);
    EXPECT_EQ(WindowRectOf(H()).Height(), 820);
    WritePrivateProfileString(u"winsize", u"cx", u"600", BookWindowSizePath());
    book.reset();
    MakeBook();
    EXPECT_EQ(WindowRectOf(H()).Width(), 1020);
}

TEST_F(BookTest, ResizingWhileSearchResultsAreShownKeepsThemAboveTheLabel) {
    OpenFor(7);
    TypeInSearch(u"yunfan");
    ASSERT_EQ(Listed().size(), 5u);
    SetWindowPos(H(), nullptr, 0, 0, 1250, 760, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(book->SearchBox().GetText(), u"yunfan");
    EXPECT_EQ(Listed().size(), 5u);
    EXPECT_EQ(book->ResultLabelText(), u"搜索到联系人 5 个！");
    EXPECT_EQ(book->GetControl(kBookResultLabel)->Rect(), (RECT{225, 94, 425, 110}));
    RECT list = ChildRect(H(), kBookContactList);
    EXPECT_EQ(list.top, 113);
    EXPECT_EQ(list.Width(), 1250 - 940 + 368);
    EXPECT_EQ(list.Height(), 760 - 644 + 443);
    EXPECT_EQ(ChildRect(H(), kBookSearchBox).Width(), 1250 - 940 + 308);
}

TEST_F(BookTest, TheNextShowingStartsWithEmptyListsAndFreshTrees) {
    OpenFor(7);
    DoubleClickRow(book->ContactList(), 0);
    ClickElement(kBookConfirm);
    DestroyWindow(compose.top);
    synctest::ExecSql(
        db,
        "INSERT INTO contact_group_self (id,parent_id,name,type,depth) VALUES (9,1,'新组',1,1);");
    OpenFor(7);
    EXPECT_EQ(Recipients(kFieldTo), Strings{});
    // The new group, and the node of the recent recipients the confirm made.
    EXPECT_EQ(book->GroupTree().GetCount(), 9);
    EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"}));
}

// The monitor hands over the account before each showing; whatever the last
// showing was left in (a search, a letter), the next one lists the private
// top group below an empty search box, with "全部" pressed.
TEST_F(BookTest, TheNextShowingAfterASearchOrALetterListsTheTopGroupAsTheFirstDid) {
    OpenFor(7);
    const RECT listAtRest = ChildRect(H(), kBookContactList);
    struct Leave {
        const char* what;
        std::function<void()> act;
    } leaves[] = {
        {"search", [&] { TypeInSearch(u"zhang"); }},
        {"letter", [&] { ClickElement(kBookLetterA + ('Z' - 'A')); }},
        {"letter then search", [&] {
             ClickElement(kBookLetterA + ('W' - 'A'));
             TypeInSearch(u"wang");
         }},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.what);
        leave.act();
        ClickElement(kBookCancel);
        ASSERT_FALSE(IsWindowVisible(H()));
        book->SetAccount(booktest::kAccount, u"secret");
        OpenFor(7);
        EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"}));
        EXPECT_EQ(ChildRect(H(), kBookContactList).top, listAtRest.top) << "no band above the list";
        EXPECT_EQ(book->SearchBox().GetText(), u"查找联系人...");
        EXPECT_FALSE(book->SearchBoxHasUserText());
        EXPECT_EQ(book->ResultLabelText(), u"");
        EXPECT_EQ(book->Indicator(), kResultNone);
        EXPECT_FALSE(book->GetControl(kBookClearSearch)->m_visible);
        EXPECT_TRUE(book->GetControl(kBookAllLetters)->m_down);
        for (int id = kBookLetterA; id <= kBookLetterZ; ++id)
            EXPECT_FALSE(book->GetControl(id)->m_down) << id;
        // Another group lists at once, and back again.
        SelectGroup(3, true);
        EXPECT_EQ(Listed(), (Strings{"李娜", "王伟"}));
        SelectGroup(1, false);
        EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"}));
    }
}

// The about box belongs to the book: activating the book leaves it in front.
TEST_F(BookTest, TheAboutBoxStaysInFrontOfTheBookWhenTheBookIsActivated) {
    OpenFor(7);
    PickFromNextMenu(kCmdAbout);
    ClickElement(kBookMenu);
    Pump();
    ASSERT_NE(monitor->about, nullptr);
    const HWND box = monitor->about->GetSafeHwnd();
    EXPECT_EQ(GetWindow(box, GW_OWNER), H());
    RECT b;
    GetWindowRect(H(), b);
    SetWindowPos(box, nullptr, b.left + 300, b.top + 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const POINT inBox{b.left + 400, b.top + 250};
    ASSERT_EQ(WindowFromPoint(inBox), box);
    SetForegroundWindow(H());
    Pump();
    EXPECT_EQ(GetForegroundWindow(), H());
    EXPECT_EQ(GetAncestor(WindowFromPoint(inBox), GA_ROOT), box);
}

TEST_F(BookTest, MainMenuSynchronisesShowsTheAboutBoxAndChangesAccountAfterConfirmation) {
    OpenFor(7);
    std::vector<BCMenu::Item> items;
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        m.PickItem(kCmdSynchronise);
    });
    ClickElement(kBookMenu);
    Pump();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"更换帐号");
    EXPECT_EQ(items[3].text, u"关于");
    EXPECT_EQ(monitor->syncs, 1);
    monitor->progressVisible = true;
    PickFromNextMenu(kCmdSynchronise);
    ClickElement(kBookMenu);
    Pump();
    EXPECT_EQ(monitor->syncs, 1);
    EXPECT_EQ(monitor->progressToFront, 1);
    PickFromNextMenu(kCmdAbout);
    ClickElement(kBookMenu);
    Pump();
    EXPECT_EQ(monitor->aboutOwner, H());
    PickFromNextMenu(kCmdCheckUpdate);
    ClickElement(kBookMenu);
    Pump();
    EXPECT_NE(m_folder.LogUtf8().find("ShellExecute\r\n"), std::string::npos);
    // The user is told what came of it: here no updater could be started.
    ASSERT_NE(book->UpdateTip(), nullptr);
    EXPECT_EQ(book->UpdateTip()->Lines(), std::vector<std::u16string>{u"无法启动更新程序。"});

    // Change account: a box first; "取消" only closes it.
    PickFromNextMenu(kCmdChangeAccount);
    ClickElement(kBookMenu);
    Pump();
    ASSERT_NE(book->ConfirmBox(), nullptr);
    EXPECT_EQ(book->ConfirmBox()->Title(), u"更换帐户");
    SendMessage(H(), WM_AB_MSGBOXRESULT, 2, 0);
    EXPECT_EQ(book->ConfirmBox(), nullptr);
    EXPECT_TRUE(IsWindowVisible(H()));
    PickFromNextMenu(kCmdChangeAccount);
    ClickElement(kBookMenu);
    Pump();
    HWND box = book->ConfirmBox()->GetSafeHwnd();
    PickFromNextMenu(kCmdChangeAccount);
    ClickElement(kBookMenu);
    Pump();
    EXPECT_EQ(book->ConfirmBox()->GetSafeHwnd(), box) << "one box at a time";
    SendMessage(H(), WM_AB_MSGBOXRESULT, 1, 0);
    Pump();
    EXPECT_EQ(book->ConfirmBox(), nullptr);
    EXPECT_FALSE(IsWindowVisible(H()));
    EXPECT_EQ(monitor->progressCancelled, 1);
    EXPECT_GE(monitor->aboutClosed, 1);
    EXPECT_EQ(plat::CountMessages(monitor->window, WM_AB_SWITCHACCOUNT), 1u);
}

TEST_F(BookTest, TheCardOpensForOneContactFollowsTheNextAndTellsTheBookWhenClosed) {
    OpenFor(7);
    ClickRow(book->ContactList(), RowOf(u"赵六"));
    PickFromNextMenu(kCmdShowCard);
    RightClickRow(book->ContactList(), RowOf(u"赵六"));
    Pump();
    ASSERT_NE(book->Card(), nullptr);
    CCardSetupDlg* card = book->Card();
    EXPECT_TRUE(IsWindowVisible(card->GetSafeHwnd()));
    EXPECT_EQ(card->Card().name, u"赵六");
    EXPECT_EQ(GetForegroundWindow(), card->GetSafeHwnd());
    card->ShowPage(3);
    // Another contact, the shared 王伟 of the same id as the private one.
    SelectGroup(3, true);
    ClickRow(book->ContactList(), RowOf(u"王伟"));
    PickFromNextMenu(kCmdShowCard);
    RightClickRow(book->ContactList(), RowOf(u"王伟"));
    Pump();
    EXPECT_EQ(book->Card(), card) << "the open card is pointed at the contact";
    EXPECT_EQ(card->Card().email, u"wangwei@yunfan.cn");
    EXPECT_EQ(card->CurrentPage(), 1);
    // The book was clicked meanwhile: the card asked for again comes back in
    // front of it, not left behind where nothing seems to happen.
    EXPECT_EQ(GetForegroundWindow(), card->GetSafeHwnd());

    // Closed by the user: the book lets it go.
    SendMessage(card->GetSafeHwnd(), WM_CLOSE);
    Pump();
    EXPECT_EQ(book->Card(), nullptr);
    // Closed by the book when recipients are written.
    PickFromNextMenu(kCmdShowCard);
    RightClickRow(book->ContactList(), RowOf(u"王伟"));
    Pump();
    ASSERT_NE(book->Card(), nullptr);
    ClickElement(kBookConfirm);
    EXPECT_EQ(book->Card(), nullptr);

    // The card goes with the book however it is hidden: "取消", or the
    // compose window closed under it.
    for (bool byCompose : {false, true}) {
        SCOPED_TRACE(byCompose);
        OpenFor(7);
        PickFromNextMenu(kCmdShowCard);
        RightClickRow(book->ContactList(), RowOf(u"王伟"));
        Pump();
        ASSERT_NE(book->Card(), nullptr);
        const HWND open = book->Card()->GetSafeHwnd();
        const int aboutClosed = monitor->aboutClosed;
        if (byCompose) {
            DestroyWindow(compose.top);
            Advance(500);
        } else {
            ClickElement(kBookCancel);
        }
        EXPECT_FALSE(IsWindowVisible(H()));
        EXPECT_EQ(book->Card(), nullptr);
        EXPECT_FALSE(IsWindow(open));
        EXPECT_EQ(monitor->aboutClosed, aboutClosed + 1) << "the about box goes too";
    }
}

TEST_F(BookTest, AMinimisedBookIsRestoredByTheNextRequest) {
    OpenFor(7);
    SendMessage(H(), WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(H()));
    DestroyWindow(compose.top);
    OpenFor(8);
    EXPECT_FALSE(IsIconic(H()));
    EXPECT_TRUE(IsWindowVisible(H()));
    EXPECT_EQ(GetForegroundWindow(), H());
    EXPECT_EQ(ToInt(book->Target().kind), 8);
}

// A chain of groups 100,000 deep, loaded from the book as every showing loads
// it, then opened down to its deepest group, drawn, clicked, closed and
// emptied: every walk keeps a stack of its own, and the rows stop moving
// right after 32 levels.
TEST_F(BookTest, AChainOfGroupsAHundredThousandDeepIsOpenedDrawnClickedAndEmptied) {
    constexpr int kDepth = 100000, kFirst = 10, kLast = kFirst + kDepth - 1;
    synctest::ExecSql(
        db, "WITH RECURSIVE chain(n) AS (SELECT 10 UNION ALL SELECT n+1 FROM chain WHERE n < " +
                std::to_string(kLast) +
                ") INSERT INTO contact_group_share(id,parent_id,name,type,depth) "
                "SELECT n, CASE n WHEN 10 THEN 1 ELSE n-1 END, 'g'||n, 4, n-9 FROM chain;"
                "INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES "
                "(50," + std::to_string(kLast) + ",'深处','deep@yunfan.cn','',0);");
    OpenFor(7);
    CTreeCtrlSp& tree = book->GroupTree();
    const auto item = [&](int id) { return book->ItemOfNode(Dir().FindNode(id, true)); };
    EXPECT_EQ(tree.GetCount(), 7 + kDepth);
    const HTREEITEM deepest = item(kLast);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(tree.GetItemLevel(deepest), kDepth);

    // Selecting it opens every group above it and lists its contact.
    SelectGroup(kLast, true);
    EXPECT_EQ(tree.GetSelectedItem(), deepest);
    EXPECT_EQ(Listed(), Strings{"深处"});
    // Rows: the private book's three, the shared top, 云帆科技, then the chain.
    const int row = tree.RowOfItem(deepest);
    EXPECT_EQ(row, 5 + kDepth - 1);
    EXPECT_EQ(tree.ItemOfRow(row + 1), nullptr);
    const int level31 = tree.IconRect(tree.RowOfItem(item(kFirst + 30))).left;
    const int level32 = tree.IconRect(tree.RowOfItem(item(kFirst + 31))).left;
    EXPECT_EQ(level32 - level31, CTreeCtrlSp::kIndent);
    EXPECT_EQ(tree.IconRect(row).left, level32) << "the indentation stops at 32 levels";

    // Drawn where it is scrolled to, and a click on the row above selects that group.
    const int paints = GetPaintCount(tree.GetSafeHwnd());
    InvalidateRect(tree.GetSafeHwnd(), nullptr, true);
    UpdateWindow(tree.GetSafeHwnd());
    EXPECT_EQ(GetPaintCount(tree.GetSafeHwnd()), paints + 1);
    ClickRow(tree, row - 1);
    EXPECT_EQ(tree.GetSelectedItem(), item(kLast - 1));
    EXPECT_EQ(Listed(), Strings{});

    // Closing the chain's first group takes the selection up to it.
    tree.Expand(item(kFirst), CTreeCtrlSp::TVE_COLLAPSE);
    EXPECT_EQ(tree.GetSelectedItem(), item(kFirst));
    EXPECT_EQ(tree.RowOfItem(deepest), -1);
    EXPECT_EQ(tree.ItemOfRow(6), nullptr);

    // The next showing empties the tree and loads it again.
    SelectGroup(kLast, true);
    book->ShowBook();
    Pump();
    EXPECT_EQ(tree.GetCount(), 7 + kDepth);
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), u"私有通讯录");
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.ItemOfRow(0), nullptr);
}
