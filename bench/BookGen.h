// Generated address books for the benchmarks: a company tree of departments and
// contacts with Chinese names as the web interface sends them (the newer
// server's reply, ids as texts), and the same rows as the SQL the sqlite3
// command runs for comparison.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/Store/ContactColumns.h"
#include "monitor/Text/JsonValue.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace benchbook {

// Thirty surnames; `MakeBook` builds each name from one of these followed by one or two characters
// of `kGiven`.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                 "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                              "刚", "桂", "英", "华", "玉", "兰", "文", "辉", "鹏", "宇"};
// Jobs are handed out in turn by contact index, so contact 7 gets index 7 % 6 = 1, "经理".
const char* const kJobs[] = {"工程师", "经理", "主管", "专员", "总监", "助理"};

// Group ids run from 1 in order of creation, so a group's id is its position plus one; parent 0
// marks one of the three companies at the top.
struct Group {
    int id;
    int parent;
    std::string name;
};

// `group` holds a `Group` id, not a position; `sortid` is copied unchanged into both replies and
// the SQL.
struct Contact {
    std::string name, email, mobile, company, companyAddress, job, telephone, fax, code;
    int group;
    int sortid;
};

struct Book {
    std::vector<Group> groups;
    std::vector<Contact> contacts;
};

// `groups` departments below three companies, nested up to four levels, and
// `contacts` spread over them.
inline Book MakeBook(size_t contacts, size_t groups, uint32_t seed = 20240601) {
    // The fixed default seed makes equal arguments give the same book on every run and build.
    std::mt19937 rng(seed);
    Book book;
    for (int c = 1; c <= 3; ++c) book.groups.push_back({c, 0, "公司" + std::to_string(c)});
    for (size_t g = 0; g < groups; ++g) {
        // Taking the id from the current size keeps id == position + 1, which the depth table in
        // `ShareInsertSql` indexes by.
        int id = int(book.groups.size()) + 1;
        // A parent among the groups made so far, nearer ones more often.
        std::uniform_int_distribution<int> back(1, std::min<int>(id - 1, 12));
        // `back` lies in [1, min(id-1, 12)], so the parent is always an earlier group at most
        // twelve ids back: the first department, id 4, gets a company (1 to 3), and id 20 gets one
        // of 8 to 19.
        book.groups.push_back({id, id - back(rng), "部门" + std::to_string(id)});
    }
    std::uniform_int_distribution<size_t> surname(0, std::size(kSurnames) - 1);
    std::uniform_int_distribution<size_t> given(0, std::size(kGiven) - 1);
    // Contacts may land in a company as well as in a department, since the range covers every
    // group.
    std::uniform_int_distribution<size_t> group(0, book.groups.size() - 1);
    std::uniform_int_distribution<int> digits(0, 99999999);
    for (size_t i = 0; i < contacts; ++i) {
        Contact c;
        c.name = std::string(kSurnames[surname(rng)]) + kGiven[given(rng)];
        // About two contacts in three get a second given character, when rng() % 3 is nonzero.
        if (rng() % 3) c.name += kGiven[given(rng)];
        c.email = "user" + std::to_string(i) + "@yunfan.example.com";
        // 10000000 + x % 90000000 always has eight digits: x = 95000000 gives 15000000 and the
        // mobile "13815000000".
        c.mobile = "138" + std::to_string(10000000 + digits(rng) % 90000000);
        c.company = "云帆科技股份有限公司";
        c.companyAddress = "北京市海淀区中关村大街27号";
        c.job = kJobs[i % std::size(kJobs)];
        c.telephone = "010-" + std::to_string(10000000 + digits(rng) % 90000000);
        c.fax = "010-88886666";
        c.code = "100080";
        c.group = book.groups[group(rng)].id;
        // Only every seventh contact gets a nonzero order: i = 7 gives 2, i = 14 gives 4, i = 21
        // gives 1; all others, and i = 0, get 0.
        c.sortid = int(i % 7 == 0 ? i % 5 : 0);
        book.contacts.push_back(std::move(c));
    }
    return book;
}

// Nothing inside is escaped; the generated texts hold no quotes or backslashes.
inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A download reply of the newer server.
inline std::string ShareReply(const Book& book) {
    // Group ids, parent ids and each contact's `dep` go out as JSON strings, while address ids are
    // numbers counted from 1.
    std::string out = R"({"ret":0,"msg":"","data":{"groups":[)";
    for (size_t i = 0; i < book.groups.size(); ++i) {
        const Group& g = book.groups[i];
        // Every element but the first is preceded by a comma.
        out += (i ? "," : "") + std::string(R"({"group_id":")") + std::to_string(g.id) +
               R"(","parent_group_id":")" + std::to_string(g.parent) + R"(","name":)" +
               Quoted(g.name) + "}";
    }
    out += R"(],"addresses":[)";
    for (size_t i = 0; i < book.contacts.size(); ++i) {
        const Contact& c = book.contacts[i];
        out += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) + R"(,"name":)" +
               Quoted(c.name) + R"(,"email":)" + Quoted(c.email) + R"(,"mobile":)" +
               Quoted(c.mobile) +
               R"(,"msn":"","qq":"","homepage":"","country":"","city":"","address":"",)"
               R"("telephone":"","postcode":"","company":)" +
               Quoted(c.company) + R"(,"company_address":)" + Quoted(c.companyAddress) +
               R"(,"job":)" + Quoted(c.job) + R"(,"company_telephone":)" + Quoted(c.telephone) +
               R"(,"company_fax":)" + Quoted(c.fax) + R"(,"company_code":)" + Quoted(c.code) +
               R"(,"remark":"","sortid":)" + std::to_string(c.sortid) + R"(,"dep":")" +
               std::to_string(c.group) + "\"}";
    }
    // Closes the addresses array, the data object and the root.
    return out + "]}}";
}

// A private download: the same contacts, each in its group by groupIds.
inline std::string PrivateReply(const Book& book) {
    std::string out = R"({"ret":0,"msg":"","data":{"groups":[)";
    for (size_t i = 0; i < book.groups.size(); ++i) {
        const Group& g = book.groups[i];
        // Ids are shifted up by one, but a top group's parent stays 0: group 4 under company 2
        // becomes 5 under 3, and company 1 becomes 2 under 0.
        out += (i ? "," : "") + std::string(R"({"group_id":)") + std::to_string(g.id + 1) +
               R"(,"parent_group_id":)" + std::to_string(g.parent ? g.parent + 1 : 0) +
               R"(,"name":)" + Quoted(g.name) + "}";
    }
    out += R"(],"addresses":[)";
    for (size_t i = 0; i < book.contacts.size(); ++i) {
        const Contact& c = book.contacts[i];
        out += (i ? "," : "") + std::string(R"({"name":)") + Quoted(c.name) + R"(,"email":)" +
               Quoted("friend" + std::to_string(i) + "@qq.com") + R"(,"mobile":)" +
               Quoted(c.mobile) + R"(,"groupIds":[)" + std::to_string(c.group + 1) + "]}";
    }
    return out + "]}}";
}

// The same rows as StoreShareBook writes them, as one transaction for the
// sqlite3 command, with the store's speed settings.
inline std::string ShareInsertSql(const Book& book) {
    // The root shared group takes id 1 at depth 0, so every generated group is shifted up by one
    // and a company (parent 0) hangs below it as parent 1.
    std::string out =
        "PRAGMA cache_size = 8000;\nPRAGMA synchronous = OFF;\nPRAGMA temp_store = MEMORY;\n"
        "BEGIN;\nDELETE FROM contact_group_share;\nDELETE FROM contact_share;\n"
        "INSERT INTO contact_group_share(id,parent_id,name,type,depth) "
        "VALUES(1,0,'公司共享通讯录',4,0);\n";
    // Indexed by group id; a parent always comes before its children, so its depth is already set:
    // a company gets 1 and a department under it gets 2.
    std::vector<int> depth(book.groups.size() + 2, 0);
    for (const Group& g : book.groups) {
        depth[size_t(g.id)] = g.parent == 0 ? 1 : depth[size_t(g.parent)] + 1;
        out += "INSERT INTO contact_group_share(id,parent_id,name,type,depth) VALUES(" +
               std::to_string(g.id + 1) + "," + std::to_string(g.parent + 1) + ",'" + g.name +
               "',4," + std::to_string(depth[size_t(g.id)]) + ");\n";
    }
    // The text columns in the table's order; the ones the sync fills from
    // what these books hold are set.
    std::vector<std::string> texts(kContactTextCount);
    // Each row's values are NULL, the shifted group id, 0, every text column in table order, then
    // the sortid.
    const std::string insert = "INSERT INTO contact_share(" +
                               plat::Utf16ToUtf8(ContactColumnList(true)) + ") VALUES(NULL,";
    for (const Contact& c : book.contacts) {
        // The same `texts` vector serves every contact; only these columns are overwritten, so the
        // rest stay empty.
        texts[ContactTextIndex(u"name")] = c.name;
        texts[ContactTextIndex(u"mobile")] = c.mobile;
        texts[ContactTextIndex(u"email")] = c.email;
        texts[ContactTextIndex(u"company_name")] = c.company;
        texts[ContactTextIndex(u"company_post")] = c.job;
        texts[ContactTextIndex(u"company_code")] = c.code;
        texts[ContactTextIndex(u"company_address")] = c.companyAddress;
        texts[ContactTextIndex(u"company_tel")] = c.telephone;
        texts[ContactTextIndex(u"company_fax")] = c.fax;
        out += insert + std::to_string(c.group + 1) + ",0";
        // Texts go in single quotes without escaping; the generated values contain none.
        for (const std::string& t : texts) out += ",'" + t + "'";
        out += "," + std::to_string(c.sortid) + ");\n";
    }
    return out + "COMMIT;\n";
}

inline std::u16string TemplateDb() {
    return plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"Address.db");
}

// Returns the root's "data" member, or an empty value when the reply has none.
inline CJsonValue DataOf(const std::string& reply) {
    CJsonValue root = CJsonValue::Parse(plat::Utf8ToUtf16(reply));
    for (const CJsonValue& m : root.Members())
        if (m.Name() == u"data") return m;
    return CJsonValue();
}

// A fresh copy of the template holding the books as the sync stores them.
inline bool StoredBooks(const Book& shared, const Book& personal, const std::u16string& path) {
    // The template is copied first; the result only reports whether that copy succeeded, and both
    // books are then stored into the same file, shared before personal.
    if (!plat::CopyFile(TemplateDb(), path, false)) return false;
    StoreShareBook(DataOf(ShareReply(shared)), path, 1);
    StorePersonalBook(DataOf(PrivateReply(personal)), path, 1);
    return true;
}

}  // namespace benchbook
