// The --json forms against the table forms, on the generated company after a
// sign-in: the same rows in the same order with the same texts (a table cell
// may be cut with "…"), and the counts of the closing lines. The JSON is read
// with the test support's own parser.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/Mailsim.h"
#include "tools/quillnet/Pty/SignedInBook.h"

namespace {

// The account signed in for every fixture test and the first argument of each listing command; the
// logins test expects it to be the only saved login.
const char kAccount[] = "demo@yunfan.example.com";

// A function-local static, so the company is generated and signed in once, on first use, and every
// test in the process shares it. JsonOutputTest::SetUp checks Error() before any test uses it.
qntest::SignedInBook& Company() {
    static qntest::SignedInBook book(
        kAccount, "demo1234",
        {"python3", std::string(QN_SOURCE_DIR) + "/tools/mailsim/make_company.py", "--contacts",
         "200"},
        {"--config", "BOOKS/mailsim.json"});
    return book;
}

// getline splits at '\n' and gives no empty element for a final newline, so "a\nb\n" gives two
// lines; a '\r' would stay in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Columns on a terminal: two for the wide East Asian characters.
int Width(char32_t c) { return c >= 0x2E80 && c != U'…' ? 2 : 1; }

// Decodes UTF-8 to code points by way of UTF-16, joining a high surrogate with the unit after it.
// For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the
// very end is kept as it is.
std::u32string Wide32(const std::string& utf8) {
    const std::u16string u16 = plat::Utf8ToUtf16(utf8);
    std::u32string out;
    for (size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
        out += c;
    }
    return out;
}

// The cells of a table line, cut at the columns where the header's cells start.
std::vector<std::string> Cells(const std::string& line, const std::vector<int>& starts) {
    // One cell per header start. A character goes to the cell of the last start at or before the
    // column it begins on.
    std::vector<std::u32string> cells(starts.size());
    int column = 0;
    for (char32_t c : Wide32(line)) {
        // Scans down from the last start. With starts {0, 10, 30, 40}, column 12 gives k = 1, and
        // any column below 10 falls to cell 0.
        size_t k = starts.size() - 1;
        while (k > 0 && column < starts[k]) --k;
        cells[k] += c;
        // Columns advance by display width, so a Chinese character moves the next character two
        // columns on, as it does on the terminal.
        column += Width(c);
    }
    std::vector<std::string> out;
    // Trailing padding is dropped, and each cell goes back to UTF-8 through UTF-16, re-splitting
    // code points above the BMP into pairs.
    for (auto& cell : cells) {
        while (!cell.empty() && cell.back() == U' ') cell.pop_back();
        std::u16string u16;
        for (char32_t c : cell) {
            if (c >= 0x10000) {
                // For example, 0x1F600 gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
                u16 += char16_t(0xD800 + ((c - 0x10000) >> 10));
                u16 += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                u16 += char16_t(c);
            }
        }
        out.push_back(plat::Utf16ToUtf8(u16));
    }
    return out;
}

// A cell shows the text, or its start and "…".
void ExpectCell(const std::string& cell, const std::string& text, const std::string& where) {
    const std::string ellipsis = "…";
    // The 3 is the UTF-8 byte length of "…". rfind(prefix, 0) == 0 is a starts-with test.
    if (cell.size() >= ellipsis.size() && cell.compare(cell.size() - 3, 3, ellipsis) == 0) {
        EXPECT_EQ(text.rfind(cell.substr(0, cell.size() - 3), 0), 0u) << where;
        // The text must be longer than the shown prefix. Text "abcdef" with cell "abc…" passes,
        // since 6 > 3.
        EXPECT_GT(text.size(), cell.size() - 3) << where;
    } else {
        EXPECT_EQ(cell, text) << where;
    }
}

// Every check here is non-fatal. On failure, the caller still gets a node (default or partly
// parsed), and its later lookups run on it.
qntest::JsonNode Json(const qntest::QuillnetResult& run) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    qntest::JsonNode node;
    EXPECT_TRUE(qntest::ParseJson(run.out, node)) << run.out;
    return node;
}

// The table form and the JSON form of one listing command: the rows, cell by
// cell, and the closing line's count; the JSON document is returned.
qntest::JsonNode CompareContacts(std::vector<std::string> args, const std::string& closing) {
    // The arguments joined with trailing blanks, put in front of every failure message so that the
    // failing command shows.
    const std::string where = [&] {
        std::string s;
        for (const auto& a : args) s += a + " ";
        return s;
    }();
    // The table run comes first; then the same arguments plus --json. args is a copy, so the
    // caller's vector is not changed.
    const qntest::QuillnetResult table = Company().Run(args);
    EXPECT_EQ(table.exitCode, 0) << where << table.err;
    args.push_back("--json");
    const qntest::JsonNode json = Json(Company().Run(args));
    const auto& contacts = json["contacts"].items;

    std::vector<std::string> lines = Lines(table.out);
    // A leading "no group is selected" line must go with a null group in the JSON. It is dropped,
    // so the lines left are the header, one line per contact and the closing line.
    if (!lines.empty() && lines[0].rfind("no group is selected", 0) == 0) {
        EXPECT_EQ(json["group"].kind, qntest::JsonNode::kNull);
        lines.erase(lines.begin());
    }
    // Header plus rows plus closing line. On a mismatch, comparing row by row would pair the wrong
    // lines, so the function returns early.
    EXPECT_EQ(lines.size(), contacts.size() + 2) << where << "\n" << table.out;
    if (lines.size() != contacts.size() + 2) return json;
    std::vector<int> starts;
    int column = 0;
    // Finds the display column where each header title starts, counting wide characters as two.
    // The title order matches the keys at 134. For example, a header "姓名" followed by two blanks
    // puts the next title at column 2×2+2 = 6.
    for (const char* head : {"姓名", "电子邮件地址", "部门", "公司"}) {
        const std::u32string header = Wide32(lines[0]), wanted = Wide32(head);
        const size_t at = header.find(wanted, 0);
        column = 0;
        for (size_t i = 0; i < at; ++i) column += Width(header[i]);
        starts.push_back(column);
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
        // Row i of the JSON is line i+1, after the header.
        const std::vector<std::string> cells = Cells(lines[i + 1], starts);
        const char* keys[] = {"name", "email", "department", "company"};
        for (size_t k = 0; k < 4; ++k)
            ExpectCell(cells[k], contacts[i][keys[k]].text, where + "row " + std::to_string(i));
    }
    const std::string count = std::to_string(contacts.size());
    EXPECT_EQ(json["count"].Int(), static_cast<long long>(contacts.size()));
    // The first 'N' of the closing template is replaced by the count. "N contacts" with 12 rows
    // must read "12 contacts".
    EXPECT_EQ(lines.back(),
              closing.substr(0, closing.find('N')) + count + closing.substr(closing.find('N') + 1))
        << where;
    return json;
}

class JsonOutputTest : public ::testing::Test {
protected:
    // Stops each test first if generating the company or signing in failed.
    void SetUp() override { ASSERT_EQ(Company().Error(), ""); }
};

// The table has one line per saved login plus one more line. Each login line is rebuilt from the
// account and two yes/no flags.
TEST_F(JsonOutputTest, LoginsHoldTheTableRowsAndNoPassword) {
    const qntest::QuillnetResult table = Company().Run({"logins"});
    const qntest::QuillnetResult json = Company().Run({"logins", "--json"});
    const qntest::JsonNode node = Json(json);
    const auto& logins = node["logins"].items;
    const std::vector<std::string> lines = Lines(table.out);
    ASSERT_EQ(lines.size(), logins.size() + 1);
    ASSERT_EQ(logins.size(), 1u);
    for (size_t i = 0; i < logins.size(); ++i)
        EXPECT_EQ(lines[i], logins[i]["account"].text + "  记住密码:" +
                                (logins[i]["rememberPassword"].boolean ? "是" : "否") +
                                "  自动登录:" + (logins[i]["autoLogin"].boolean ? "是" : "否"));
    EXPECT_EQ(logins[0]["account"].text, kAccount);
    EXPECT_EQ(json.out.find("demo1234"), std::string::npos);
    // No key or text may end in lowercase "password" before a quote. "rememberPassword" passes
    // because of its capital P.
    EXPECT_EQ(json.out.find("password\""), std::string::npos);
}

TEST_F(JsonOutputTest, GroupsFollowTheTreeLineByLine) {
    const qntest::QuillnetResult table = Company().Run({"groups", kAccount});
    const qntest::JsonNode json = Json(Company().Run({"groups", kAccount, "--json"}));
    const auto& groups = json["groups"].items;
    const std::vector<std::string> lines = Lines(table.out);
    ASSERT_EQ(lines.size(), groups.size() + 1) << table.out;
    ASSERT_GT(groups.size(), 40u);
    int selected = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const qntest::JsonNode& g = groups[i];
        // The mark is two blanks for a group without children, "- " when it is expanded and "+ "
        // when it is collapsed. A level-2 collapsed parent starts with four blanks and "+ ".
        const char* mark = g["children"].Int() == 0 ? "  " : g["expanded"].boolean ? "- " : "+ ";
        const std::string line = std::string(size_t(g["level"].Int()) * 2, ' ') + mark +
                                 g["name"].text + "  [" + std::to_string(g["id"].Int()) + "]" +
                                 (g["company"].boolean ? "  (company)" : "") +
                                 (g["selected"].boolean ? "  *" : "");
        EXPECT_EQ(lines[i], line);
        selected += g["selected"].boolean ? 1 : 0;
        // A parent is the nearest row above one level up.
        if (g["level"].Int() > 0) {
            size_t p = i;
            while (p > 0 && groups[--p]["level"].Int() != g["level"].Int() - 1) {
            }
            EXPECT_EQ(g["parent"].Int(), groups[p]["id"].Int()) << lines[i];
        } else {
            EXPECT_EQ(g["parent"].kind, qntest::JsonNode::kNull);
        }
    }
    // Exactly one group is marked as the one the address book opens on.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(lines.back(), std::to_string(json["privateGroups"].Int()) + " private and " +
                                std::to_string(json["sharedGroups"].Int()) +
                                " shared groups; [id] for list and search, * the group the "
                                "address book opens on");
}

TEST_F(JsonOutputTest, ListsLettersAndSearchesHoldTheTableRows) {
    // Groups from the tree: the selected private group, and a department and a
    // company of the shared book.
    const qntest::JsonNode groups = Json(Company().Run({"groups", kAccount, "--json"}));
    std::vector<std::vector<std::string>> lists;
    int deep = 0;
    for (const auto& g : groups["groups"].items) {
        const std::string id = std::to_string(g["id"].Int());
        if (!g["shared"].boolean && g["level"].Int() == 1) lists.push_back({"list", kAccount, id});
        // Collects every shared company, plus the first four shared level-3 groups. When company
        // is true, the || skips ++deep, so deep counts only level-3 groups that are not companies.
        if (g["shared"].boolean && (g["company"].boolean || (g["level"].Int() == 3 && ++deep <= 4)))
            lists.push_back({"list", kAccount, id, "--shared"});
    }
    // Every private level-1 group is collected too, and at least ten commands must result.
    ASSERT_GE(lists.size(), 10u);
    size_t rows = 0;
    for (const auto& args : lists)
        rows += CompareContacts(args, "N contacts")["contacts"].items.size();
    EXPECT_GT(rows, 30u);

    // The group id of the last command collected, used for the letter filters and the scoped
    // search.
    const std::string department = lists.back()[2];
    // The letter filters "all", a lowercase letter, an uppercase letter and "other", each compared
    // table against JSON.
    for (const char* letter : {"all", "w", "Z", "other"})
        CompareContacts({"letter", kAccount, department, letter, "--shared"}, "N contacts");

    const std::string found = "搜索到联系人 N 个！";
    const qntest::JsonNode wang = CompareContacts({"search", kAccount, "王"}, found);
    EXPECT_GT(wang["found"].Int(), 10);
    EXPECT_EQ(wang["found"].Int(), static_cast<long long>(wang["contacts"].items.size()));
    // A plain search is made in the private book, so the JSON's group is not shared.
    EXPECT_EQ(wang["group"]["shared"].boolean, false);
    CompareContacts({"search", kAccount, "yunfan", "--mode", "2"}, found);
    EXPECT_GT(CompareContacts({"search", kAccount, "wj", "--mode", "3"}, found)["found"].Int(), 0);
    CompareContacts({"search", kAccount, "张", "--mode", "1", "--group", department, "--shared"},
                    found);
    // No match gives 0 found: a table with only the header and the closing line.
    EXPECT_EQ(CompareContacts({"search", kAccount, "no such name"}, found)["found"].Int(), 0);
}

// The pinyin mode finds what the address book window's directory finds, in
// its order: quillnet and the window search the same way.
TEST_F(JsonOutputTest, PinyinSearchGivesTheWindowsRowsInItsOrder) {
    // The window's directory opens the address database of the same folder quillnet uses, so both
    // search the same data.
    plat::SetProgramFolder(plat::Utf8ToUtf16(Company().Folder()));
    CContactDirectory window(AddressDbPathOf(plat::Utf8ToUtf16(kAccount)));
    window.LoadGroupTrees();
    size_t found = 0;
    // Searches by full pinyin, initials, mixed forms, and forms with a blank or apostrophe between
    // syllables.
    for (const char* text : {"wj", "zhang", "wangj", "li na", "l'n", "chen", "zhangs", "x"}) {
        SCOPED_TRACE(text);
        const qntest::JsonNode json =
            CompareContacts({"search", kAccount, text, "--mode", "3"}, "搜索到联系人 N 个！");
        // The window's search result must equal the JSON's found count. Its rows are then compared
        // with the JSON's contacts by name and email, in order.
        ASSERT_EQ(window.OnEnChangeEditSearch(plat::Utf8ToUtf16(text), true, kSearchPinyin),
                  json["found"].Int());
        const auto& contacts = json["contacts"].items;
        ASSERT_EQ(window.Rows().size(), contacts.size());
        for (size_t i = 0; i < contacts.size(); ++i) {
            EXPECT_EQ(plat::Utf16ToUtf8(window.Rows()[i].record->name), contacts[i]["name"].text);
            EXPECT_EQ(plat::Utf16ToUtf8(window.Rows()[i].record->email), contacts[i]["email"].text);
        }
        found += contacts.size();
    }
    EXPECT_GT(found, 20u);
}

// Every character of the texts survives the JSON form: the export book's
// mobiles hold quotes, backslashes, tabs, line breaks and characters outside
// the BMP, its group names quotes and backslashes.
TEST(JsonOutputTexts, EveryCharacterOfTheTextsSurvives) {
    qntest::SignedInBook& book = qntest::ExportBook();
    ASSERT_EQ(book.Error(), "");
    std::string bytes;
    // The export book's shared book as stored on disk is the reference for the mobiles.
    ASSERT_TRUE(plat::ReadFile(plat::Utf8ToUtf16(book.Books() + "/shared.json"), bytes));
    qntest::JsonNode shared;
    ASSERT_TRUE(qntest::ParseJson(bytes, shared));
    // Keys are cut at the first blank or ';', so an address with a name or a list after it maps by
    // its first address alone.
    std::map<std::string, std::string> mobiles;  // first address to mobile
    for (const auto& c : shared["contacts"].items)
        mobiles[c["email"].text.substr(0, c["email"].text.find_first_of(" ;"))] = c["mobile"].text;

    const qntest::QuillnetResult run =
        book.Run({"search", book.Account(), "@quillnet.test", "--mode", "2", "--json"});
    const qntest::JsonNode json = Json(run);
    size_t compared = 0, tricky = 0;
    std::set<std::string> departments;
    for (const auto& c : json["contacts"].items) {
        departments.insert(c["department"].text);
        // Only shared contacts have a counterpart in shared.json.
        if (!c["shared"].boolean) continue;
        // The list shows the text before the first ";", blanks and all.
        const std::string first = c["email"].text.substr(0, c["email"].text.find(' '));
        ASSERT_EQ(mobiles.count(first), 1u) << c["email"].text;
        EXPECT_EQ(c["mobile"].text, mobiles[first]);
        ++compared;
        // Counts mobiles holding a quote, backslash, CR, LF or tab, the characters JSON has to
        // escape.
        tricky += c["mobile"].text.find_first_of("\"\\\r\n\t") != std::string::npos;
    }
    EXPECT_EQ(compared, 70u);
    EXPECT_GT(tricky, 20u);
    // Group names with a comma, backslash or quotes must come through unchanged.
    EXPECT_EQ(departments.count("测试,质量 \\ QA"), 1u);
    EXPECT_EQ(departments.count("云帆科技, \"总部\""), 1u);
}

}  // namespace
