#include "monitor/AddressBook/ContactSnapshot.h"

#include <algorithm>
#include <numeric>

#include "monitor/Files/Log.h"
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

bool IsUpperAscii(char16_t c) { return c >= u'A' && c <= u'Z'; }

// LIKE without regard to case, for the letters A to Z only.
std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (IsUpperAscii(c)) c = char16_t(c + (u'a' - u'A'));
    return out;
}

bool Contains(std::u16string_view folded, bool isNull, std::u16string_view part) {
    return !isNull && folded.find(part) != std::u16string_view::npos;
}

// The pool's offsets are 32 bits; a book beyond that is searched in the file.
constexpr size_t kMaxText = 0xFFFFFFFFu;

}  // namespace

void CContactSnapshot::Clear() {
    m_loaded = false;
    m_dbPath.clear();
    m_rows.clear();
    m_text = std::make_shared<std::u16string>();
    m_keys.clear();
}

CContactSnapshot::Span CContactSnapshot::Append(std::u16string_view text) {
    const Span s{uint32_t(m_text->size()), uint32_t(text.size())};
    m_text->append(text);
    return s;
}

CContactSnapshot::Span CContactSnapshot::AppendFolded(Span text) {
    const std::u16string_view view = TextOf(text);
    if (std::none_of(view.begin(), view.end(), IsUpperAscii)) return text;
    // Folded into a copy first: appending may move the text being read.
    return Append(Fold(view));
}

bool CContactSnapshot::Load(CSqlite& db, const std::u16string& dbPath,
                            const std::atomic<bool>* cancel) {
    Clear();
    m_dbPath = dbPath;
    m_path = SharedPath(dbPath);
    if (!ReadBook(db, false, cancel) || !ReadBook(db, true, cancel)) {
        Clear();
        return false;
    }
    RankRows();
    m_loaded = true;
    return true;
}

bool CContactSnapshot::ReadBook(CSqlite& db, bool shared, const std::atomic<bool>* cancel) {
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
        const Span wholeEmail = Append(db.GetTextAt(email));
        r.mobile = Append(db.GetTextAt(mobile));
        r.foldedName = AppendFolded(r.name);
        r.foldedEmail = AppendFolded(wholeEmail);
        r.initials = Append(InitialsOf(TextOf(r.name)));
        // The list shows only the first address: what a search hands out is
        // cut already.
        r.email = {wholeEmail.at, uint32_t(FirstAddressLength(TextOf(wholeEmail)))};
        if (m_text->size() > kMaxText) break;
        m_rows.push_back(r);
    }
    db.Finalize();
    return rc == 101 && m_text->size() <= kMaxText;  // every row read
}

// As the list orders a search's matches: by sort id and key, descending from
// the bottom of the list, then by the reverse of the sequence.
void CContactSnapshot::RankRows() {
    const size_t n = m_rows.size();
    std::vector<Span> keys(n);
    // SortKeyOf, from the initials read with the row.
    for (size_t i = 0; i < n; ++i)
        keys[i] = m_rows[i].initials.size == 0 ? m_rows[i].name : m_rows[i].initials;
    std::vector<size_t> sorted(n);
    // The sequence reversed, then sorted stably.
    for (size_t i = 0; i < n; ++i) sorted[i] = n - 1 - i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
        if (m_rows[a].sortId != m_rows[b].sortId) return m_rows[a].sortId > m_rows[b].sortId;
        return TextOf(keys[a]) > TextOf(keys[b]);
    });
    // The list reads the sorted sequence from its end.
    m_keys.resize(n);
    for (size_t place = 0; place < n; ++place) {
        const size_t row = sorted[n - 1 - place];
        m_rows[row].rank = uint32_t(place);
        m_keys[place] = keys[row];
    }
}

void CContactSnapshot::Search(std::u16string_view text, int mode, std::vector<ListedContact>& out,
                              std::vector<uint32_t>& ranks) const {
    const std::u16string part = Fold(text);
    // Mode 3 spells the name in pinyin, as the file's search does.
    const CPinyinPattern pinyin(mode == kSearchPinyin ? text : std::u16string_view());
    // The matches first, so that the records are made into room of their
    // exact size: a keystroke that finds every contact must not grow a
    // vector of a hundred thousand records step by step.
    std::vector<uint32_t>& matches = m_matches;
    matches.clear();
    matches.reserve(m_rows.size());
    // The text's address in a local of its own: the loop's stores into the
    // matches would otherwise make the compiler read it again for every row.
    const char16_t* const pool = m_text->data();
    auto at = [pool](Span s) { return std::u16string_view(pool + s.at, s.size); };
    for (uint32_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        bool match;
        switch (mode) {
            case kSearchName:
                match = Contains(at(r.foldedName), r.nameNull, part);
                break;
            case kSearchAddress:
                match = Contains(at(r.foldedEmail), r.emailNull, part);
                break;
            case kSearchPinyin:
                match = !r.nameNull && pinyin.Matches(at(r.name));
                break;
            default:
                match = Contains(at(r.foldedEmail), r.emailNull, part) ||
                        Contains(at(r.foldedName), r.nameNull, part);
                break;
        }
        if (match) matches.push_back(i);
    }
    out.resize(matches.size());
    ranks.resize(matches.size());
    for (size_t k = 0; k < matches.size(); ++k) {
        const Row& r = m_rows[matches[k]];
        ListedContact& c = out[k];
        c.id = r.id;
        c.groupId = r.groupId;
        c.shared = r.shared;
        c.sortId = r.sortId;
        c.email = TextOf(r.email);
        c.name = TextOf(r.name);
        c.mobile = TextOf(r.mobile);
        c.dbPath = m_path;
        ranks[k] = r.rank;
    }
}
