#include "monitor/AddressBookSync/StoreBook.h"

#include <array>
#include <atomic>
#include <charconv>
#include <climits>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "monitor/AddressBookSync/BatchPipe.h"
#include "monitor/AddressBookSync/ReplyStream.h"
#include "monitor/Files/Log.h"
#include "monitor/Store/ContactColumns.h"
#include "monitor/Store/SqlText.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Store/SqliteStatement.h"
#include "monitor/Text/JsonValue.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace {

std::atomic<StoreRowHook> g_rowHook{nullptr};

const char16_t kShareGroupTable[] = u"contact_group_share";
const char16_t kSelfGroupTable[] = u"contact_group_self";
const char16_t kShareContactTable[] = u"contact_share";
const char16_t kSelfContactTable[] = u"contact_self";

const char16_t kSharedRootName[] = u"公司共享通讯录";
const char16_t kPrivateRootName[] = u"私有通讯录";

const char16_t kShareGroupInsert[] =
    u"INSERT INTO contact_group_share(id,parent_id,name,type,depth) VALUES(%lu,%lu,'%s',%lu,%lu);";
const char16_t kSelfGroupInsert[] =
    u"INSERT INTO contact_group_self(id,parent_id,name,type,depth) VALUES(%lu,%lu,'%s',%lu,%lu);";

constexpr char16_t kShareContactInsert[] =
    u"INSERT INTO "
    u"contact_share(id,cg_id,call_number,call_time,name,alias,\t\t\t\t\t\t\t\t\t\tmobile,email,sex,"
    u"birthday,country,province,city,code,address,tel,fax,qq,msn,favorite,other,website,"
    u"\t\t\t\t\t\t\t\t\t\tcompany_name,company_department,company_post,company_country,company_"
    u"province,company_city,company_code,company_address,company_tel,company_fax,company_other,"
    u"company_website,\t\t\t\t\t\t\t\t\t\tfamily_country,family_province,family_city,family_code,"
    u"family_address,family_tel,family_fax,family_other,family_member,family_anniversary,remark,"
    u"sortid) \t\t\t\t\t\t\t\t\t\tVALUES(NULL,%lu,%lu,'%s','%s','%s',\t\t\t\t\t\t\t\t\t\t'%s','%"
    u"s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',"
    u"\t\t\t\t\t\t\t\t\t\t'%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',"
    u"\t\t\t\t\t\t\t\t\t\t'%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',%lu);";
constexpr char16_t kSelfContactInsert[] =
    u"INSERT INTO "
    u"contact_self(id,cg_id,call_number,call_time,name,alias,\t\t\t\t\t\t\t\t\t\t\t\t  mobile,"
    u"email,sex,birthday,country,province,city,code,address,tel,fax,qq,msn,favorite,other,"
    u"website,\t\t\t\t\t\t\t\t\t\t\t\t  company_name,company_department,company_post,company_"
    u"country,company_province,company_city,company_code,company_address,company_tel,company_"
    u"fax,company_other,company_website,\t\t\t\t\t\t\t\t\t\t\t\t  family_country,family_"
    u"province,family_city,family_code,family_address,family_tel,family_fax,family_other,family_"
    u"member,family_anniversary,remark) \t\t\t\t\t\t\t\t\t\t\t\t  "
    u"VALUES(NULL,%lu,%lu,'%s','%s','%s',\t\t\t\t\t\t\t\t\t\t\t\t  '%s','%s','%s','%s','%s','%"
    u"s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',\t\t\t\t\t\t\t\t\t\t\t\t  '%s','%s',"
    u"'%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',\t\t\t\t\t\t\t\t\t\t\t\t  '%s','%s','%"
    u"s','%s','%s','%s','%s','%s','%s','%s','%s');";
// The texts are fixed; they must name the table's columns all the same.
static_assert(InsertMatchesContactColumns(kShareContactInsert, true));
static_assert(InsertMatchesContactColumns(kSelfContactInsert, false));

// The contact members the tables keep.
enum Field {
    kName,
    kEmail,
    kMobile,
    kMsn,
    kQq,
    kHomepage,
    kCountry,
    kCity,
    kAddress,
    kTelephone,
    kPostcode,
    kCompany,
    kCompanyAddress,
    kJob,
    kCompanyTelephone,
    kCompanyFax,
    kCompanyCode,
    kRemark,
    kFieldCount
};

// The members by their field.
constexpr std::u16string_view kMemberNames[kFieldCount] = {
    u"name",
    u"email",
    u"mobile",
    u"msn",
    u"qq",
    u"homepage",
    u"country",
    u"city",
    u"address",
    u"telephone",
    u"postcode",
    u"company",
    u"company_address",
    u"job",
    u"company_telephone",
    u"company_fax",
    u"company_code",
    u"remark",
};

const std::unordered_map<std::u16string_view, Field>& FieldNames() {
    static const std::unordered_map<std::u16string_view, Field> names = [] {
        std::unordered_map<std::u16string_view, Field> byName;
        for (size_t f = 0; f < kFieldCount; ++f) byName.emplace(kMemberNames[f], Field(f));
        return byName;
    }();
    return names;
}

// The member's field, or kFieldCount. Names are told apart by their length
// and first letter before one comparison: this runs for every member of every
// contact.
Field FieldOf(std::u16string_view name) {
    struct Entry {
        std::u16string_view name;
        Field field;
    };
    static const auto table = [] {
        std::vector<std::vector<Entry>> byLength(20);
        for (const auto& [n, f] : FieldNames()) byLength[n.size()].push_back({n, f});
        return byLength;
    }();
    if (name.size() >= table.size()) return kFieldCount;
    for (const Entry& e : table[name.size()])
        if (e.name.front() == name.front() && e.name == name) return e.field;
    return kFieldCount;
}

constexpr size_t kTextColumnCount = kContactTextCount;

// The text columns of both contact inserts, in statement order: the member
// that fills each, or kFieldCount for a column left empty.
constexpr auto kTextColumns = [] {
    std::array<Field, kTextColumnCount> fields{};
    for (size_t k = 0; k < kTextColumnCount; ++k) {
        fields[k] = kFieldCount;
        for (size_t f = 0; f < kFieldCount; ++f)
            if (ContactTextColumn(k).member == kMemberNames[f]) fields[k] = Field(f);
    }
    return fields;
}();

// Every member the sync keeps has its column.
static_assert([] {
    for (size_t f = 0; f < kFieldCount; ++f) {
        size_t columns = 0;
        for (Field g : kTextColumns) columns += g == Field(f) ? 1 : 0;
        if (columns != 1) return false;
    }
    return true;
}());

// A statement format cut at its "%s" and "%lu" placeholders, filled by plain
// concatenation: a book's inserts are the bulk of a sync, and the result is
// the same text the printf-style format gives.
class StatementText {
public:
    explicit StatementText(std::u16string_view format) {
        size_t start = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != u'%') continue;
            size_t length = format.compare(i, 3, u"%lu") == 0 ? 3 : 2;
            m_pieces.emplace_back(format.substr(start, i - start));
            m_fixed += i - start;
            start = i + length;
            i = start - 1;
        }
        m_pieces.emplace_back(format.substr(start));
        m_fixed += format.size() - start;
    }

    size_t Placeholders() const { return m_pieces.size() - 1; }

    void Fill(const std::u16string_view* values, std::u16string& out) const {
        size_t length = m_fixed;
        for (size_t k = 0; k < Placeholders(); ++k) length += values[k].size();
        out.clear();
        out.reserve(length);
        for (size_t k = 0; k < Placeholders(); ++k) {
            out += m_pieces[k];
            out += values[k];
        }
        out += m_pieces.back();
    }

private:
    std::vector<std::u16string_view> m_pieces;
    size_t m_fixed = 0;
};

// "%lu" of a 32-bit value.
struct NumberText {
    explicit NumberText(uint32_t value) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        length = size_t(end - digits);
        for (size_t i = 0; i < length; ++i) text[i] = char16_t(digits[i]);
    }
    std::u16string_view View() const { return {text, length}; }
    char16_t text[16];
    size_t length;
};

void CountRow(const char16_t* table, size_t& rows) {
    ++rows;
    if (StoreRowHook hook = g_rowHook.load()) hook(table, rows);
}

// The insert of a format with its placeholders as bound parameters.
std::u16string BoundText(std::u16string_view format) {
    std::u16string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 4, u"'%s'") == 0) {
            text += u'?';
            i += 3;
        } else if (format.compare(i, 3, u"%lu") == 0) {
            text += u'?';
            i += 2;
        } else {
            text += format[i];
        }
    }
    return text;
}

// A row the table refuses (a duplicate id, a value beyond SQLite's limits) is
// skipped; any other failure means the book cannot be stored.
bool RowRefused(int code) {
    code &= 0xff;
    return code == SQLITE_CONSTRAINT || code == SQLITE_TOOBIG || code == SQLITE_MISMATCH ||
           code == SQLITE_RANGE;
}

enum class RowResult { kInserted, kSkipped, kStop };

// Runs the book's statements inside one transaction. The first failure that is
// not a single refused row ends it: the previous book stays whole, and the
// caller learns why.
class BookWriter {
public:
    explicit BookWriter(CSqlite& db) : m_db(db) {}

    bool Begin() {
        if (m_db.Exec(u"BEGIN;") == 0) return true;
        Fail();
        return false;
    }

    bool Exec(const std::u16string& statement) {
        if (m_result != 0) return false;
        if (m_db.Exec(statement) == 0) return true;
        Fail();
        return false;
    }

    // `text` builds the statement as text for the log, only on a failure.
    template <typename Text>
    RowResult Insert(CSqliteStatement& insert, Text text) {
        if (m_result != 0) return RowResult::kStop;
        int rc = insert.Run();
        if (rc == 0) return RowResult::kInserted;
        m_db.ReportFailure(text());
        insert.Reset();
        if (RowRefused(rc) && m_db.InTransaction()) {
            ++m_dropped;
            return RowResult::kSkipped;
        }
        Fail(rc);
        return RowResult::kStop;
    }

    bool Prepared(const CSqliteStatement& statement) {
        if (statement.Status() == 0) return true;
        Fail(statement.Status());
        return false;
    }

    bool Broken() const { return m_result != 0; }

    // A row of the reply that is not stored (refused, or without a usable id).
    void Drop() { ++m_dropped; }
    size_t Dropped() const { return m_dropped; }

    // 0 when the book was committed; else the SQLite code of the failure.
    int End() {
        if (m_result == 0 && m_db.Exec(u"COMMIT;") != 0) Fail();
        return m_result;
    }

private:
    void Fail(int code = 0) {
        if (m_result != 0) return;
        if (code == 0 && m_db.Connection()) code = sqlite3_extended_errcode(m_db.Connection());
        m_result = code != 0 ? code & 0xff : SQLITE_ERROR;
        if (m_db.InTransaction()) m_db.Exec(u"ROLLBACK;");
        WRITE_LOG(u"address book not stored, the previous one is kept\r\n");
    }

    CSqlite& m_db;
    int m_result = 0;
    size_t m_dropped = 0;
};

struct ContactTexts {
    std::u16string_view fields[kFieldCount];

    // Takes the member when it is one of the kept texts. The view lives as
    // long as the contact's value.
    bool Take(const CJsonValue& member) {
        const Field f = FieldOf(member.Name());
        if (f == kFieldCount) return false;
        fields[f] = member.AsStringView();
        return true;
    }
};

// The statement text of a failed insert as the log has always shown it: the
// values formatted in, texts quoted.
std::u16string FailedInsertText(const StatementText& format, const std::u16string_view* values,
                                size_t count, const bool* quoted) {
    std::vector<std::u16string> owned(count);
    std::vector<std::u16string_view> views(count);
    for (size_t k = 0; k < count; ++k) {
        if (quoted[k]) {
            owned[k] = SqlQuote(values[k]);
            views[k] = owned[k];
        } else {
            views[k] = values[k];
        }
    }
    std::u16string text;
    format.Fill(views.data(), text);
    return text;
}

bool IsArrayMember(const CJsonValue& member, std::u16string_view name) {
    return member.Name() == name && member.Type() == CJsonValue::kArray;
}

// Hands `take` a copy of each object element of a book's array, until it
// returns false: from the reply in memory, or for an outline's array from the
// reply file. A copy of our own expands the element and frees it again at once.
template <typename Take>
void ForEachObject(const CJsonValue& array, CReplyArrays* arrays, Take take) {
    uint32_t ordinal;
    if (arrays && CReplyArrays::Ordinal(array, ordinal)) {
        arrays->ForEachObject(ordinal, take);
        return;
    }
    for (const CJsonValue& shared : array.Members()) {
        if (shared.Type() != CJsonValue::kObject) continue;
        CJsonValue value = shared;
        if (!take(value)) return;
    }
}

// One book's group table: its statements, its root row, the type of its rows.
struct GroupTable {
    const char16_t* name;
    const char16_t* remove;
    const char16_t* insert;
    const char16_t* rootName;
    uint32_t rootType;
    uint32_t type;
};

const GroupTable kShareGroups = {kShareGroupTable,  u"DELETE FROM contact_group_share;",
                                 kShareGroupInsert, kSharedRootName,
                                 4,                 4};
const GroupTable kSelfGroups = {kSelfGroupTable,  u"DELETE FROM contact_group_self;",
                                kSelfGroupInsert, kPrivateRootName,
                                0,                1};

struct GroupRow {
    uint32_t id = 0;
    uint32_t parent = 0;  // the parent's row id
    std::u16string_view name;
};

// Replaces a group table: the root row, then one row per group object that
// `read` turns into a row (it may skip one). Each row's depth is one more than
// its parent's row, 0 when that row does not exist (yet). The rows of the
// table are exactly those inserted here, so their depths are known without
// asking the table.
template <typename Read>
void ReplaceGroups(BookWriter& w, CSqlite& db, const CJsonValue& groups, CReplyArrays* arrays,
                   const GroupTable& table, Read read) {
    if (!w.Exec(table.remove)) return;
    const StatementText format(table.insert);
    CSqliteStatement insert(db, BoundText(table.insert));
    if (!w.Prepared(insert)) return;
    std::unordered_map<uint32_t, uint32_t> depths;
    size_t rows = 0;
    auto add = [&](uint32_t id, uint32_t parent, std::u16string_view name, uint32_t type,
                   uint32_t depth) {
        insert.BindInt(1, id);
        insert.BindInt(2, parent);
        insert.BindText(3, name);
        insert.BindInt(4, type);
        insert.BindInt(5, depth);
        RowResult r = w.Insert(insert, [&] {
            NumberText i(id), p(parent), t(type), d(depth);
            const std::u16string_view values[] = {i.View(), p.View(), name, t.View(), d.View()};
            const bool quoted[] = {false, false, true, false, false};
            return FailedInsertText(format, values, 5, quoted);
        });
        if (r == RowResult::kInserted) {
            depths.emplace(id, depth);
            CountRow(table.name, rows);
        }
        return r != RowResult::kStop;
    };
    // The top-level groups hang below id 1: the root takes it explicitly, so
    // that it does not depend on how the table numbers its rows.
    if (!add(1, 0, table.rootName, table.rootType, 0)) return;
    ForEachObject(groups, arrays, [&](const CJsonValue& group) {
        GroupRow row;
        if (!read(group, row)) {
            w.Drop();
            return true;
        }
        auto parent = depths.find(row.parent);
        uint32_t depth = parent == depths.end() ? 0 : parent->second + 1;
        return add(row.id, row.parent, row.name, table.type, depth);
    });
}

void StoreShareGroups(BookWriter& w, CSqlite& db, const CJsonValue& groups, CReplyArrays* arrays,
                      int serverType) {
    ReplaceGroups(w, db, groups, arrays, kShareGroups,
                  [serverType](const CJsonValue& group, GroupRow& row) {
                      uint32_t id = 0, parent = 0;
                      for (const CJsonValue& m : group.Members()) {
                          std::u16string_view key = m.Name();
                          if (key == u"group_id") {
                              id = SharedGroupId(m, serverType);
                          } else if (key == u"parent_group_id") {
                              parent = SharedGroupId(m, serverType);
                              if (serverType == 0 && parent == kSecondIdSpace &&
                                  id == kSecondIdSpace)
                                  parent = 0;
                          } else if (key == u"name") {
                              row.name = m.AsStringView();
                          }
                      }
                      row.id = id + 1;
                      row.parent = parent + 1;
                      return true;
                  });
}

// Appends `text` as UTF-8; false (with `out` partly grown) for a text with a
// surrogate half that is not part of a pair.
bool AppendUtf8(std::u16string_view text, std::string& out) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0xD800 || c > 0xDFFF) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            if (c > 0xDBFF || i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[++i]) - 0xDC00);
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// The text columns a contact fills, of kTextColumns.
constexpr size_t kFilledColumns = [] {
    size_t n = 0;
    for (Field f : kTextColumns) n += f == kFieldCount ? 0 : 1;
    return n;
}();

// Contact rows made ready for their insert: the values, and the texts in
// UTF-8 (as SQLite takes them) in one buffer, so that the thread that runs
// the statement only binds and steps.
struct RowBatch {
    struct Row {
        uint32_t cgId;
        uint32_t sortid;
    };
    // A text in `utf8`, or in `wide` for one with a surrogate half that is
    // not part of a pair: that goes as UTF-16, read the way SQLite reads it.
    struct Text {
        uint32_t offset;
        uint32_t length;
        bool wide;
    };
    std::vector<Row> rows;
    std::vector<Text> texts;  // kFilledColumns for each row
    std::string utf8;
    std::u16string wide;

    void Add(uint32_t cgId, const ContactTexts& contact, uint32_t sortid) {
        rows.push_back({cgId, sortid});
        for (Field f : kTextColumns) {
            if (f == kFieldCount) continue;
            const std::u16string_view text = contact.fields[f];
            const size_t start = utf8.size();
            if (AppendUtf8(text, utf8)) {
                texts.push_back({uint32_t(start), uint32_t(utf8.size() - start), false});
            } else {
                utf8.resize(start);
                texts.push_back({uint32_t(wide.size()), uint32_t(text.size()), true});
                wide += text;
            }
        }
    }
};

// Rows in a batch, and batches made ahead of the insert.
constexpr size_t kBatchRows = 512;
constexpr size_t kBatchesAhead = 4;

// The contact insert's values: cg_id, call_number, the texts, and for the
// shared book sortid.
class ContactInsert {
public:
    ContactInsert(CSqlite& db, const char16_t* format, bool withSortid)
        : m_format(format), m_insert(db, BoundContactText(format)), m_withSortid(withSortid) {}

    CSqliteStatement& Statement() { return m_insert; }

    RowResult Add(BookWriter& w, const RowBatch& batch, size_t index) {
        const RowBatch::Row& row = batch.rows[index];
        const RowBatch::Text* texts = batch.texts.data() + index * kFilledColumns;
        int parameter = 1;
        m_insert.BindInt(parameter++, row.cgId);
        for (size_t k = 0; k < kFilledColumns; ++k) {
            const RowBatch::Text& t = texts[k];
            if (t.wide)
                m_insert.BindText(parameter++,
                                  std::u16string_view(batch.wide).substr(t.offset, t.length));
            else
                m_insert.BindTextUtf8(parameter++,
                                      std::string_view(batch.utf8).substr(t.offset, t.length));
        }
        if (m_withSortid) m_insert.BindInt(parameter, row.sortid);
        return w.Insert(m_insert, [&] {
            NumberText cg(row.cgId), call(0), sort(row.sortid);
            std::u16string owned[kFilledColumns];
            std::u16string_view values[2 + kTextColumnCount + 1];
            bool quoted[2 + kTextColumnCount + 1] = {};
            values[0] = cg.View();
            values[1] = call.View();
            for (size_t k = 0, filled = 0; k < kTextColumnCount; ++k) {
                quoted[2 + k] = true;
                if (kTextColumns[k] == kFieldCount) continue;
                const RowBatch::Text& t = texts[filled];
                if (t.wide) {
                    values[2 + k] = std::u16string_view(batch.wide).substr(t.offset, t.length);
                } else {
                    owned[filled] =
                        plat::Utf8ToUtf16(std::string_view(batch.utf8).substr(t.offset, t.length));
                    values[2 + k] = owned[filled];
                }
                ++filled;
            }
            values[2 + kTextColumnCount] = sort.View();
            return FailedInsertText(m_format, values, m_format.Placeholders(), quoted);
        });
    }

private:
    // The insert with parameters for the values a contact brings; the columns
    // every row leaves empty, and call_number, are constants of the statement.
    static std::u16string BoundContactText(std::u16string_view format) {
        std::u16string text;
        size_t placeholder = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            const bool quotedText = format.compare(i, 4, u"'%s'") == 0;
            if (!quotedText && format.compare(i, 3, u"%lu") != 0) {
                text += format[i];
                continue;
            }
            // Placeholders: cg_id, call_number, the text columns, sortid.
            const size_t k = placeholder++;
            if (k == 1)
                text += u'0';
            else if (k >= 2 && k < 2 + kTextColumnCount && kTextColumns[k - 2] == kFieldCount)
                text += u"''";
            else
                text += u'?';
            i += quotedText ? 3 : 2;
        }
        return text;
    }

    StatementText m_format;
    CSqliteStatement m_insert;
    bool m_withSortid;
};

// Replaces a contact table. Its contacts are walked on a thread of their own,
// `read` turning each into rows (`row(cgId, texts, sortid)`, none or more),
// while this one deletes the old rows and inserts the new ones as they come:
// the walk through the reply and the statements take about as long, and one
// no longer waits for the other. Both end at the first row that stops the
// book; what the walk throws is thrown here.
template <typename Read>
void ReplaceContacts(BookWriter& w, CSqlite& db, const CJsonValue& addresses, CReplyArrays* arrays,
                     const char16_t* table, const char16_t* remove, const char16_t* format,
                     bool withSortid, Read read) {
    auto walk = [&addresses, arrays, &read](BatchPipe<RowBatch>& pipe) {
        try {
            RowBatch batch;
            auto row = [&batch](uint32_t cgId, const ContactTexts& texts, uint32_t sortid) {
                batch.Add(cgId, texts, sortid);
            };
            bool stopped = false;
            ForEachObject(addresses, arrays, [&](const CJsonValue& contact) {
                read(contact, row);
                if (batch.rows.size() < kBatchRows) return true;
                stopped = !pipe.Put(std::move(batch));
                batch = RowBatch();
                return !stopped;
            });
            if (stopped || (!batch.rows.empty() && !pipe.Put(std::move(batch)))) return;
            pipe.Close();
        } catch (...) {
            pipe.Close(std::current_exception());
        }
    };
    auto pipe = std::make_unique<BatchPipe<RowBatch>>(kBatchesAhead);
    std::thread walker;
    try {
        walker = std::thread(walk, std::ref(*pipe));
    } catch (const std::system_error&) {
        // No thread to be had: the walk goes first, whole.
        pipe = std::make_unique<BatchPipe<RowBatch>>(SIZE_MAX);
        walk(*pipe);
    }
    // However this ends, the walk ends before the reply can go.
    struct Join {
        BatchPipe<RowBatch>& pipe;
        std::thread& walker;
        ~Join() {
            pipe.Stop();
            if (walker.joinable()) walker.join();
        }
    } join{*pipe, walker};

    if (!w.Exec(remove)) return;
    ContactInsert insert(db, format, withSortid);
    if (!w.Prepared(insert.Statement())) return;
    size_t rows = 0;
    RowBatch batch;
    while (pipe->Take(batch)) {
        for (size_t i = 0; i < batch.rows.size(); ++i) {
            RowResult r = insert.Add(w, batch, i);
            if (r == RowResult::kStop) return;
            if (r == RowResult::kInserted) CountRow(table, rows);
        }
    }
}

void StoreShareContacts(BookWriter& w, CSqlite& db, const CJsonValue& addresses,
                        CReplyArrays* arrays, int serverType) {
    ReplaceContacts(w, db, addresses, arrays, kShareContactTable, u"DELETE FROM contact_share;",
                    kShareContactInsert, true, [serverType](const CJsonValue& contact, auto& row) {
                        ContactTexts texts;
                        uint32_t group = 0, sortid = 0;
                        for (const CJsonValue& m : contact.Members()) {
                            if (texts.Take(m)) continue;
                            std::u16string_view key = m.Name();
                            if (key == u"sortid") {
                                sortid = uint32_t(m.AsInt());
                            } else if (key == u"dep") {
                                if (serverType == 1) {
                                    group = SharedGroupId(m, 1);
                                } else {
                                    group = uint32_t(m.AsInt());
                                    if (group == kSecondIdSpace) group = 0;
                                }
                            }
                        }
                        row(serverType == 0 && group > kSecondIdSpace ? kSecondIdSpace : group + 1,
                            texts, sortid);
                    });
}

void StorePrivateGroups(BookWriter& w, CSqlite& db, const CJsonValue& groups, CReplyArrays* arrays,
                        int idForOne) {
    ReplaceGroups(w, db, groups, arrays, kSelfGroups, [idForOne](const CJsonValue& group, GroupRow& row) {
        int id = 0, parent = 0;
        for (const CJsonValue& m : group.Members()) {
            std::u16string_view key = m.Name();
            if (key == u"group_id") {
                id = m.AsInt();
            } else if (key == u"name") {
                row.name = m.AsStringView();
            } else if (key == u"parent_group_id") {
                parent = m.AsInt();
                if (parent == int(kSecondIdSpace)) parent = 0;
            }
        }
        if (id == int(kSecondIdSpace)) return false;
        // Group 1 and its subgroups move together; the root's children stay.
        if (id == 1) id = idForOne;
        if (parent == 1) parent = idForOne;
        if (parent == 0) parent = 1;
        row.id = uint32_t(id);
        row.parent = uint32_t(parent);
        return true;
    });
}

void StorePrivateContacts(BookWriter& w, CSqlite& db, const CJsonValue& addresses,
                          CReplyArrays* arrays, int serverType, int idForOne,
                          uint32_t& latestUpdate) {
    std::vector<int> groups;
    ReplaceContacts(w, db, addresses, arrays, kSelfContactTable, u"DELETE FROM contact_self;",
                    kSelfContactInsert, false, [&](const CJsonValue& contact, auto& row) {
                        ContactTexts texts;
                        groups.clear();
                        for (const CJsonValue& m : contact.Members()) {
                            if (texts.Take(m)) continue;
                            std::u16string_view key = m.Name();
                            if (key == u"groupIds") {
                                for (const CJsonValue& g : m.Members()) groups.push_back(g.AsInt());
                            } else if (key == u"dep") {
                                if (serverType == 1) groups.push_back(m.AsInt());
                            } else if (key == u"updatetime") {
                                uint32_t t = uint32_t(m.AsInt());
                                if (t > latestUpdate) latestUpdate = t;
                            }
                        }
                        if (groups.empty()) groups.push_back(0);
                        for (int g : groups) {
                            if (g == 1) g = idForOne;
                            if (g == 0) g = 1;
                            row(uint32_t(g), texts, 0);
                        }
                    });
}

// The tables every store needs; a file without them (emptied, or made afresh
// by SQLite where the file had gone) is no address book.
bool HasBookTables(CSqlite& db) {
    int rc = db.Query(
        u"SELECT count(*) AS n FROM sqlite_master WHERE type='table' AND name IN "
        u"('contact_group_share','contact_share','contact_group_self','contact_self','web_sync');");
    int tables = rc == 0 && db.Step() == 0 ? db.GetInt(u"n") : -1;
    db.Finalize();
    return tables == 5;
}

// The reading of a whole book for damage, started ahead of its store (see
// BeginBookCheck) on a thread of its own.
struct AheadCheck {
    std::u16string path;
    std::future<bool> whole;
};

std::mutex& AheadLock() {
    static std::mutex lock;
    return lock;
}

std::vector<AheadCheck>& AheadChecks() {
    static std::vector<AheadCheck> checks;
    return checks;
}

// True only when the file is there and SQLite reads all of it as whole. It is
// opened read-only: nothing is made, nothing is changed.
bool ReadsWhole(const std::u16string& path) {
    if (!plat::FileExists(path)) return false;
    sqlite3* db = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(plat::Utf16ToUtf8(path).c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA cache_size = -12288;", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            whole = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok" &&
                    sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return whole;
}

// The result of the reading started ahead for `path`, once: true when it
// found the file whole. Anything else (none started, damage, a file busy or
// gone) leaves the reading to the store.
bool FoundWholeAhead(const std::u16string& path) {
    std::future<bool> whole;
    {
        std::lock_guard<std::mutex> hold(AheadLock());
        auto& checks = AheadChecks();
        for (auto it = checks.begin(); it != checks.end(); ++it) {
            if (it->path != path) continue;
            whole = std::move(it->whole);
            checks.erase(it);
            break;
        }
    }
    return whole.valid() && whole.get();
}

bool IsDamageCode(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Opens the book and makes sure it is one. `check` reads every page first
// (damage elsewhere in the file would otherwise go unseen as long as the
// shared book does not change). 0, or the SQLite code of why not.
int OpenBook(CSqlite& db, const std::u16string& path, bool check) {
    // The file is never made here: a missing account folder means the
    // account went away, and a missing file is renewed by the caller.
    if (!plat::FileExists(path)) return plat::DirectoryExists(plat::FolderOf(path)) ? SQLITE_NOTADB
                                                                                    : SQLITE_CANTOPEN;
    int rc = db.Open(path);
    if (rc != 0) return rc & 0xff;
    if (!HasBookTables(db)) {
        int code = sqlite3_extended_errcode(db.Connection()) & 0xff;
        return IsDamageCode(code) ? code : SQLITE_NOTADB;
    }
    // A book's store changes every page of its tables in one transaction; a
    // cache that holds them all would add the whole new table to the reply
    // already in memory. Pages past this are written out early instead.
    db.Exec(u"PRAGMA cache_size = -12288;");
    if (check && !FoundWholeAhead(path)) {
        rc = db.Query(u"PRAGMA quick_check;");
        bool whole = rc == 0 && db.Step() == 0 && std::u16string_view(db.GetTextAt(0)) == u"ok";
        int code = sqlite3_extended_errcode(db.Connection()) & 0xff;
        db.Finalize();
        if (!whole) {
            WRITE_LOG(u"address book damaged\r\n");
            return IsDamageCode(code) ? code : SQLITE_CORRUPT;
        }
    }
    return 0;
}

// A damaged or missing Address.db is moved aside (kept, named with the time)
// and the template put in its place, so that the next sync fills it whole.
bool RenewBook(const std::u16string& path) {
    const std::u16string templatePath = plat::JoinPath(plat::ProgramFolder(), u"Address.db");
    if (!plat::FileExists(templatePath) || templatePath == path) return false;
    if (plat::FileExists(path)) {
        std::u16string aside = path + u"." + plat::Format(u"%lld", (long long)plat::TimeNow()) +
                               u".damaged";
        if (!plat::MoveFile(path, aside)) {
            WRITE_LOGF(u"address book not moved aside: %s %s\r\n", path, LastErrorText());
            return false;
        }
        WRITE_LOGF(u"address book damaged, kept as %s\r\n", aside);
    }
    if (!plat::CopyFile(templatePath, path, true)) {
        WRITE_LOGF(u"address book not renewed: %s %s\r\n", path, LastErrorText());
        return false;
    }
    return true;
}

// Runs `store` on the opened book; a book found damaged, before or while
// storing, is renewed and the store run once more.
template <typename Store>
int StoreRenewingOnce(const std::u16string& path, bool check, Store store) {
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            CSqlite db;
            result = OpenBook(db, path, check);
            if (result == 0) result = store(db);
            db.Close();
        }
        if (attempt == 1 || !IsDamageCode(result) || !RenewBook(path)) break;
    }
    return result;
}

}  // namespace

void SetStoreRowHook(StoreRowHook hook) { g_rowHook.store(hook); }

void BeginBookCheck(const std::u16string& path) {
    std::future<bool> whole = std::async(std::launch::async, ReadsWhole, path);
    std::future<bool> dropped;  // an earlier one nobody took: waited for outside the lock
    std::lock_guard<std::mutex> hold(AheadLock());
    auto& checks = AheadChecks();
    for (AheadCheck& check : checks) {
        if (check.path != path) continue;
        dropped = std::move(check.whole);
        check.whole = std::move(whole);
        return;
    }
    checks.push_back({path, std::move(whole)});
}

int32_t LeadingNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

uint32_t LeadingUnsigned(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    if (i < text.size() && text[i] == u'+') ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + uint64_t(text[i] - u'0');
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(value);
}

uint32_t SharedGroupId(const CJsonValue& value, int serverType) {
    if (serverType != 1) return uint32_t(value.AsInt());
    std::u16string text = value.AsString();
    if (!text.empty() && text.front() == u'l')
        return kSecondIdSpace + uint32_t(LeadingNumber(std::u16string_view(text).substr(1)));
    return uint32_t(LeadingNumber(text));
}

int PrivateGroupIdForOne(const CJsonValue& data, CReplyArrays* arrays) {
    bool hasOne = false;
    int64_t largest = 1;
    for (const CJsonValue& member : data.Members()) {
        if (!IsArrayMember(member, u"groups")) continue;
        CJsonValue groups = member;
        ForEachObject(groups, arrays, [&](const CJsonValue& group) {
            for (const CJsonValue& m : group.Members()) {
                if (m.Name() != u"group_id") continue;
                int id = m.AsInt();
                if (id == 1) hasOne = true;
                if (id != int(kSecondIdSpace) && id > largest) largest = id;
            }
            return true;
        });
    }
    if (!hasOne) return 1;
    int64_t free = largest + 1;
    if (free == kSecondIdSpace) ++free;
    // No id is left above the others: group 1 meets the root and is not stored.
    return free > INT32_MAX ? 1 : int(free);
}

namespace {

// Counted inside the book's transaction, after its rows went in.
size_t ContactsInNoGroup(CSqlite& db, const char16_t* contacts, const char16_t* groups) {
    size_t n = 0;
    if (db.Query(plat::Format(u"SELECT count(*) AS n FROM %s WHERE cg_id NOT IN "
                              u"(SELECT id FROM %s);",
                              contacts, groups)) == 0 &&
        db.Step() == 0)
        n = size_t(db.GetInt(u"n"));
    db.Finalize();
    return n;
}

// Contacts are held against the groups only when the reply brought both: a
// reply with contacts alone leaves the groups as they were.
void Report(const BookWriter& w, CSqlite& db, const char16_t* contacts, const char16_t* groups,
            bool groupsReplaced, StoreCounts* counts) {
    if (!counts || w.Broken()) return;
    counts->droppedRows = w.Dropped();
    counts->contactsInNoGroup = groupsReplaced ? ContactsInNoGroup(db, contacts, groups) : 0;
    if (counts->droppedRows || counts->contactsInNoGroup)
        WRITE_LOGF(u"%s: %u rows not stored, %u contacts in no group\r\n", contacts,
                   counts->droppedRows, counts->contactsInNoGroup);
}

}  // namespace

const char16_t* BookReplyFault(const CJsonValue& data) {
    if (data.Type() != CJsonValue::kObject) return u"data";
    bool book = false;
    for (const CJsonValue& member : data.Members()) {
        for (const char16_t* name : {u"groups", u"addresses"}) {
            if (member.Name() != name) continue;
            if (member.Type() != CJsonValue::kArray) return name;
            book = true;
        }
    }
    return book ? nullptr : u"data";
}

int StoreShareBook(const CJsonValue& data, const std::u16string& path, int serverType,
                   uint32_t shareStamp, CReplyArrays* arrays, StoreCounts* counts) {
    if (BookReplyFault(data)) return kStoreNotABook;
    return StoreRenewingOnce(path, false, [&](CSqlite& db) {
        // An old file without sortid gets it now: the repair closes and
        // reopens the store, which inside the transaction would end it.
        if (db.Query(u"SELECT sortid FROM contact_share WHERE 0;") == 0) db.Finalize();
        if (!db.IsOpen()) return int(SQLITE_ERROR);
        BookWriter w(db);
        if (w.Begin()) {
            bool groupsReplaced = false;
            for (const CJsonValue& member : data.Members()) {
                if (IsArrayMember(member, u"groups")) {
                    StoreShareGroups(w, db, member, arrays, serverType);
                    groupsReplaced = true;
                }
                if (IsArrayMember(member, u"addresses"))
                    StoreShareContacts(w, db, member, arrays, serverType);
                if (w.Broken()) break;
            }
            if (!w.Broken() && shareStamp != 0)
                w.Exec(plat::Format(u"UPDATE web_sync SET vl = %lu WHERE nm='sharetime';",
                                    shareStamp));
            Report(w, db, u"contact_share", u"contact_group_share", groupsReplaced, counts);
        }
        return w.End();
    });
}

int StorePersonalBook(const CJsonValue& data, const std::u16string& path, int serverType,
                      CReplyArrays* arrays, StoreCounts* counts) {
    if (BookReplyFault(data)) return kStoreNotABook;
    const int idForOne = PrivateGroupIdForOne(data, arrays);
    // The private book comes first in every sync: its store checks the whole
    // file, so that damage anywhere is found and mended by that sync.
    return StoreRenewingOnce(path, true, [&](CSqlite& db) {
        uint32_t latestUpdate = 0;
        BookWriter w(db);
        if (w.Begin()) {
            bool groupsReplaced = false;
            for (const CJsonValue& member : data.Members()) {
                if (IsArrayMember(member, u"groups")) {
                    StorePrivateGroups(w, db, member, arrays, idForOne);
                    groupsReplaced = true;
                }
                if (IsArrayMember(member, u"addresses"))
                    StorePrivateContacts(w, db, member, arrays, serverType, idForOne,
                                         latestUpdate);
                if (w.Broken()) break;
            }
            if (!w.Broken() && latestUpdate != 0)
                w.Exec(plat::Format(u"UPDATE web_sync SET vl='%lu' WHERE nm='personaltime';",
                                    latestUpdate));
            Report(w, db, u"contact_self", u"contact_group_self", groupsReplaced, counts);
        }
        return w.End();
    });
}
