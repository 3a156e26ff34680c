#include "monitor/AddressBook/ContactDirectory.h"

#include <algorithm>
#include <atomic>

#include "monitor/Account/AccountFolder.h"
#include "monitor/AddressBook/ContactSnapshot.h"
#include "monitor/AddressBook/RecentNode.h"
#include "monitor/Files/Log.h"
#include "monitor/Store/AddressDbLock.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Text/Pinyin.h"
#include "monitor/Text/PinyinMatch.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"

const char16_t kLetterOther[] = u"other";

namespace {

const char16_t kPrivateRootName[] = u"私有通讯录";
const char16_t kSharedRootName[] = u"公司共享通讯录";
const char16_t kOrderByName[] = u"name asc";

const char16_t kSharedGroupContacts[] =
    u"select id,name,email,mobile,sortid from contact_share where cg_id=%d order by %s";
const char16_t kPrivateGroupContacts[] =
    u"select id,name,email,mobile from contact_self where cg_id=%d order by %s";

struct SearchStatements {
    const char16_t* privateBook;
    const char16_t* sharedBook;
};
const SearchStatements kSearchStatements[] = {
    {u"select cg_id,id,name,email,mobile from contact_self where (email like '%%%s%%' ESCAPE "
     u"'/' or name like '%%%s%%' ESCAPE '/') order by %s",
     u"select cg_id,id,name,email,mobile,sortid from contact_share where (email like '%%%s%%' "
     u"ESCAPE '/' or name like '%%%s%%' ESCAPE '/') order by %s"},
    {u"select cg_id,id,name,email,mobile from contact_self where name like '%%%s%%' ESCAPE '/' "
     u"order by %s",
     u"select cg_id,id,name,email,mobile,sortid from contact_share where name like '%%%s%%' "
     u"ESCAPE '/' order by %s"},
    {u"select cg_id,id,name,email,mobile from contact_self where email like '%%%s%%' ESCAPE '/' "
     u"order by %s",
     u"select cg_id,id,name,email,mobile,sortid from contact_share where email like '%%%s%%' "
     u"ESCAPE '/' order by %s"},
    // Pinyin: SQL cannot spell it, so every contact is read and the name is
    // matched here.
    {u"select cg_id,id,name,email,mobile from contact_self order by %s",
     u"select cg_id,id,name,email,mobile,sortid from contact_share order by %s"},
};

// After Open or Query failed; a store that closed itself has no text left.
void LogStoreError(CSqlite& db) {
    if (const char16_t* text = db.ErrorText()) WRITE_LOGF(u"%s\r\n", text);
}

void ReadGroups(CSqlite& db, const char16_t* query, bool shared, const std::u16string& dbPath,
                const char16_t* rootName, std::vector<GroupRecord>& groups,
                std::unordered_map<int, std::u16string>& names) {
    if (db.Query(query) != 0) {
        LogStoreError(db);
        return;
    }
    while (db.Step() == 0) {
        GroupRecord g;
        g.parentId = db.GetInt(u"parent_id");
        g.id = db.GetInt(u"id");
        g.depth = db.GetInt(u"depth");
        g.shared = shared;
        g.dbPath = dbPath;
        g.name = db.GetText(u"name");
        names[g.id] = g.name == rootName ? std::u16string() : g.name;
        groups.push_back(std::move(g));
    }
    db.Finalize();
}

// The columns of a list statement, looked up once per statement.
struct ContactColumns {
    explicit ContactColumns(const CSqlite& db)
        : id(db.ColumnIndexOf(u"id")),
          group(db.ColumnIndexOf(u"cg_id")),
          name(db.ColumnIndexOf(u"name")),
          email(db.ColumnIndexOf(u"email")),
          mobile(db.ColumnIndexOf(u"mobile")),
          sortid(db.ColumnIndexOf(u"sortid")) {}
    int id, group, name, email, mobile, sortid;
};

// One contact row of any of the list statements; the group is the column's
// when the statement has one, else the caller's.
ContactRecord ReadContact(CSqlite& db, const ContactColumns& k, bool shared, int group,
                          const SharedPath& dbPath) {
    ContactRecord c;
    c.id = db.GetIntAt(k.id);
    c.groupId = k.group >= 0 ? db.GetIntAt(k.group) : group;
    c.shared = shared;
    if (shared) c.sortId = db.GetIntAt(k.sortid);
    // Read as the file holds them and converted here: SQLite's own
    // conversion copies every text once more.
    auto text = [&db](int column) {
        std::optional<std::string_view> utf8 = db.GetUtf8At(column);
        return utf8 ? plat::Utf8ToUtf16(*utf8) : std::u16string();
    };
    c.email = text(k.email);
    c.name = text(k.name);
    c.mobile = text(k.mobile);
    c.dbPath = dbPath;
    return c;
}

}  // namespace

const std::u16string& SharedPath::Text() const {
    static const std::u16string none;
    return m_path ? *m_path : none;
}

ListedContact ListedContact::Of(const ContactRecord& r) {
    return {r.id, r.groupId, r.shared, r.sortId, r.email, r.name, r.mobile, r.dbPath};
}

ContactRecord ListedContact::Record() const {
    return {id,
            groupId,
            shared,
            sortId,
            std::u16string(email),
            std::u16string(name),
            std::u16string(mobile),
            dbPath};
}

std::u16string EscapeSearchText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'\'':
                out += u"''";
                break;
            case u'/':
            case u'%':
            case u'_':
                out += u'/';
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

size_t FirstAddressLength(std::u16string_view email) {
    size_t semicolon = email.find(u';');
    return semicolon == std::u16string_view::npos || semicolon == 0 ? email.size() : semicolon;
}

std::u16string FirstAddress(const std::u16string& email) {
    return email.substr(0, FirstAddressLength(email));
}

namespace {

// Per UTF-16 unit: 0 not yet known, kDropped for no initial, else the initial
// plus one. Every character stands alone in the pinyin walk (the code page has
// no shift states, each character's bytes are taken or dropped together), so
// a name's initials are those of its characters in turn.
constexpr uint16_t kDropped = 0x100;
std::atomic<uint16_t> g_initials[0x10000];

// False when a character gives more than one unit of initials: the caller
// then takes the slow way for the whole text.
bool AppendInitial(char16_t c, std::u16string& out) {
    uint16_t known = g_initials[c].load(std::memory_order_relaxed);
    if (known == 0) {
        std::u16string initial = PinyinInitials(std::u16string_view(&c, 1));
        if (initial.size() > 1 || (initial.size() == 1 && initial[0] >= 0xFF)) return false;
        known = initial.empty() ? kDropped : uint16_t(initial[0] + 1);
        g_initials[c].store(known, std::memory_order_relaxed);
    }
    if (known != kDropped) out += char16_t(known - 1);
    return true;
}

std::u16string Initials(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (!AppendInitial(c, out)) return PinyinInitials(text);
    return out;
}

}  // namespace

std::u16string SortKeyOf(std::u16string_view name) {
    std::u16string key = Initials(name);
    return key.empty() ? std::u16string(name) : key;
}

std::u16string InitialsOf(std::u16string_view name) { return Initials(name); }

std::u16string FirstLetterOf(std::u16string_view name) {
    if (name.empty()) return {};
    const char16_t c = name.front();
    if (c >= u'a' && c <= u'z') return std::u16string(1, char16_t(c - u'a' + u'A'));
    if (c >= u'A' && c <= u'Z') return std::u16string(1, c);
    return Initials(name.substr(0, 1));
}

std::u16string AddressDbPathOf(std::u16string_view account) { return AccountDbPath(account); }

int CContactDirectory::FindNode(int groupId, bool shared) const {
    for (size_t i = 0; i < m_trees.nodes.size(); ++i) {
        const GroupRecord& r = m_trees.nodes[i].record;
        if (r.id == groupId && r.shared == shared) return int(i);
    }
    return -1;
}

namespace {

// Inserts one book's groups, shallowest first (id order within a depth), each
// as the last child of its parent's node. A book from a server or another
// user may hold groups that this order does not reach: a child stored before
// its parent (its depth then reads 0), a negative depth, a parent that is not
// in the book, a group that is its own parent, a cycle. Those still get a
// node, so that they and their contacts are not found by search alone: under
// their parent where it has a node by then, else (orphans, and one group of
// each cycle) under the book's top node. Returns the book's top node: the
// last top-level group of the first pass.
int InsertGroups(GroupTrees& trees, std::vector<GroupRecord>& groups, bool shared) {
    std::vector<GroupRecord*> order;
    order.reserve(groups.size());
    for (GroupRecord& g : groups) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const GroupRecord* a, const GroupRecord* b) {
        return std::max(a->depth, -1) < std::max(b->depth, -1);
    });

    // The first group of the sequence with an id, and its node once it has one.
    std::unordered_map<int, size_t> firstById;
    firstById.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) firstById.emplace(order[i]->id, i);
    std::vector<int> nodeOf(order.size(), -1);
    // Per node of this book: the nearest named company node at or above it, so
    // that the walk up from a parent is one look-up.
    const int base = int(trees.nodes.size());
    std::vector<int> companyOf;

    int top = -1;
    auto insert = [&](size_t i, int parentNode) {
        GroupRecord& g = *order[i];
        const int node = int(trees.nodes.size());
        g.node = node;
        nodeOf[i] = node;
        GroupNode n;
        n.record = g;
        n.parent = parentNode;
        if (parentNode < 0) {
            n.image = 2;
            top = node;
            trees.topLevel.push_back(node);
        } else {
            n.image = 3;
            trees.nodes[size_t(parentNode)].children.push_back(node);
            n.company = shared && parentNode == top;
        }
        if (shared) {
            const int above = parentNode < 0 ? -1 : companyOf[size_t(parentNode - base)];
            if (above >= 0) trees.companies[g.id] = trees.nodes[size_t(above)].record.name;
            companyOf.push_back(n.company && !g.name.empty() ? node : above);
        }
        trees.nodes.push_back(std::move(n));
    };
    // The node of a group's parent: -1 for a top-level group, -2 while the
    // parent has none (yet, or ever).
    auto parentNodeOf = [&](size_t i) {
        const GroupRecord& g = *order[i];
        if (g.parentId == 0) return -1;
        auto found = firstById.find(g.parentId);
        return found == firstById.end() || nodeOf[found->second] < 0 ? -2 : nodeOf[found->second];
    };
    // Groups without a node yet, by their parent's id, in sequence.
    std::unordered_map<int, std::vector<size_t>> waitingBelow;
    size_t waiting = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const int parentNode = order[i]->depth >= 0 ? parentNodeOf(i) : -2;
        if (parentNode != -2) {
            insert(i, parentNode);
        } else {
            waitingBelow[order[i]->parentId].push_back(i);
            ++waiting;
        }
    }
    if (waiting == 0) return top;
    // Gives the waiting groups below `from`, and theirs in turn, their nodes.
    auto adopt = [&](size_t from) {
        std::vector<size_t> pending{from};
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            auto below = waitingBelow.find(order[i]->id);
            if (below == waitingBelow.end() || firstById[order[i]->id] != i) continue;
            std::vector<size_t> children = std::move(below->second);
            waitingBelow.erase(below);
            for (size_t c : children) {
                if (nodeOf[c] >= 0) continue;
                insert(c, nodeOf[i]);
                --waiting;
                pending.push_back(c);
            }
        }
    };
    for (size_t i = 0; i < order.size(); ++i)
        if (nodeOf[i] >= 0) adopt(i);
    for (size_t next = 0; waiting > 0; ++next) {
        if (nodeOf[next] >= 0) continue;
        // Its line of parents ends at a group that is not in the book, or runs
        // in a circle: the last group of the line, or the one where the circle
        // closes, goes below the book's top node, and the rest follow it.
        size_t at = next;
        std::unordered_map<size_t, bool> seen{{at, true}};
        for (;;) {
            auto parent = firstById.find(order[at]->parentId);
            if (order[at]->parentId == 0 || parent == firstById.end() || seen.count(parent->second))
                break;
            at = parent->second;
            seen.emplace(at, true);
        }
        WRITE_LOGF(u"group %d has no way to the root, shown below the book's top\r\n",
                   order[at]->id);
        insert(at, top);
        --waiting;
        adopt(at);
    }
    return top;
}

void ExpandTopLevel(GroupTrees& trees, int firstNode) {
    for (int node : trees.topLevel)
        if (node >= firstNode) trees.nodes[size_t(node)].expanded = true;
}

}  // namespace

CContactDirectory::CContactDirectory(std::u16string dbPath)
    : m_dbPath(std::move(dbPath)), m_snapshot(std::make_unique<CContactSnapshot>()) {}

CContactDirectory::~CContactDirectory() { StopSnapshotLoad(); }

namespace {

// Reads a snapshot under the database lock; nullptr when cancelled or when
// the book cannot be read whole (the searches then go to the file). The lock
// is waited for in short steps so that a cancel is seen while a sync holds it.
std::unique_ptr<CContactSnapshot> ReadSnapshot(const std::u16string& dbPath,
                                               const std::atomic<bool>& cancel) {
    plat::NamedMutex& mutex = AddressDbMutex();
    for (;;) {
        if (cancel.load()) return nullptr;
        const uint32_t r = mutex.Wait(50);
        if (r == plat::WAIT_FAILED) return nullptr;
        if (r != plat::WAIT_TIMEOUT) break;
    }
    auto snapshot = std::make_unique<CContactSnapshot>();
    bool loaded = false;
    {
        CSqlite db;
        if (db.Open(dbPath) != 0) {
            LogStoreError(db);
        } else {
            loaded = snapshot->Load(db, dbPath, &cancel);
            if (!loaded && !cancel.load()) LogStoreError(db);
        }
        db.Close();
    }
    mutex.Release();
    return loaded ? std::move(snapshot) : nullptr;
}

}  // namespace

void CContactDirectory::StartSnapshotLoad() {
    m_snapshotDue = false;
    m_cancelLoad = false;
    m_loader = std::thread([this, path = m_dbPath, retired = std::move(m_retired)]() mutable {
        retired.reset();
        std::unique_ptr<CContactSnapshot> snapshot = ReadSnapshot(path, m_cancelLoad);
        if (!snapshot) return;
        std::lock_guard<std::mutex> hold(m_readyMutex);
        m_ready = std::move(snapshot);
    });
}

void CContactDirectory::StopSnapshotLoad() {
    m_cancelLoad = true;
    if (m_loader.joinable()) m_loader.join();
}

void CContactDirectory::TakeReadySnapshot() {
    std::lock_guard<std::mutex> hold(m_readyMutex);
    if (m_ready) m_snapshot = std::move(m_ready);
}

// Nothing was listed since the trees: no showing to keep fast, and a
// keystroke that read the file now would see a book newer than the trees'.
void CContactDirectory::LoadSnapshotNow() {
    m_snapshotDue = false;
    m_retired.reset();
    m_cancelLoad = false;
    if (std::unique_ptr<CContactSnapshot> snapshot = ReadSnapshot(m_dbPath, m_cancelLoad))
        m_snapshot = std::move(snapshot);
}

// A snapshot read but never searched is retired as well.
void CContactDirectory::RetireSnapshot() {
    TakeReadySnapshot();
    if (!m_snapshot->Loaded()) return;
    m_retired = std::move(m_snapshot);
    m_snapshot = std::make_unique<CContactSnapshot>();
}

void CContactDirectory::StartDeferredSnapshotLoad() {
    if (m_snapshotDue && m_listedSinceTrees) StartSnapshotLoad();
}

bool CContactDirectory::WaitForSnapshot() {
    if (m_snapshotDue) LoadSnapshotNow();
    if (m_loader.joinable()) m_loader.join();
    return SearchesSnapshot();
}

bool CContactDirectory::SearchesSnapshot() {
    TakeReadySnapshot();
    return m_useSnapshot && m_snapshot->Loaded();
}

void CContactDirectory::LoadGroupTrees() {
    StopSnapshotLoad();
    RetireSnapshot();
    ClearList();  // rows point into the maps
    m_trees = GroupTrees();
    m_selected = -1;
    m_listedSinceTrees = false;
    m_treesDb.reset();
    std::vector<GroupRecord> privateGroups, sharedGroups;
    auto db = std::make_unique<CSqlite>();
    {
        AddressDbLock lock;
        if (db->Open(m_dbPath) != 0) {
            LogStoreError(*db);
            db.reset();
        } else {
            ReadGroups(*db, u"select * from contact_group_self order by id asc;", false, m_dbPath,
                       kPrivateRootName, privateGroups, m_trees.privateNames);
            ReadGroups(*db, u"select * from contact_group_share order by id asc;", true, m_dbPath,
                       kSharedRootName, sharedGroups, m_trees.sharedNames);
        }
    }
    m_trees.privateTop = InsertGroups(m_trees, privateGroups, false);
    ExpandTopLevel(m_trees, 0);
    m_selected = m_trees.privateTop;
    // Kept only for a selection to list: the file is not held open otherwise
    // (a saved login's folder is removed with it).
    if (m_selected >= 0) m_treesDb = std::move(db);
    const int firstShared = int(m_trees.nodes.size());
    m_trees.sharedTop = InsertGroups(m_trees, sharedGroups, true);
    ExpandTopLevel(m_trees, firstShared);
    if (m_recent) AppendRecentNode();
    m_snapshotDue = true;
}

void CContactDirectory::SelectNode(int node) {
    m_selected = node >= 0 && size_t(node) < m_trees.nodes.size() ? node : -1;
    AddCardtoList();
}

// Like Present, with the order of the rows known beforehand: the places are
// those of the list of all rows, top first.
void CContactDirectory::PresentPlaces(const std::vector<uint32_t>& places) {
    const CContactSnapshot& snapshot = *m_snapshot;
    // Each group's columns are looked up once rather than for each row.
    m_groupColumns.clear();
    for (const CContactSnapshot::Group& g : snapshot.Groups()) {
        ListedContact c;
        c.shared = g.shared;
        c.groupId = g.id;
        const ContactRow row = MakeRow(c);
        m_groupColumns.emplace_back(row.department, row.company);
    }
    m_sorted.reserve(places.size());
    for (auto p = places.rbegin(); p != places.rend(); ++p) m_sorted.push_back(&snapshot.At(*p));
    m_rows.reserve(places.size());
    for (uint32_t place : places) {
        const auto& columns = m_groupColumns[snapshot.GroupOf(place)];
        m_rows.push_back(ContactRow{&snapshot.At(place), columns.first, columns.second});
    }
}

void CContactDirectory::ClearList() {
    m_rows.clear();
    m_contacts.clear();
    m_sorted.clear();
    m_read.clear();
    m_snapshotHeld.reset();
    m_listsRecent = false;
}

void CContactDirectory::ListReadRecords() {
    m_contacts.clear();
    m_contacts.reserve(m_read.size());
    for (const ContactRecord& c : m_read) m_contacts.push_back(ListedContact::Of(c));
}

void CContactDirectory::ReadGroupContacts(const GroupRecord& group,
                                          std::vector<ContactRecord>& out) const {
    std::u16string query = plat::Format(group.shared ? kSharedGroupContacts : kPrivateGroupContacts,
                                        group.id, kOrderByName);
    AddressDbLock lock;
    // The trees' connection when it is still open on this file.
    std::unique_ptr<CSqlite> kept = std::move(m_treesDb);
    CSqlite own;
    CSqlite& db = kept && group.dbPath == m_dbPath ? *kept : own;
    if (&db == &own && db.Open(group.dbPath) != 0) {
        LogStoreError(db);
        return;
    }
    if (db.Query(query) != 0) {
        LogStoreError(db);
    } else {
        const ContactColumns columns(db);
        const SharedPath path(group.dbPath);
        while (db.Step() == 0)
            out.push_back(ReadContact(db, columns, group.shared, group.id, path));
        db.Finalize();
    }
    db.Close();
}

void CContactDirectory::AddCardtoList() {
    ClearList();
    if (m_selected < 0) {
        m_treesDb.reset();
        return;
    }
    const bool recent = m_trees.nodes[size_t(m_selected)].recent;
    if (recent)
        ReadRecent();
    else
        ReadGroupContacts(m_trees.nodes[size_t(m_selected)].record, m_read);
    ListReadRecords();
    // The lock is free again: the snapshot can be read.
    m_listedSinceTrees = true;
    if (m_snapshotDue && !m_deferLoad) StartSnapshotLoad();
    if (recent)
        PresentRecent();
    else
        Present();
    if (!m_letter.empty() && !m_searchUserText) FilterByLetter(m_letter);
}

// The list reads from top to bottom in ascending sort id and, within one,
// ascending key: the reverse of the sorted sequence, which is descending. The
// rows are made in their final order at once rather than each put on top.
// Contacts alike in both keep their statement order (by name) in the list.
void CContactDirectory::Present() {
    const size_t n = m_contacts.size();
    // The list shows only the first address.
    for (ListedContact& c : m_contacts) c.email = c.email.substr(0, FirstAddressLength(c.email));
    // The sequence is taken from its end, each contact with its key; the
    // places are sorted rather than the entries, so a merge moves four bytes
    // instead of a key, and the keys go once the order is known.
    std::vector<std::u16string> keys;
    keys.reserve(n);
    for (size_t i = n; i-- > 0;) keys.push_back(SortKeyOf(m_contacts[i].name));
    auto contactAt = [n](uint32_t place) { return n - 1 - place; };
    std::vector<uint32_t>& order = m_order;
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int sa = m_contacts[contactAt(a)].sortId, sb = m_contacts[contactAt(b)].sortId;
        if (sa != sb) return sa > sb;
        return keys[a] > keys[b];
    });
    m_sorted.reserve(n);
    for (uint32_t place : order) m_sorted.push_back(&m_contacts[contactAt(place)]);
    m_rows.reserve(m_sorted.size());
    for (auto e = m_sorted.rbegin(); e != m_sorted.rend(); ++e) m_rows.push_back(MakeRow(**e));
}

namespace {

const std::u16string kNoText;

}  // namespace

// The department comes from the contact's own book: group ids of the two books
// overlap, so a private contact must not be shown in a shared department.
ContactRow CContactDirectory::MakeRow(const ListedContact& c) const {
    if (m_listsRecent) return RecentRow(c);
    ContactRow row{&c, &kNoText, &kNoText};
    const auto& names = c.shared ? m_trees.sharedNames : m_trees.privateNames;
    if (auto n = names.find(c.groupId); n != names.end()) row.department = &n->second;
    if (c.shared) {
        if (auto k = m_trees.companies.find(c.groupId); k != m_trees.companies.end())
            row.company = &k->second;
    }
    return row;
}

void CContactDirectory::FilterByLetter(std::u16string_view letter) {
    m_letter = letter;
    std::vector<size_t> matches, others;
    if (!letter.empty()) {
        for (size_t i = m_sorted.size(); i-- > 0;) {
            std::u16string key = FirstLetterOf(m_sorted[i]->name);
            if (key == letter)
                matches.push_back(i);
            else if (key < u"A" || key > u"Z")
                others.push_back(i);
        }
    }
    m_rows.clear();
    // Each collected entry went on top of the list, so the list shows the
    // collection backwards; the recent recipients stay most recent first.
    auto fill = [this](const std::vector<size_t>& picked) {
        m_rows.reserve(picked.size());
        if (m_listsRecent)
            for (size_t i : picked) m_rows.push_back(MakeRow(*m_sorted[i]));
        else
            for (auto i = picked.rbegin(); i != picked.rend(); ++i)
                m_rows.push_back(MakeRow(*m_sorted[*i]));
    };
    if (letter.empty()) {
        m_rows.reserve(m_sorted.size());
        for (auto e = m_sorted.rbegin(); e != m_sorted.rend(); ++e) m_rows.push_back(MakeRow(**e));
    } else if (letter == kLetterOther) {
        fill(others);
    } else {
        fill(matches);
    }
}

int CContactDirectory::OnEnChangeEditSearch(std::u16string_view text, bool userText, int mode) {
    m_searchUserText = userText;
    if (text.empty() || !userText) {
        m_found = 0;
        if (m_showsSearch) {
            WRITE_LOG(u"OnEnChangeEditSearch AddCardtoList \r\n");
            AddCardtoList();
            m_showsSearch = false;
        }
        return -1;
    }
    m_found = 0;
    if (m_selected < 0) {
        ClearList();
        return 0;
    }
    if (mode < kSearchAll || mode > kSearchPinyin) mode = kSearchAll;
    const std::u16string& dbPath = m_trees.nodes[size_t(m_selected)].record.dbPath;
    StartDeferredSnapshotLoad();  // this keystroke searches the file
    if (m_snapshotDue && m_useSnapshot) LoadSnapshotNow();
    if (SearchesSnapshot() && m_snapshot->DbPath() == dbPath) {
        // The list shows the snapshot's own contacts; the room of the last
        // list's rows is kept, so that a keystroke that finds everyone
        // allocates little.
        ClearList();
        m_snapshotHeld = m_snapshot->Hold();
        m_snapshot->Search(text, mode, m_places);
        PresentPlaces(m_places);
        m_found = int(m_places.size());
        m_showsSearch = true;
        return m_found;
    }
    const std::u16string escaped = EscapeSearchText(text);
    ClearList();
    const SearchStatements& s = kSearchStatements[mode];
    // Mode 0 names the text twice, modes 1 and 2 once, mode 3 not at all.
    auto query = [&](const char16_t* statement) {
        if (mode == kSearchAll) return plat::Format(statement, escaped, escaped, kOrderByName);
        if (mode == kSearchPinyin) return plat::Format(statement, kOrderByName);
        return plat::Format(statement, escaped, kOrderByName);
    };
    const std::u16string privateQuery = query(s.privateBook), sharedQuery = query(s.sharedBook);
    const CPinyinPattern pinyin(mode == kSearchPinyin ? text : std::u16string_view());
    const SharedPath path(dbPath);
    {
        AddressDbLock lock;
        CSqlite db;
        if (db.Open(dbPath) != 0) {
            LogStoreError(db);
        } else {
            for (bool shared : {false, true}) {
                if (db.Query(shared ? sharedQuery : privateQuery) != 0) {
                    LogStoreError(db);
                    continue;
                }
                const ContactColumns columns(db);
                while (db.Step() == 0) {
                    ContactRecord c = ReadContact(db, columns, shared, 0, path);
                    if (mode == kSearchPinyin && !pinyin.Matches(c.name)) continue;
                    m_read.push_back(std::move(c));
                }
                db.Finalize();
            }
        }
        db.Close();
    }
    ListReadRecords();
    Present();
    m_found = int(m_contacts.size());
    m_showsSearch = true;
    return m_found;
}

void CContactDirectory::OnBnClickedBtnClearSearchKey(bool hasFocus) {
    // Without the focus the box shows its placeholder again.
    m_searchUserText = hasFocus;
    m_found = 0;
    WRITE_LOG(u"OnBnClickedBtnClearSearchKey AddCardtoList \r\n");
    AddCardtoList();
    m_showsSearch = false;
}

void CContactDirectory::LoadGroupMembers(int node, std::vector<ContactRecord>& sequence) const {
    // Depth first in tree order without recursion: a deep tree must not
    // exhaust the stack.
    std::vector<int> pending{node};
    while (!pending.empty()) {
        int n = pending.back();
        pending.pop_back();
        if (n < 0 || size_t(n) >= m_trees.nodes.size()) continue;
        const GroupNode& g = m_trees.nodes[size_t(n)];
        if (g.recent && m_recent) {
            for (RecentListed& l : m_recent->Load()) sequence.push_back(std::move(l.record));
            continue;
        }
        ReadGroupContacts(g.record, sequence);
        pending.insert(pending.end(), g.children.rbegin(), g.children.rend());
    }
}
