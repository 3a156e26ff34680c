// The contact directory's node of recent recipients: kept apart from the books'
// reading, which it only joins where the node is listed or added whole.
#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/AddressBook/ContactSnapshot.h"
#include "monitor/AddressBook/RecentNode.h"
#include "monitor/Store/Sqlite.h"

namespace {

const char16_t kPrivateBookName[] = u"私有通讯录";
const char16_t kSharedBookName[] = u"公司共享通讯录";

}  // namespace

void CContactDirectory::OfferRecent(bool on) {
    if (on && !m_recent)
        m_recent = std::make_unique<CRecentNode>(m_dbPath);
    else if (!on)
        m_recent.reset();
}

bool CContactDirectory::HasRecent() const { return m_recent && m_recent->Store().HasEntries(); }

void CContactDirectory::AppendRecentNode() {
    if (!m_recent->Store().HasEntries()) return;
    GroupNode n;
    n.record.id = -1;            // no group of either book
    n.record.dbPath = m_dbPath;  // a search from here covers both books
    n.record.name = kRecentNodeName;
    n.record.node = int(m_trees.nodes.size());
    n.image = 2;
    n.recent = true;
    m_trees.recentNode = n.record.node;
    m_trees.topLevel.push_back(n.record.node);
    m_trees.nodes.push_back(std::move(n));
}

void CContactDirectory::ReadRecent() {
    m_treesDb.reset();  // the node reads its own rows
    m_recentListed = m_recent ? m_recent->Load() : std::vector<RecentListed>();
    m_recentColumns.clear();
    for (const RecentListed& l : m_recentListed) {
        m_read.push_back(l.record);
        const ContactRecord& c = l.record;
        const auto& names = c.shared ? m_trees.sharedNames : m_trees.privateNames;
        std::u16string group = l.entry.groupName;
        if (!l.gone) {
            auto found = names.find(c.groupId);
            group = found != names.end() ? found->second : std::u16string();
        }
        m_recentColumns.emplace_back(std::move(group),
                                     c.shared ? kSharedBookName : kPrivateBookName);
    }
}

// Most recent first, as read: the sorted sequence, whose end is the top of
// the list, is the reverse.
void CContactDirectory::PresentRecent() {
    m_listsRecent = true;
    m_sorted.reserve(m_contacts.size());
    for (auto c = m_contacts.rbegin(); c != m_contacts.rend(); ++c) m_sorted.push_back(&*c);
    m_rows.reserve(m_contacts.size());
    for (const ListedContact& c : m_contacts) m_rows.push_back(MakeRow(c));
}

ContactRow CContactDirectory::RecentRow(const ListedContact& c) const {
    const size_t i = size_t(&c - m_contacts.data());
    const auto& columns = m_recentColumns[i];
    return ContactRow{&c, &columns.first, &columns.second, m_recentListed[i].gone};
}

bool CContactDirectory::IsGone(const ListedContact* c) const {
    if (!m_listsRecent || c < m_contacts.data() || c >= m_contacts.data() + m_contacts.size())
        return false;
    return m_recentListed[size_t(c - m_contacts.data())].gone;
}

bool CContactDirectory::RemoveRecent(const std::vector<const ListedContact*>& contacts) {
    if (!m_recent || !m_listsRecent) return false;
    bool ok = true;
    for (const ListedContact* c : contacts)
        if (c >= m_contacts.data() && c < m_contacts.data() + m_contacts.size())
            ok =
                m_recent->Store().Remove(m_recentListed[size_t(c - m_contacts.data())].entry.key) &&
                ok;
    return ok;
}

bool CContactDirectory::ClearRecent() { return m_recent && m_recent->Store().Clear(); }

bool CContactDirectory::RememberSent(const std::vector<ContactRecord>& sent) const {
    if (!m_recent) return false;
    std::vector<RecentEntry> entries;
    entries.reserve(sent.size());
    for (const ContactRecord& c : sent) {
        RecentEntry e;
        e.address = FirstAddress(c.email);
        e.name = c.name;
        e.shared = c.shared;
        // A gone person stays gone: no row of a book is theirs.
        e.contactId = c.id >= 0 ? c.id : -1;
        e.groupId = c.groupId;
        const auto& names = c.shared ? m_trees.sharedNames : m_trees.privateNames;
        if (auto found = names.find(c.groupId); found != names.end() && c.id >= 0)
            e.groupName = found->second;
        entries.push_back(std::move(e));
    }
    return m_recent->Store().Remember(entries);
}
