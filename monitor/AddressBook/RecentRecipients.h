// The people a user sent to through "确定", per account: a table of its own in
// a file of its own beside the account's Address.db (Recent.db), so that a sync
// that empties the books or renews a damaged Address.db never takes it along.
// The file is the account's alone, as its book is. At most kLimit entries are
// kept, one per address (compared without regard to case); the most recent
// first. Every call opens the file for its work and closes it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One person sent to, as they were when the mail went.
struct RecentEntry {
    int64_t key = 0;         // the row's key: stable while the entry is kept
    std::u16string address;  // the first address the mail went to
    std::u16string name;
    bool shared = false;  // the book the person was picked from
    int contactId = -1;   // that book's row then; -1 for none
    int groupId = 0;
    std::u16string groupName;  // the group's name then, for a person since gone
};

// Beside the account's Address.db (account\ACCOUNT\Recent.db, the account
// folder's rules); empty for a name that cannot be an account folder.
std::u16string RecentDbPathOf(std::u16string_view account);
// The Recent.db in the folder of an Address.db.
std::u16string RecentDbPathBeside(std::u16string_view addressDbPath);

class CRecentRecipients {
public:
    static constexpr int kLimit = 50;

    explicit CRecentRecipients(std::u16string path) : m_path(std::move(path)) {}

    // Most recent first; empty when the file is missing or unreadable (a
    // listing never makes the file).
    std::vector<RecentEntry> List() const;
    bool HasEntries() const;
    // One sending: `sent` in the order the mail named them, which becomes the
    // newest first. An address already kept moves to the top with the new
    // values (a group name left empty keeps the old one); past kLimit the
    // oldest go. Entries without an address are skipped. Makes the file, the
    // owner's alone, when it is missing; false when it cannot be written.
    bool Remember(const std::vector<RecentEntry>& sent) const;
    // Where the person of an entry is found now, for the next listing to find
    // them at once.
    bool Relocate(const std::vector<RecentEntry>& found) const;
    bool Remove(int64_t key) const;
    bool Clear() const;

private:
    // The statements in one transaction, the table made first when missing.
    bool Write(const std::vector<std::u16string>& statements) const;

    std::u16string m_path;
};
