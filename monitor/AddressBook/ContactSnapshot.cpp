#include "monitor/AddressBook/ContactSnapshot.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "monitor/AddressBook/TextSweep.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Text/PinyinMatch.h"

namespace {

// Both statements of a search give these columns, ordered as the search's
// statements order theirs; the IS NULL columns tell a NULL from an empty text.
const char16_t kPrivateRows[] =
    u"select cg_id,id,name,email,mobile,name is null as name_null,email is null as email_null "
    u"from contact_self order by name asc";
const char16_t kSharedRows[] =
    u"select cg_id,id,name,email,mobile,sortid,name is null as name_null,email is null as "
    u"email_null from contact_share order by name asc";

constexpr uint8_t kNameNull = 1, kEmailNull = 2;

bool IsUpperAscii(char16_t c) { return c >= u'A' && c <= u'Z'; }

// LIKE without regard to case, for the letters A to Z only.
char16_t FoldUnit(char16_t c) { return IsUpperAscii(c) ? char16_t(c + (u'a' - u'A')) : c; }

std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = FoldUnit(c);
    return out;
}

bool HasUpperAscii(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), IsUpperAscii);
}

// The offsets are 32 bits; a book beyond that is searched in the file.
constexpr size_t kMaxText = 0xFFFFFFFFu;

void SetHit(std::vector<uint64_t>& hits, size_t place) {
    hits[place / 64] |= uint64_t(1) << (place % 64);
}

}  // namespace

// The rows as the statements give them, their texts end to end in one
// buffer, before they are put in the order of the list.
struct CContactSnapshot::Reading {
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct Row {
        int id = 0;
        int groupId = 0;
        int sortId = 0;
        bool shared = false;
        bool nameNull = false;
        bool emailNull = false;
        bool nameUpper = false, emailUpper = false;  // folding changes them
        uint32_t firstAddress = 0;                   // the email's first address, its length
        Span name, email, mobile;
        Span key;  // SortKeyOf the name: its initials, or the name when they are empty
    };
    std::u16string text;
    std::vector<Row> rows;  // private book, then shared, each by name

    std::u16string_view TextOf(Span s) const { return {text.data() + s.at, s.size}; }
    Span Append(std::u16string_view part) {
        const Span s{uint32_t(text.size()), uint32_t(part.size())};
        text.append(part);
        return s;
    }
    bool Read(CSqlite& db, bool shared, const std::atomic<bool>* cancel);
    // For each place in the list of all rows, its row.
    std::vector<uint32_t> Places() const;
};

bool CContactSnapshot::Reading::Read(CSqlite& db, bool shared, const std::atomic<bool>* cancel) {
    if (db.Query(shared ? kSharedRows : kPrivateRows) != 0) return false;
    const int group = db.ColumnIndexOf(u"cg_id"), id = db.ColumnIndexOf(u"id"),
              name = db.ColumnIndexOf(u"name"), email = db.ColumnIndexOf(u"email"),
              mobile = db.ColumnIndexOf(u"mobile"), sortid = db.ColumnIndexOf(u"sortid"),
              nameNull = db.ColumnIndexOf(u"name_null"),
              emailNull = db.ColumnIndexOf(u"email_null");
    int rc;
    while ((rc = db.Step()) == 0) {
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        Row r;
        r.groupId = db.GetIntAt(group);
        r.id = db.GetIntAt(id);
        r.shared = shared;
        if (shared) r.sortId = db.GetIntAt(sortid);
        r.nameNull = db.GetIntAt(nameNull) != 0;
        r.emailNull = db.GetIntAt(emailNull) != 0;
        r.name = Append(db.GetTextAt(name));
        r.email = Append(db.GetTextAt(email));
        r.mobile = Append(db.GetTextAt(mobile));
        const std::u16string_view nameText = TextOf(r.name), emailText = TextOf(r.email);
        r.nameUpper = HasUpperAscii(nameText);
        r.emailUpper = HasUpperAscii(emailText);
        r.firstAddress = uint32_t(FirstAddressLength(emailText));
        const std::u16string initials = InitialsOf(nameText);
        r.key = initials.empty() ? r.name : Append(initials);
        if (text.size() > kMaxText) break;
        rows.push_back(r);
    }
    db.Finalize();
    return rc == 101 && text.size() <= kMaxText;  // every row read
}

// As the list orders a search's matches: by sort id and key, descending from
// the bottom of the list, then by the reverse of the sequence.
std::vector<uint32_t> CContactSnapshot::Reading::Places() const {
    const uint32_t n = uint32_t(rows.size());
    std::vector<uint32_t> sorted(n);
    // The sequence reversed, then sorted stably.
    for (uint32_t i = 0; i < n; ++i) sorted[i] = n - 1 - i;
    std::stable_sort(sorted.begin(), sorted.end(), [this](uint32_t a, uint32_t b) {
        if (rows[a].sortId != rows[b].sortId) return rows[a].sortId > rows[b].sortId;
        return TextOf(rows[a].key) > TextOf(rows[b].key);
    });
    // The list reads the sorted sequence from its end.
    std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

void CContactSnapshot::Clear() {
    m_loaded = false;
    m_dbPath.clear();
    m_book = std::make_shared<Book>();
    m_foldedNames.clear();
    m_foldedEmails.clear();
    m_nulls.clear();
    m_groups.clear();
    m_groupOf.clear();
}

bool CContactSnapshot::Load(CSqlite& db, const std::u16string& dbPath,
                            const std::atomic<bool>* cancel) {
    Clear();
    Reading read;
    if (!read.Read(db, false, cancel) || !read.Read(db, true, cancel)) return false;
    const std::vector<uint32_t> rowAt = read.Places();
    const size_t n = rowAt.size();

    // The text: the folded names, the folded emails, then for each place the
    // name and first address where folding changed them, and the mobile.
    size_t size = 0;
    for (const Reading::Row& r : read.rows)
        size += r.name.size + r.email.size + r.mobile.size + (r.nameUpper ? r.name.size : 0) +
                (r.emailUpper ? r.firstAddress : 0);
    if (size > kMaxText) return false;
    Book& book = *m_book;
    book.text.resize(size);  // written in place: the views made below stay valid
    char16_t* const text = book.text.data();
    uint32_t at = 0;
    auto copy = [&](std::u16string_view part, bool fold) {
        const std::u16string_view placed(text + at, part.size());
        for (char16_t c : part) text[at++] = fold ? FoldUnit(c) : c;
        return placed;
    };
    m_foldedNames.resize(n + 1);
    for (size_t p = 0; p < n; ++p) {
        m_foldedNames[p] = at;
        copy(read.TextOf(read.rows[rowAt[p]].name), true);
    }
    m_foldedNames[n] = at;
    m_foldedEmails.resize(n + 1);
    for (size_t p = 0; p < n; ++p) {
        m_foldedEmails[p] = at;
        copy(read.TextOf(read.rows[rowAt[p]].email), true);
    }
    m_foldedEmails[n] = at;

    const SharedPath path(dbPath);
    std::unordered_map<uint64_t, uint32_t> groupIndex;
    book.contacts.reserve(n);
    m_nulls.resize(n);
    m_groupOf.resize(n);
    for (size_t p = 0; p < n; ++p) {
        const Reading::Row& r = read.rows[rowAt[p]];
        ListedContact c;
        c.id = r.id;
        c.groupId = r.groupId;
        c.shared = r.shared;
        c.sortId = r.sortId;
        c.name = r.nameUpper ? copy(read.TextOf(r.name), false)
                             : std::u16string_view(text + m_foldedNames[p], r.name.size);
        c.email = r.emailUpper
                      ? copy(read.TextOf(r.email).substr(0, r.firstAddress), false)
                      : std::u16string_view(text + m_foldedEmails[p], r.firstAddress);
        c.mobile = copy(read.TextOf(r.mobile), false);
        c.dbPath = path;
        book.contacts.push_back(std::move(c));
        m_nulls[p] = uint8_t((r.nameNull ? kNameNull : 0) | (r.emailNull ? kEmailNull : 0));
        const uint64_t key = (uint64_t(r.shared) << 32) | uint32_t(r.groupId);
        auto [g, added] = groupIndex.emplace(key, uint32_t(m_groups.size()));
        if (added) m_groups.push_back({r.shared, r.groupId});
        m_groupOf[p] = g->second;
    }
    m_dbPath = dbPath;
    m_loaded = true;
    return true;
}

void CContactSnapshot::Mark(const std::vector<uint32_t>& region, uint8_t nullFlag,
                            std::u16string_view part, std::vector<uint64_t>& hits) const {
    const size_t n = Size();
    if (part.empty()) {
        // Every text holds the empty text; NULL holds nothing.
        for (size_t p = 0; p < n; ++p)
            if (!(m_nulls[p] & nullFlag)) SetHit(hits, p);
        return;
    }
    // One sweep through the region. A NULL's text is empty, so it holds no
    // match; a match running over the end of its place's text is no match.
    const std::u16string_view all(m_book->text.data(), region[n]);
    size_t place = 0;
    size_t at = region[0];
    while ((at = FindText(all, part, at)) != std::u16string_view::npos) {
        if (region[place + 1] <= at)
            place = size_t(std::upper_bound(region.begin() + ptrdiff_t(place) + 1,
                                            region.begin() + ptrdiff_t(n) + 1, uint32_t(at)) -
                           region.begin()) -
                    1;
        if (at + part.size() <= region[place + 1]) {
            SetHit(hits, place);
            at = region[place + 1];  // the place is found: on to the next one
        } else {
            ++at;
        }
    }
}

void CContactSnapshot::Search(std::u16string_view text, int mode,
                              std::vector<uint32_t>& places) const {
    const size_t n = Size();
    std::vector<uint64_t>& hits = m_hits;
    hits.assign((n + 63) / 64, 0);
    if (mode == kSearchPinyin) {
        // The name spelled in pinyin, as the file's search does.
        const CPinyinPattern pinyin(text);
        for (uint32_t p = 0; p < n; ++p)
            if (!(m_nulls[p] & kNameNull) && pinyin.Matches(At(p).name)) SetHit(hits, p);
    } else {
        const std::u16string part = Fold(text);
        if (mode != kSearchName) Mark(m_foldedEmails, kEmailNull, part, hits);
        if (mode != kSearchAddress) Mark(m_foldedNames, kNameNull, part, hits);
    }
    size_t found = 0;
    for (uint64_t word : hits) found += size_t(std::popcount(word));
    places.clear();
    places.reserve(found);
    for (size_t w = 0; w < hits.size(); ++w)
        for (uint64_t bits = hits[w]; bits; bits &= bits - 1)
            places.push_back(uint32_t(w * 64 + size_t(std::countr_zero(bits))));
}
