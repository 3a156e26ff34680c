// The searchable text of both books, read once when the address book is shown
// (with the group trees, under the database lock), so that a keystroke in the
// search box scans memory instead of running two LIKE statements over the
// file. What the window shows does not change with a sync that completes
// while it is open; the snapshot follows the same rule.
//
// A search gives exactly what the statements give: the private book's matches,
// then the shared book's, each by name as "order by name asc" orders them
// (ties in the order of the table), with LIKE's matching (a substring, letters
// A to Z without regard to case, NULL matching nothing); the pinyin mode reads
// the names themselves, with the readings table, as the file's search does.
//
// The list shows a search's matches by sort id, then key, then their order in
// the statements' sequence. That order is the same for any part of the
// sequence, so the rows are kept in the order of the list of all rows (their
// places): a search that scans them in turn finds its matches in list order,
// and the list shows the snapshot's own contacts without copying them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"

class CSqlite;

class CContactSnapshot {
public:
    // Reads both books through an open store; false (and empty) when a
    // statement fails or `cancel` is set meanwhile, so that the caller
    // searches the file instead.
    bool Load(CSqlite& db, const std::u16string& dbPath,
              const std::atomic<bool>* cancel = nullptr);
    bool Loaded() const { return m_loaded; }
    const std::u16string& DbPath() const { return m_dbPath; }
    // Rows of both books: the places run from 0 to this.
    size_t Size() const { return m_book->contacts.size(); }
    void Clear();

    // The places of the matches of modes 0 to 3, top of the list first, in
    // place of what `places` held.
    void Search(std::u16string_view text, int mode, std::vector<uint32_t>& places) const;

    // The contact at a place, its email cut to the first address.
    const ListedContact& At(uint32_t place) const { return m_book->contacts[place]; }
    // The groups the contacts belong to, each once; GroupOf gives a place's
    // index into them, so that a search looks each group up once.
    struct Group {
        bool shared = false;
        int id = 0;
    };
    const std::vector<Group>& Groups() const { return m_groups; }
    uint32_t GroupOf(uint32_t place) const { return m_groupOf[place]; }
    // Keeps the contacts and their texts for whoever lists them.
    std::shared_ptr<const void> Hold() const { return m_book; }

private:
    // Every text of every row lives in one buffer, so that a million rows are
    // a few blocks of memory to make and to free rather than millions.
    struct Book {
        std::u16string text;
        std::vector<ListedContact> contacts;  // by place
    };
    struct Reading;

    // Marks the places whose text in `region` holds `part`: see Search.
    void Mark(const std::vector<uint32_t>& region, uint8_t nullFlag, std::u16string_view part,
              std::vector<uint64_t>& hits) const;

    bool m_loaded = false;
    std::u16string m_dbPath;
    // Renewed, never emptied, by Clear: a list may still see the old one.
    std::shared_ptr<Book> m_book = std::make_shared<Book>();
    // The names and the whole emails with letters A to Z lowered, each kind
    // end to end in the text in place order, so that a search runs through
    // each in one sweep: place p's is from [p] to [p + 1].
    std::vector<uint32_t> m_foldedNames, m_foldedEmails;
    std::vector<uint8_t> m_nulls;  // kNameNull, kEmailNull by place
    std::vector<Group> m_groups;
    std::vector<uint32_t> m_groupOf;
    mutable std::vector<uint64_t> m_hits;  // kept between searches for its room
};
