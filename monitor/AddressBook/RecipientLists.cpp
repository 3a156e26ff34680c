/*
 * Holds the contacts chosen for each recipient field and hands them to the mail writer as name and
 * address pairs. Entries are compared by contact id: adding skips any contact whose id is already
 * in the field, and Remove works by position in the field. Each added entry has its sort id set to
 * 0, and group members also have their email cut to the first address.
 */
#include "monitor/AddressBook/RecipientLists.h"

#include <algorithm>

template <typename T, typename IdOf>
void CRecipientLists::DropPresent(RecipientField f, std::vector<T>& candidates, IdOf idOf) const {
    // Each present entry removes at most one candidate, the first one with the same id.
    for (const ContactRecord& present : m_lists[size_t(f)]) {
        auto same = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const T& c) { return idOf(c) == present.id; });
        if (same != candidates.end()) candidates.erase(same);
    }
}

bool CRecipientLists::CanAdd(RecipientField f,
                             const std::vector<const ListedContact*>& picked) const {
    const auto& list = m_lists[size_t(f)];
    // True when at least one picked contact is not yet in the field; an empty pick gives false.
    return std::any_of(picked.begin(), picked.end(), [&](const ListedContact* c) {
        return std::none_of(list.begin(), list.end(),
                            [&](const ContactRecord& e) { return e.id == c->id; });
    });
}

int CRecipientLists::AddPicked(RecipientField f, const std::vector<const ListedContact*>& picked) {
    std::vector<const ListedContact*> rest = picked;
    DropPresent(f, rest, [](const ListedContact* c) { return c->id; });
    auto& list = m_lists[size_t(f)];
    for (const ListedContact* c : rest) {
        ContactRecord entry = c->Record();
        entry.sortId = 0;  // the entry is a fresh record, as the row's copy
        list.push_back(std::move(entry));
    }
    // The count covers only the contacts actually added, after those already present were dropped.
    return int(rest.size());
}

int CRecipientLists::AddGroup(RecipientField f, std::vector<ContactRecord> members) {
    DropPresent(f, members, [](const ContactRecord& c) { return c.id; });
    struct Keyed {
        std::u16string key;
        ContactRecord* contact;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(members.size());
    // The pointers stay valid because members is not resized after this point.
    for (ContactRecord& c : members) keyed.push_back({SortKeyOf(c.name), &c});
    // The stable sort keeps members with equal sort keys in the order they were given.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    auto& list = m_lists[size_t(f)];
    for (Keyed& k : keyed) {
        ContactRecord entry = std::move(*k.contact);
        entry.email = FirstAddress(entry.email);
        entry.sortId = 0;
        list.push_back(std::move(entry));
    }
    return int(keyed.size());
}

void CRecipientLists::Remove(RecipientField f, std::vector<int> indexes) {
    auto& list = m_lists[size_t(f)];
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Erasing from the highest index down keeps the lower indexes in place. For example, {2,0,2}
    // becomes {0,2}, and index 2 is erased before index 0; indexes outside the field are ignored.
    for (auto i = indexes.rbegin(); i != indexes.rend(); ++i)
        if (*i >= 0 && size_t(*i) < list.size()) list.erase(list.begin() + *i);
}

void CRecipientLists::Clear() {
    for (auto& list : m_lists) list.clear();
}

ComposeRecipients CRecipientLists::ForWriter() const {
    ComposeRecipients out;
    std::vector<Recipient>* targets[] = {&out.to, &out.cc, &out.bcc};
    for (size_t f = 0; f < m_lists.size(); ++f)
        for (const ContactRecord& c : m_lists[f]) targets[f]->push_back({c.name, c.email});
    return out;
}
