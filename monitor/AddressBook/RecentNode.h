// The group tree's node "最近联系人": the account's recent recipients
// (CRecentRecipients), each taken from its book's current row whenever the
// node is listed, so that a renamed colleague shows the new name. A person is
// looked up by the row they were picked from, as long as it still holds their
// address (a sync numbers the rows afresh), else by the address in the book
// they came from and then in the other; one found neither way is listed as
// sent, marked gone, and can still be chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/AddressBook/RecentRecipients.h"

extern const char16_t kRecentNodeName[];  // "最近联系人"

// One listed entry: the contact as the book holds it now (or as sent, when
// gone), and what the entry remembers.
struct RecentListed {
    ContactRecord record;
    RecentEntry entry;
    bool gone = false;
};

class CRecentNode {
public:
    explicit CRecentNode(std::u16string addressDbPath);

    const CRecentRecipients& Store() const { return m_store; }
    // Reads the entries, most recent first, and finds each one's row; an entry
    // found at another row than it remembered is told where, for the next
    // listing to find it at once.
    std::vector<RecentListed> Load() const;

    // The id a gone person's record carries: below -1 (a fresh record's), and
    // one of its own per entry, so that the recipient lists' rule of one entry
    // per id keeps them apart.
    static int GoneId(int64_t key) { return int(-2 - key); }

private:
    std::u16string m_dbPath;
    CRecentRecipients m_store;
};
