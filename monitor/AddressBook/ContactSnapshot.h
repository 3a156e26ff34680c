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
    // Rows of both books: the ranks run from 0 to this.
    size_t Size() const { return m_rows.size(); }
    void Clear();

    // The matches of modes 0 to 3 in statement order, in place of what `out`
    // held, their texts seen in Text(); in `ranks` their places in the list.
    void Search(std::u16string_view text, int mode, std::vector<ListedContact>& out,
                std::vector<uint32_t>& ranks) const;
    // The text the contacts of a search see; whoever lists them holds it.
    std::shared_ptr<const std::u16string> Text() const { return m_text; }

    // The list shows a search's matches by sort id, then key, then their
    // order in the statements' sequence. That order is the same for any part
    // of the sequence, so each row's place in the list of all rows (its rank)
    // is worked out once, and a search orders its matches by their ranks.
    //
    // The sort key of each row, as SortKeyOf gives it, by rank.
    std::u16string_view KeyOf(uint32_t rank) const { return TextOf(m_keys[rank]); }

private:
    // A piece of m_text. Every text of every row lives in that one buffer, so
    // that a hundred thousand rows are a few blocks of memory to make and to
    // free rather than several hundred thousand.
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
        uint32_t rank = 0;
        Span name;
        Span email;  // the first address; folding and search use the whole one
        Span mobile;
        Span foldedName, foldedEmail;  // letters A to Z lowered
        Span initials;                 // of the name, for the sort key
    };

    bool ReadBook(CSqlite& db, bool shared, const std::atomic<bool>* cancel);
    void RankRows();
    Span Append(std::u16string_view text);
    // The text folded, as a span of its own only where folding changed it.
    Span AppendFolded(Span text);
    std::u16string_view TextOf(Span s) const { return {m_text->data() + s.at, s.size}; }

    bool m_loaded = false;
    std::u16string m_dbPath;
    SharedPath m_path;
    std::vector<Row> m_rows;  // private book, then shared, each by name
    // Renewed, never emptied, by Clear: a list may still see the old one.
    std::shared_ptr<std::u16string> m_text = std::make_shared<std::u16string>();
    std::vector<Span> m_keys;
    mutable std::vector<uint32_t> m_matches;  // kept between searches for its room
};
