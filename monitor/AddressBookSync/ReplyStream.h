// A book's reply read in bounded memory. The reply is read through once to
// learn whether the reader takes it (ReadSyncReply's rules, to the letter) and
// to keep its outline: the envelope and `data` with every array three levels
// down (the books' "groups" and "addresses") replaced by a marker. The store
// then reads each marked array's elements from the file as it inserts them,
// a few hundred at a time, so that neither the reply nor the book is ever
// whole in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/AddressBookSync/SyncReply.h"

class CJsonCleanStream;
class CFileCook;

class CReplyArrays {
public:
    // The text is the `length` bytes of `path` from `start` on (a reply cut
    // to its braces starts later and ends sooner than its file); `sums` are
    // what the marked arrays' texts added up to when the outline was made.
    struct Sum;
    CReplyArrays(std::u16string path, int64_t start, int64_t length, std::vector<Sum> sums);
    ~CReplyArrays();

    // The array a member of the outline stands for; false for any other value.
    static bool Ordinal(const CJsonValue& member, uint32_t& ordinal);

    // Hands `take` each element of array `ordinal` that the reader takes for
    // an object, in text order, as the reader of the whole text would give
    // it, until `take` returns false. An array the reader would find a ":" in
    // ends before the element that holds it. Throws std::runtime_error when
    // the file no longer holds the text the outline was made from (found at
    // the latest when the array ends: the caller's transaction undoes what
    // it was given).
    void ForEachObject(uint32_t ordinal, const std::function<bool(const CJsonValue&)>& take);

private:
    bool Next(char16_t& c);
    bool Refill();
    void Restart();

    std::u16string m_path;
    int64_t m_start, m_length;
    std::vector<Sum> m_sums;
    std::unique_ptr<CFileCook> m_file;
    std::unique_ptr<CJsonCleanStream> m_cleaner;
    int64_t m_left = 0;
    bool m_atEnd = false;
    std::string m_pending;  // bytes of a sequence the next chunk completes
    std::u16string m_decoded, m_cleaned;
    size_t m_at = 0;
    // Where the walk stands: brackets open, inside a string, arrays begun.
    size_t m_depth = 0;
    bool m_inString = false;
    uint32_t m_nextOrdinal = 0;
};

// Reads a book's reply as ReadSyncReply does, with the same outcome for every
// text (read or not, refused or not, the same envelope and the same rows for
// the store), but with `reply.arrays` set and `reply.data` an outline whose
// marked arrays it reads. A text whose outline would not read the same (a
// value with more than one bracketed part near the top) is read whole as
// before, and `reply.arrays` stays null.
bool ReadBookReply(const std::u16string& path, bool trimToBraces, SyncReply& reply);
