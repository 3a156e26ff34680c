// Pictures of the address book window for a person to look at: a department
// listed, search results (by name and by pinyin), filled recipient lists, the smallest and a larger
// window, and both menus open.
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "platform/window/Screenshot.h"
#include "support/BookWindowSupport.h"

using namespace plat;
using booktest::BookTest;

namespace {

// A company's worth of colleagues in a few departments.
std::string MoreColleagues() {
    // Builds SQL for five more shared groups and 54 shared contacts. Names, addresses and mobiles
    // are made from the loop index.
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨",
                              "黄", "赵", "吴", "周", "徐", "孙"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",   "军", "洋",
                           "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞", "平"};
    const char* pinyinSurnames[] = {"wang",  "li",   "zhang", "liu",  "chen", "yang",
                                    "huang", "zhao", "wu",    "zhou", "xu",   "sun"};
    std::string sql =
        "INSERT INTO contact_group_share (id,parent_id,name,type,depth) VALUES "
        "(5,2,'市场部',4,2), (6,2,'财务部',4,2), (7,2,'人力资源部',4,2), (8,1,'上海分公司',4,1),"
        "(9,8,'销售一部',4,2);\n";
    // i % 9 picks the group, so groups 3 gets three of every nine contacts and 4, 6, 7 and 9 get
    // one each, with 5 getting two.
    const int groups[] = {3, 3, 3, 4, 5, 5, 6, 7, 9};
    for (int i = 0; i < 54; ++i) {
        const int s = (i * 7) % 12, g = (i * 5) % 20;
        sql += "INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES (" +
               std::to_string(100 + i) + "," + std::to_string(groups[i % 9]) + ",'" + surnames[s] +
               given[g] + "','" + pinyinSurnames[s] + std::to_string(i) + "@yunfan.cn','1380000" +
               std::to_string(1000 + i) + "',0);\n";
    }
    return sql;
}

}  // namespace

TEST_F(BookTest, ScreenshotsOfTheAddressBook) {
    synctest::ExecSql(db, MoreColleagues());
    OpenFor(7);
    MoveTo(H(), 600, 620);
    // Each picture is checked by reading the saved file back: its size must equal the window's.
    // Advance lets pending timers run first.
    auto shot = [&](const char16_t* name) {
        Advance(50);
        const std::u16string path = ScreenshotPath(name);
        ASSERT_TRUE(SaveScreenshot(H(), path));
        RECT r;
        GetWindowRect(H(), r);
        Bitmap b = Bitmap::LoadFile(path);
        EXPECT_EQ(b.Width(), r.Width()) << Utf16ToUtf8(name);
        EXPECT_EQ(b.Height(), r.Height());
    };

    // Picture one: group 3 listed with its third row selected.
    SelectGroup(3, true);
    ClickRow(book->ContactList(), 2);
    shot(u"book_group.png");

    DoubleClickRow(book->ContactList(), 0);
    ClickRow(book->ContactList(), 1);
    // A shift-click selects rows 1 to 3, added together to To.
    ClickRow(book->ContactList(), 3, MK_SHIFT);
    ClickElement(kBookAddTo);
    ClickRow(book->ContactList(), 5);
    ClickElement(kBookAddCc);
    SelectGroup(4, true);
    ClickRow(book->ContactList(), 0);
    ClickRow(book->ContactList(), 1, MK_SHIFT);
    ClickElement(kBookAddBcc);
    // Clicks a To entry, so the recipients picture shows one selected.
    ClickRow(book->RecipientList(kFieldTo), 1);
    shot(u"book_recipients.png");

    TypeInSearch(u"王");
    shot(u"book_search.png");
    ClickElement(kBookClearSearch);
    // Pinyin: a whole syllable and an initial.
    PickSearchMode(kCmdSearchPinyin);
    TypeInSearch(u"w wei");
    shot(u"book_search_pinyin.png");
    ClickElement(kBookClearSearch);
    // The longest mode name before the count.
    PickFromNextMenu(kCmdSearchAddress);
    ClickElement(kBookSearchMode);
    Pump();
    TypeInSearch(u"zs");
    shot(u"book_search_mode.png");
    ClickElement(kBookClearSearch);
    PickFromNextMenu(kCmdSearchAll);
    ClickElement(kBookSearchMode);
    Pump();

    // The two menus, each pictured on the desktop while it is open.
    auto menuShot = [&](const char16_t* name, auto open) {
        WhenMenuOpens([&](BCMenu& m) {
            Pump();
            const std::u16string path = ScreenshotPath(name);
            Bitmap desktop = CaptureDesktop();
            RECT r;
            GetWindowRect(H(), r);
            Bitmap crop(r.Width(), r.Height());
            {
                Canvas c(crop);
                c.BitBlt(0, 0, r.Width(), r.Height(), desktop, r.left, r.top);
            }
            EXPECT_TRUE(crop.SavePng(path));
            m.Cancel();
        });
        open();
        Pump();
    };
    menuShot(u"book_menu_main.png", [&] { ClickElement(kBookMenu); });
    menuShot(u"book_menu_search.png", [&] { ClickElement(kBookSearchMode); });
    // Search mode back to all before the contact menu picture.
    PickSearchMode(kCmdSearchAll);
    SelectGroup(3, true);
    ClickRow(book->ContactList(), 2);
    menuShot(u"book_menu_contact.png", [&] { RightClickRow(book->ContactList(), 2); });

    // Enlarged to 1280 by 800; the search fills the list with the yunfan addresses.
    SetWindowPos(H(), nullptr, 0, 0, 1280, 800, SWP_NOMOVE | SWP_NOZORDER);
    TypeInSearch(u"yunfan");
    shot(u"book_enlarged.png");
    // Back to 1020 by 644, the size the book first opens at.
    SetWindowPos(H(), nullptr, 0, 0, 1020, 644, SWP_NOMOVE | SWP_NOZORDER);
    ClickElement(kBookClearSearch);
    shot(u"book_minimum.png");
}
