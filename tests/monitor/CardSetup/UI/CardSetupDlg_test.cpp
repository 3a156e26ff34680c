// The contact card on the simulated desktop: its five pages filled from both
// tables, read-only, re-targeted while open, closed by the user; and the
// pictures of every page.
#include "monitor/CardSetup/UI/CardSetupDlg.h"

#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/Time.h"
#include "platform/window/Screenshot.h"
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "support/SyncTestSupport.h"
#include "support/WindowIcons.h"

using namespace plat;

namespace {

// The fixture seeds an account database with a fully filled shared contact and a sparse private
// contact, both id 7. It copies the installed region data into the test folder and creates a popup
// owner window that receives the card's messages.
class CardTest : public qntest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        const std::u16string pcd = JoinPath({u"language", u"cn", u"PCD_Data"});
        // Copies PCD_Data to the same relative path under the test folder, where the card's
        // province and city choices are expected to find it.
        qntest::CopyFolder(JoinPath(Utf8ToUtf16(QN_PROGRAM_DIR), pcd), m_folder.Join(pcd));
        db = synctest::MakeAccountDb(m_folder, u"wang@yunfan.cn");
        // The shared row fills every column. Its email ends in ';', which must add no address
        // line, and its company region is Beijing's 海淀区 while its home region is in Guangdong.
        synctest::ExecSql(
            db,
            "INSERT INTO contact_share "
            "(id,cg_id,name,alias,mobile,email,sex,birthday,country,province,city,"
            "address,code,tel,fax,msn,qq,favorite,other,website,company_name,company_department,"
            "company_post,company_country,company_province,company_city,company_address,company_"
            "code,"
            "company_tel,company_fax,company_other,company_website,family_country,family_province,"
            "family_city,family_code,family_address,family_tel,family_fax,family_other,family_"
            "member,"
            "family_anniversary,remark) VALUES (7,3,'王伟','小王','13812345678',"
            "'wangwei@yunfan.cn;wei.wang@gmail.com;','男','19850412','中国','广东省','深圳市',"
            "'南山区科技园南区8栋','518057','0755-86001234','0755-86001235','wangwei@live.cn','"
            "10086123',"
            "'羽毛球、摄影','','http://"
            "wangwei.example.cn','云帆科技股份有限公司','研发中心','高级工程师',"
            "'中国','北京市','海淀区','中关村大街27号','100080','010-88886666','010-88886667','',"
            "'http://www.yunfan.example.cn','中国','广东省','广州市','510000','天河区体育西路1号',"
            "'020-38880000','','','妻子 李静，女儿 王悦','2012-10-01',"
            "'大学同学，2015年加入云帆。负责存储组的性能优化，周末常打羽毛球。');"
            "INSERT INTO contact_self (id,cg_id,name,email,sex,birthday,province) VALUES "
            "(7,2,'李娜','lina@qq.com','女','1990-1-2','浙江省');");
        // The owner is a popup dialog-class window; the close test counts the WM_AB_CARDCLOSED
        // messages it receives.
        owner.MakeTop(u"#32770", u"Quillnet企业邮箱通讯录", WS_POPUP);
    }
    void TearDown() override {
        // The card is released before the base class tears down, so the dialog is destroyed first.
        card.reset();
        ControlsTest::TearDown();
    }
    // Each call builds a fresh dialog owned by owner, opens it on the given contact and pumps
    // messages so the pages are filled before anything is checked.
    void Open(int id, bool shared) {
        card = std::make_unique<CCardSetupDlg>(owner.Handle());
        ASSERT_TRUE(card->Open(db, id, shared));
        Pump();
    }
    // Returns the text of the edit box a page shows for a ContactCard member, or a marker string
    // when that page has no such field, so a wrong page number fails visibly instead of crashing.
    std::u16string Text(int page, CardText field) {
        CEditEn* e = card->Page(page).EditOf(field);
        return e ? e->GetText() : u"<no field>";
    }
    // Walks the top-level items of page 1's address tree in order and collects their full item
    // text, not the possibly shortened text drawn on screen.
    std::vector<std::u16string> AddressLines() {
        std::vector<std::u16string> lines;
        CTreeCtrlSp& list = *card->Page(1).Addresses();
        for (HTREEITEM i = list.GetChildItem(TVI_ROOT); i; i = list.GetNextSiblingItem(i))
            lines.push_back(list.GetItemText(i));
        return lines;
    }
    // Clicks the centre of a skin element by its control id, using the element's stored position
    // and size in the dialog.
    void ClickElement(int id) {
        CExControl* c = card->GetControl(id);
        Click(card->GetSafeHwnd(), c->m_x + c->m_width / 2, c->m_y + c->m_height / 2);
    }

    std::u16string db;
    qntest::ScriptedWindow owner;
    std::unique_ptr<CCardSetupDlg> card;
};

// Opens shared contact 7, then checks the frame, at least one field on each page, and that every
// control refuses edits.
TEST_F(CardTest, EveryPageShowsItsFieldsReadOnly) {
    Open(7, true);
    HWND h = card->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetWindowText(h), u"联系人卡片");
    EXPECT_TRUE(qntest::HasProgramIcons(h));
    RECT r;
    GetWindowRect(h, r);
    // The outer window is fixed at 528 by 424, the same size the screenshots must have.
    EXPECT_EQ(r.Width(), 528);
    EXPECT_EQ(r.Height(), 424);
    EXPECT_FALSE(card->BackgroundBitmap().IsNull()) << "set_form.png from the skin";
    EXPECT_EQ(card->CurrentPage(), 1);
    EXPECT_TRUE(card->GetControl(kCardTabFirst)->m_down);
    // Because the card is read-only, the confirm element is hidden and cancel is relabelled 关闭.
    EXPECT_FALSE(card->GetControl(kCardConfirm)->m_visible);
    EXPECT_EQ(card->GetControl(kCardCancel)->m_caption, u"关闭");

    EXPECT_EQ(Text(1, &ContactCard::name), u"王伟");
    EXPECT_EQ(Text(1, &ContactCard::alias), u"小王");
    EXPECT_EQ(Text(1, &ContactCard::mobile), u"13812345678");
    // The stored trailing ';' adds no line, and only the first address carries the default mark.
    EXPECT_EQ(AddressLines(),
              (std::vector<std::u16string>{u"wangwei@yunfan.cn(默认)", u"wei.wang@gmail.com"}));
    CTreeCtrlSp& addresses = *card->Page(1).Addresses();
    EXPECT_EQ(addresses.GetSelectedItem(), addresses.GetChildItem(TVI_ROOT))
        << "the first line is selected";
    // All four address buttons on page 1 are disabled, since nothing on the card can be edited.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(card->Page(1).AddressButton(i)->m_enabled) << i;

    CCardPageDlg& detail = card->Page(2);
    // Sex 男 maps to choice index 1; the private contact's 女 gives 2, and a record with no row
    // gives 0.
    EXPECT_EQ(detail.SexChoice()->GetCurSel(), 1);
    CalendarDate birthday;
    EXPECT_TRUE(detail.Birthday()->GetTime(birthday));
    EXPECT_EQ(birthday, (CalendarDate{1985, 4, 12}));
    // The birthday picker accepts only 1971-01-01 to 2037-12-31, and the stored 19850412 falls
    // inside that range.
    EXPECT_EQ(detail.Birthday()->Low(), (CalendarDate{1971, 1, 1}));
    EXPECT_EQ(detail.Birthday()->High(), (CalendarDate{2037, 12, 31}));
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 0)->GetText(), u"中国");
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 1)->GetText(), u"广东省");
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 2)->GetText(), u"深圳市");
    // The city choice holds the 21 cities of the selected province, matching RegionLists for
    // Guangdong, while the province choice holds all 34 provinces.
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 2)->GetCount(), 21)
        << "Guangdong's cities";
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 1)->GetCount(), 34);
    EXPECT_EQ(Text(2, &ContactCard::website), u"http://wangwei.example.cn");
    EXPECT_EQ(Text(3, &ContactCard::company_post), u"高级工程师");
    // The company page fills its region from its own columns, so its city choice shows Beijing's
    // district 海淀区.
    EXPECT_EQ(card->Page(3).RegionChoice(&ContactCard::company_country, 2)->GetText(), u"海淀区");
    EXPECT_EQ(Text(4, &ContactCard::family_anniversary), u"2012-10-01");
    EXPECT_EQ(card->Page(5).Remark()->Text().substr(0, 4), u"大学同学");

    // Read-only everywhere.
    EXPECT_TRUE(card->Page(1).EditOf(&ContactCard::name)->IsReadOnly());
    EXPECT_TRUE(card->Page(3).EditOf(&ContactCard::company_name)->IsReadOnly());
    // Choices and the date picker are disabled windows, while edit boxes stay enabled but
    // read-only and the remark box is greyed.
    EXPECT_FALSE(IsWindowEnabled(detail.SexChoice()->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(detail.Birthday()->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(detail.RegionChoice(&ContactCard::country, 1)->GetSafeHwnd()));
    EXPECT_TRUE(card->Page(5).Remark()->IsGrey());
}

TEST_F(CardTest, TabsShowOnePageAtATime) {
    Open(7, true);
    // Pages are visited out of order, ending on page 1, so each click must show its own page and
    // hide whichever page was shown before.
    for (int page : {3, 5, 2, 4, 1}) {
        SCOPED_TRACE(page);
        // Tab element ids run consecutively from kCardTabFirst, so page p's tab is kCardTabFirst +
        // p - 1.
        ClickElement(kCardTabFirst + page - 1);
        EXPECT_EQ(card->CurrentPage(), page);
        for (int p = 1; p <= 5; ++p) {
            EXPECT_EQ(IsWindowVisible(card->Page(p).GetSafeHwnd()), p == page) << p;
            EXPECT_EQ(card->GetControl(kCardTabFirst + p - 1)->m_down, p == page) << p;
        }
    }
}

TEST_F(CardTest, AnotherContactReplacesTheContentFromPageOne) {
    Open(7, true);
    // Moves to page 2 first, so the test can prove that ShowContact brings the card back to page
    // 1.
    ClickElement(kCardTabFirst + 1);
    // The private contact of the same id.
    card->ShowContact(db, 7, false);
    Pump();
    EXPECT_EQ(card->CurrentPage(), 1);
    EXPECT_EQ(Text(1, &ContactCard::name), u"李娜");
    EXPECT_EQ(Text(1, &ContactCard::alias), u"");
    EXPECT_EQ(AddressLines(), std::vector<std::u16string>{u"lina@qq.com(默认)"});
    CCardPageDlg& detail = card->Page(2);
    EXPECT_EQ(detail.SexChoice()->GetCurSel(), 2);
    CalendarDate birthday;
    EXPECT_TRUE(detail.Birthday()->GetTime(birthday));
    EXPECT_EQ(birthday, (CalendarDate{1990, 1, 2}));
    // A null country and city show the 请选择 prompt, yet the city list already holds Zhejiang's 11
    // cities because the province is set.
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 0)->GetText(), u"请选择");
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 1)->GetText(), u"浙江省");
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 2)->GetText(), u"请选择");
    EXPECT_EQ(detail.RegionChoice(&ContactCard::country, 2)->GetCount(), 11);
    EXPECT_EQ(card->Page(5).Remark()->Text(), u"");
    EXPECT_TRUE(card->Page(1).EditOf(&ContactCard::name)->IsReadOnly());

    // No such contact: empty fields, today's date unchecked.
    card->ShowContact(db, 404, true);
    EXPECT_EQ(Text(1, &ContactCard::name), u"");
    EXPECT_TRUE(AddressLines().empty());
    EXPECT_EQ(card->Page(2).SexChoice()->GetCurSel(), 0);
    // GetTime returns false for an unchecked picker but still fills the date, which must equal
    // today's local date.
    EXPECT_FALSE(card->Page(2).Birthday()->GetTime(birthday));
    SystemTime today;
    GetLocalTime(today);
    EXPECT_EQ(birthday, (CalendarDate{today.year, today.month, today.day}));
}

// A city stored without its province shows the province it lies in; the
// department and company the contact list shows fill a record that has none.
TEST_F(CardTest, ACityNamesItsProvinceAndTheListsDepartmentFillsAnEmptyOne) {
    // Private contact 8 has a home city but no home province, and a company name but no
    // department.
    synctest::ExecSql(db,
                      "INSERT INTO contact_self (id,cg_id,name,email,family_city,company_name) "
                      "VALUES (8,2,'赵六','zl@qq.com','杭州市','自家公司');");
    card = std::make_unique<CCardSetupDlg>(owner.Handle());
    // SetListedPlace is called before Open. The listed department fills the record's empty
    // department, but the listed company does not replace the record's own company.
    card->SetListedPlace(u"产品部", u"云帆科技");
    ASSERT_TRUE(card->Open(db, 8, false));
    Pump();
    CCardPageDlg& family = card->Page(4);
    // The province 浙江省 is derived from the stored city 杭州市 through the region lists' city lookup.
    EXPECT_EQ(family.RegionChoice(&ContactCard::family_country, 1)->GetText(), u"浙江省");
    EXPECT_EQ(family.RegionChoice(&ContactCard::family_country, 2)->GetText(), u"杭州市");
    EXPECT_EQ(Text(3, &ContactCard::company_department), u"产品部");
    EXPECT_EQ(Text(3, &ContactCard::company_name), u"自家公司") << "its own stays";
    // The stored department wins; the next contact does not inherit the last place.
    card->SetListedPlace(u"存储组", u"云帆科技");
    // The place listed here is used only for the next contact shown: shared contact 7 keeps its
    // stored 研发中心, and private contact 7 after it shows an empty department, not 存储组.
    card->ShowContact(db, 7, true);
    EXPECT_EQ(Text(3, &ContactCard::company_department), u"研发中心");
    card->ShowContact(db, 7, false);
    EXPECT_EQ(Text(3, &ContactCard::company_department), u"");
}

TEST_F(CardTest, ClosingDestroysTheWindowAndTellsTheAddressBook) {
    // Tries five ways to close: the close element, the cancel element, Escape to the dialog,
    // Escape to whatever has focus, and Escape to page 1's name edit. Each must destroy the window
    // and post exactly one WM_AB_CARDCLOSED whose lParam is the dialog object's address.
    for (int way = 0; way < 5; ++way) {
        SCOPED_TRACE(way);
        Open(7, true);
        HWND h = card->GetSafeHwnd();
        // Clears the owner's earlier messages so the count covers this close only.
        plat::ClearMessages(owner);
        if (way == 0) ClickElement(kCardClose);
        if (way == 1) ClickElement(kCardCancel);
        if (way == 2) Key(VK_ESCAPE, false, h);
        if (way == 3) Key(VK_ESCAPE);  // where the focus is: the page
        if (way == 4)
            Key(VK_ESCAPE, false, card->Page(1).EditOf(&ContactCard::name)->GetSafeHwnd());
        Pump();
        EXPECT_FALSE(IsWindow(h));
        ASSERT_EQ(plat::CountMessages(owner, WM_AB_CARDCLOSED), 1u);
        EXPECT_EQ(owner.Last(WM_AB_CARDCLOSED).lParam, reinterpret_cast<LPARAM>(card.get()));
        // The object outlives its window and is released only after its address has been compared
        // with the message's lParam.
        card.reset();
    }
}

// A first address too long for the list still shows that it is the default
// one: the address is cut before "(默认)", and the whole line shows in a tip.
TEST_F(CardTest, ALongDefaultAddressKeepsItsMarkInViewAndShowsWholeInATip) {
    // The first address is long enough to be cut in the list; the second is short enough to fit.
    synctest::ExecSql(db,
                      "INSERT INTO contact_self (id,cg_id,name,email) VALUES (8,2,'钱七',"
                      "'qianqi.product.manager@yunfan-shanghai.com.cn;qq@qq.com');");
    Open(8, false);
    const std::u16string whole = u"qianqi.product.manager@yunfan-shanghai.com.cn(默认)";
    ASSERT_EQ(AddressLines(), (std::vector<std::u16string>{whole, u"qq@qq.com"}));
    CTreeCtrlSp& list = *card->Page(1).Addresses();
    // ShownText is what is actually drawn. It must end in an ellipsis followed by the mark, begin
    // with at least ten characters of the address, and fit inside the item's text rectangle.
    const std::u16string shown = list.ShownText(0);
    const std::u16string_view end = u"…(默认)";
    ASSERT_TRUE(shown.ends_with(end)) << synctest::N(shown);
    const std::u16string_view head = std::u16string_view(shown).substr(0, shown.size() - end.size());
    EXPECT_GE(head.size(), 10u) << "as much of the address as fits";
    EXPECT_TRUE(whole.starts_with(head)) << synctest::N(shown);
    EXPECT_LE(MeasureText(shown, list.GetFont()).cx, list.TextRect(0).Width());
    EXPECT_EQ(list.ShownText(1), u"qq@qq.com");

    const RECT box = list.TextRect(0);
    // Hovering over the cut line for 600 ms of simulated time must show a tip holding the whole
    // line.
    MoveTo(list.GetSafeHwnd(), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    Advance(600);
    ASSERT_NE(list.CutTextTip(), nullptr);
    EXPECT_TRUE(list.CutTextTip()->IsShown());
    EXPECT_EQ(list.CutTextTip()->Text(), whole);
    // The card with its tip, as a person sees them.
    EXPECT_TRUE(CaptureWithPopups(card->GetSafeHwnd(), 20, list.CutTextTip()->GetSafeHwnd())
                    .SavePng(ScreenshotPath(u"card_long_address.png")));
    // Moving to the second line, which fits, must hide the tip rather than show it.
    const RECT second = list.TextRect(1);
    MoveTo(list.GetSafeHwnd(), (second.left + second.right) / 2, (second.top + second.bottom) / 2);
    Advance(600);
    EXPECT_FALSE(list.CutTextTip()->IsShown()) << "an address that fits";
}

TEST_F(CardTest, ScreenshotsOfTheFivePages) {
    Open(7, true);
    const char16_t* names[] = {u"card_1_base.png", u"card_2_detail.png", u"card_3_company.png",
                               u"card_4_family.png", u"card_5_remark.png"};
    for (int page = 1; page <= 5; ++page) {
        ClickElement(kCardTabFirst + page - 1);
        // Before each capture the pointer goes to the same point in the dialog and 50 ms pass, so
        // every page is shot under the same pointer state.
        MoveTo(card->GetSafeHwnd(), 300, 400);
        Advance(50);
        const std::u16string path = ScreenshotPath(names[page - 1]);
        ASSERT_TRUE(SaveScreenshot(card->GetSafeHwnd(), path));
        // The saved file is loaded back to check that it holds the whole 528 by 424 window.
        Bitmap b = Bitmap::LoadFile(path);
        EXPECT_EQ(b.Width(), 528);
        EXPECT_EQ(b.Height(), 424);
    }
}

}  // namespace
