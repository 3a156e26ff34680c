// The three recipient lists of the address book (To, Cc, Bcc) without their
// controls: which contacts each holds, the duplicate rule (one entry per
// contact id, whichever book it came from), the adding of picked contacts and
// of whole groups, removal, and the texts the recipient writer types.
#pragma once

#include <array>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/Compose/RecipientWriter.h"

enum RecipientField : int { kFieldTo = 0, kFieldCc = 1, kFieldBcc = 2 };
constexpr int kRecipientFieldCount = 3;

class CRecipientLists {
public:
    const std::vector<ContactRecord>& List(RecipientField f) const { return m_lists[size_t(f)]; }

    // Whether at least one picked contact is not yet in the list.
    bool CanAdd(RecipientField f, const std::vector<const ListedContact*>& picked) const;
    // Picked contacts (top to bottom of the contact list): for every entry
    // already in the list the first picked contact with its id is dropped, the
    // rest appended in order. Returns how many were appended.
    int AddPicked(RecipientField f, const std::vector<const ListedContact*>& picked);
    // A whole group: duplicates dropped as above, the rest ordered by their
    // sort keys (pinyin initials) and appended with their first address.
    int AddGroup(RecipientField f, std::vector<ContactRecord> members);
    // Entries by index, any order.
    void Remove(RecipientField f, std::vector<int> indexes);
    void Clear();

    // What the writer needs: names and first addresses, in list order.
    ComposeRecipients ForWriter() const;

private:
    // Drops, per entry of the list, the first candidate with the same id.
    template <typename T, typename IdOf>
    void DropPresent(RecipientField f, std::vector<T>& candidates, IdOf idOf) const;

    std::array<std::vector<ContactRecord>, kRecipientFieldCount> m_lists;
};
