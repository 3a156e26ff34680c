// What the address book window reads from an account's Address.db: the two group
// trees, the contacts of a group in their presentation order, the letter filter,
// the search over both books and the whole contents of a group. The window owns
// one directory and shows what it holds; every read takes the database lock for
// its open-query-close only and releases it before anything is presented.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// One node of a group tree.
struct GroupRecord {
    int node = -1;  // the tree node that shows the group; -1 until inserted
    int parentId = 0;
    int id = 0;
    int depth = 0;  // orders the insertion only
    bool shared = false;
    std::u16string dbPath;
    std::u16string name;
};

// The database path that every contact read from one file carries: shared,
// since a search may hold a hundred thousand of them, and read as a text.
class SharedPath {
public:
    SharedPath() = default;
    explicit SharedPath(std::u16string path)
        : m_path(std::make_shared<const std::u16string>(std::move(path))) {}
    const std::u16string& Text() const;
    operator const std::u16string&() const { return Text(); }

private:
    std::shared_ptr<const std::u16string> m_path;
};

// One contact as the window holds it.
struct ContactRecord {
    int id = -1;
    int groupId = -1;
    bool shared = false;
    int sortId = 0;
    std::u16string email;  // in the list: its first address only
    std::u16string name;
    std::u16string mobile;
    SharedPath dbPath;
};

// One contact of the list: the record's fields, its texts seen where they are
// kept (the search snapshot's text, or the records the list read from the
// file), so that a hundred thousand listed contacts copy none of them. Valid
// until the list is filled again.
struct ListedContact {
    int id = -1;
    int groupId = -1;
    bool shared = false;
    int sortId = 0;
    std::u16string_view email;  // once listed: its first address only
    std::u16string_view name;
    std::u16string_view mobile;
    SharedPath dbPath;

    static ListedContact Of(const ContactRecord& record);
    // A record of its own, as the recipient lists keep one.
    ContactRecord Record() const;
};

// The tree nodes in insertion order; a node's index is its handle.
struct GroupNode {
    GroupRecord record;  // the node's copy, with `node` set
    int parent = -1;     // -1 for a top-level node
    std::vector<int> children;
    int image = 3;  // 2 for top-level nodes
    bool expanded = false;
    bool company = false;  // directly below the shared top node
    bool recent = false;   // the recent recipients' node, below both books
};

struct GroupTrees {
    std::vector<GroupNode> nodes;
    std::vector<int> topLevel;  // the private book's, then the shared book's
    int privateTop = -1;
    int sharedTop = -1;
    std::unordered_map<int, std::u16string> privateNames;
    std::unordered_map<int, std::u16string> sharedNames;
    // Shared group id to the name of its company (the ancestor directly below
    // the shared top node); company nodes and above have no entry.
    std::unordered_map<int, std::u16string> companies;
    int recentNode = -1;
};

// A row of the contact list, top to bottom: its contact (name and email are
// the first two columns, the email cut to its first address) and the other two
// columns. Valid until the list is filled again.
struct ContactRow {
    const ListedContact* record;
    const std::u16string* department;  // never null
    const std::u16string* company;     // never null
    bool gone = false;                 // a recent recipient no longer in either book: greyed
};

// kSearchPinyin: the typed letters spell the name, or a run of its characters,
// in pinyin by initials, whole readings or a mix of them (CPinyinPattern):
// "zs", "zhangsan" and "zhangs" find 张三, "zs" also 赵爽.
enum SearchMode { kSearchAll = 0, kSearchName = 1, kSearchAddress = 2, kSearchPinyin = 3 };

// The letter filter's argument for names that begin with no letter.
extern const char16_t kLetterOther[];  // "other"

// The search text for the LIKE patterns: quotes doubled, and "/", "%" and "_"
// escaped with "/", the statements' escape character, so that each matches
// itself.
std::u16string EscapeSearchText(std::u16string_view text);

// The text shown for an email: the part before the first ";" when that comes
// after the first character, else the whole text.
std::u16string FirstAddress(const std::u16string& email);
// The length of that first address.
size_t FirstAddressLength(std::u16string_view email);

// The sort key of a name: its pinyin initials, or the name itself when they
// are empty. The same as PinyinInitials, by a table of each character's
// initial filled as characters are met, since a keystroke sorts every result.
std::u16string SortKeyOf(std::u16string_view name);
// The pinyin initials of a name, by that table.
std::u16string InitialsOf(std::u16string_view name);
// FirstLetterKey by the same table.
std::u16string FirstLetterOf(std::u16string_view name);

// The account's Address.db, by the account folder's rules (AccountDbPath):
// empty for an account that cannot name a folder.
std::u16string AddressDbPathOf(std::u16string_view account);

class CContactSnapshot;
class CRecentNode;
struct RecentListed;
class CSqlite;

class CContactDirectory {
public:
    explicit CContactDirectory(std::u16string dbPath);
    ~CContactDirectory();
    CContactDirectory(const CContactDirectory&) = delete;
    CContactDirectory& operator=(const CContactDirectory&) = delete;

    // Rebuilds both trees and the three maps, expands the top-level nodes and
    // selects the private top node (none when there is no private top-level
    // group). The window then lists the selection (SelectNode). The books'
    // searchable text is read for the searches until the next load: on a
    // worker once the first list has been read, so that it does not hold up
    // the showing (keystrokes before it is ready search the file), or at the
    // first keystroke when nothing was listed.
    void LoadGroupTrees();
    const GroupTrees& Trees() const { return m_trees; }
    int SelectedNode() const { return m_selected; }
    // The node of a group, or -1.
    int FindNode(int groupId, bool shared) const;

    // The selection changed: the list shows the node's contacts.
    void SelectNode(int node);

    // Fills the list with the selected group's own contacts; the letter filter
    // applies when one is set and the search box holds no user text.
    void AddCardtoList();
    // "" (all), "A" to "Z", or kLetterOther; refills the list from the sorted
    // sequence and becomes the current filter.
    void FilterByLetter(std::u16string_view letter);
    const std::u16string& LetterFilter() const { return m_letter; }

    // One change of the search box. `userText` is false while it shows its
    // placeholder. Returns the number of contacts found, or -1 when the search
    // ended (empty text or placeholder) and the list went back to the group.
    int OnEnChangeEditSearch(std::u16string_view text, bool userText, int mode);
    // The clear-search button: the list shows the selected group again. With
    // the focus the box is only emptied; without it, it shows its placeholder.
    void OnBnClickedBtnClearSearchKey(bool hasFocus);
    bool ShowsSearchResults() const { return m_showsSearch; }
    // Off: searches run their statements on the file, as before the snapshot
    // (for the test that holds the two to the same results).
    void UseSnapshot(bool use) { m_useSnapshot = use; }
    // On: the first list does not start the snapshot's worker; the window
    // starts it with StartDeferredSnapshotLoad once it has painted, so that
    // the worker does not take the processor and the memory from that paint.
    // A keystroke before then starts it and searches the file.
    void DeferSnapshotLoad(bool on) { m_deferLoad = on; }
    void StartDeferredSnapshotLoad();
    // Waits for the worker reading the snapshot; whether searches now use one.
    bool WaitForSnapshot();
    // Whether the next search scans the snapshot rather than the file.
    bool SearchesSnapshot();
    int SearchResultCount() const { return m_found; }

    // Appends the node's own contacts (emails whole) and then, depth first in
    // tree order, those of every group below it.
    void LoadGroupMembers(int node, std::vector<ContactRecord>& sequence) const;

    // --- Recent recipients (the window's; off for the other readers) ---------
    // On: the trees get a third top-level node, kRecentNodeName, once the
    // account has sent to somebody through the window. Its list holds them
    // most recent first: as their books hold them now, or greyed as sent when
    // gone; the department column shows their group, the company column their
    // book.
    void OfferRecent(bool on);
    bool ListsRecent() const { return m_listsRecent; }
    // Whether the account has recent recipients now.
    bool HasRecent() const;
    // Whether a listed contact is a recent recipient gone from both books.
    bool IsGone(const ListedContact* contact) const;
    // The listed recent recipients leave the node; false when the store
    // refused. The node stays in the trees until they are loaded again.
    bool RemoveRecent(const std::vector<const ListedContact*>& contacts);
    bool ClearRecent();
    // After "确定" typed them: To, Cc and Bcc in that order, each the way the
    // mail names them.
    bool RememberSent(const std::vector<ContactRecord>& sent) const;

    const std::vector<ContactRow>& Rows() const { return m_rows; }
    // The contacts read from the file in statement order (none for a search
    // from the snapshot, whose contacts the snapshot keeps), and the sorted
    // sequence of the listed contacts, the top of the list last.
    const std::vector<ListedContact>& Contacts() const { return m_contacts; }
    const std::vector<const ListedContact*>& Sorted() const { return m_sorted; }

private:
    void ClearList();
    void Present();
    // Present for a search from the snapshot: its places are in list order.
    void PresentPlaces(const std::vector<uint32_t>& places);
    ContactRow MakeRow(const ListedContact& contact) const;
    void ReadGroupContacts(const GroupRecord& group, std::vector<ContactRecord>& out) const;
    void AppendRecentNode();
    void ReadRecent();
    void PresentRecent();
    ContactRow RecentRow(const ListedContact& contact) const;
    // The contact sequence seeing the records read from the file.
    void ListReadRecords();

    std::u16string m_dbPath;
    GroupTrees m_trees;
    int m_selected = -1;
    std::u16string m_letter;
    bool m_searchUserText = false;
    bool m_showsSearch = false;
    int m_found = 0;
    std::vector<ListedContact> m_contacts;
    // Where the listed contacts and their texts are kept: the records of a
    // list read from the file, or the snapshot a search listed from (held
    // here too, so that the list never outlives it).
    std::vector<ContactRecord> m_read;
    std::shared_ptr<const void> m_snapshotHeld;
    std::vector<const ListedContact*> m_sorted;
    std::vector<ContactRow> m_rows;
    // The snapshot is read into a private object on the worker and handed over
    // under m_readyMutex; the window's thread takes it at its next search, so
    // that it only ever sees a finished one.
    void StartSnapshotLoad();
    void StopSnapshotLoad();
    void TakeReadySnapshot();
    void LoadSnapshotNow();
    void RetireSnapshot();

    std::unique_ptr<CContactSnapshot> m_snapshot;  // the window's thread only
    // The snapshot of the last load, freed by the worker that reads the next
    // one: a hundred thousand rows are not the showing's to give back.
    std::unique_ptr<CContactSnapshot> m_retired;
    bool m_useSnapshot = true;
    bool m_snapshotDue = false;  // trees loaded, snapshot not yet asked for
    bool m_deferLoad = false;
    bool m_listedSinceTrees = false;
    std::thread m_loader;
    std::atomic<bool> m_cancelLoad{false};
    std::mutex m_readyMutex;
    std::unique_ptr<CContactSnapshot> m_ready;  // guarded by m_readyMutex
    // Kept between keystrokes for their room.
    std::vector<uint32_t> m_places;
    std::vector<uint32_t> m_order;
    // The department and company of each of the snapshot's groups.
    std::vector<std::pair<const std::u16string*, const std::u16string*>> m_groupColumns;
    // The trees' connection, kept when they select a node for the list read
    // that follows them (the showing's default group) rather than the file
    // opened twice; closed by that read or by the next loading of the trees.
    mutable std::unique_ptr<CSqlite> m_treesDb;

    std::unique_ptr<CRecentNode> m_recent;  // null while not offered
    bool m_listsRecent = false;
    // The listed recent recipients, by place in m_contacts, with the texts
    // of their last two columns.
    std::vector<RecentListed> m_recentListed;
    std::vector<std::pair<std::u16string, std::u16string>> m_recentColumns;
};
