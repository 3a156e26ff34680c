// Writing a downloaded address book into an account's Address.db: the shared
// book into contact_group_share and contact_share, the private one into
// contact_group_self and contact_self. A table is replaced only when the reply
// carries its member as an array. The callers hold "DUVudidiVE.Mutex".
//
// The whole replacement runs in one transaction, so that a sync that is killed,
// runs out of disk or fails in the middle leaves the previous book whole for the
// next reader; a single insert that fails is skipped as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CJsonValue;
class CReplyArrays;

// What a store left out of the book it stored, for the user to hear of.
struct StoreCounts {
    size_t droppedRows = 0;        // groups and contacts the tables refused or that had no id
    size_t contactsInNoGroup = 0;  // stored contacts whose group is not in the book
};

// A reply that carries no book: `data` is no object, its "groups" or
// "addresses" is there but no array (null, a text...), or it has neither.
// Storing nothing and going on would let the shared book's stamp move on
// without the book, and the next sync would not fetch it again.
constexpr int kStoreNotABook = 0x100;  // above every SQLite code
// Which of "data", "groups" and "addresses" makes the reply no book; null for
// a book.
const char16_t* BookReplyFault(const CJsonValue& data);

// The server type is the sign-in's (1 the newer generation, 0 the older).
// 0 when the book was stored; kStoreNotABook for a reply without one; else
// the SQLite code of why the previous book was kept (SQLITE_FULL for a full
// disk, SQLITE_CANTOPEN without the account's folder, ...). A file that is
// damaged or no database is moved aside, renewed from the template in the
// program folder and the book stored into that. The private book's store also
// reads the whole file first, so damage anywhere is found at the next sync.
//
// With `arrays`, `data` is a reply's outline (ReplyStream.h): its books are
// read from the reply file as their rows are inserted.
constexpr int kStoreDiskFull = 13;  // SQLite's code for a full disk
// `shareStamp`, unless 0, becomes web_sync's sharetime in the same transaction
// as the shared book, so that the two never part.
// `counts`, when given, gets what the store left out.
int StoreShareBook(const CJsonValue& data, const std::u16string& path, int serverType,
                   uint32_t shareStamp = 0, CReplyArrays* arrays = nullptr,
                   StoreCounts* counts = nullptr);
int StorePersonalBook(const CJsonValue& data, const std::u16string& path, int serverType,
                      CReplyArrays* arrays = nullptr, StoreCounts* counts = nullptr);

// The private book's store reads the whole file for damage first. Begun when
// the private book's download starts, that reading runs beside the download,
// and the store takes its result when it found the file whole (else it reads
// the file itself, as without it).
void BeginBookCheck(const std::u16string& path);

// The newer server's second id space: "l12" stands for this plus 12.
constexpr uint32_t kSecondIdSpace = 1000000000;

// A shared book's group id: with server type 1 read as text ("l" and a number
// for the second id space, else its leading number), with type 0 as a number.
uint32_t SharedGroupId(const CJsonValue& value, int serverType);

// The number a text starts with, read as the system's text-to-integer
// conversion reads it (blanks, a sign, digits), limited to 32 bits; 0 for none.
int32_t LeadingNumber(std::u16string_view text);
// The same, unsigned: the decimal value of a time stamp.
uint32_t LeadingUnsigned(std::u16string_view text);

// The private book's own group whose server id is 1 would collide with the
// private root, which always has id 1. It is stored under the first id above
// every group id of the reply instead, and the subgroups and contacts of group
// 1 follow it there.
int PrivateGroupIdForOne(const CJsonValue& data, CReplyArrays* arrays = nullptr);

// Called after every insert with the table and the number of rows inserted
// into it so far. For tests that stop a store in the middle; null for none.
using StoreRowHook = void (*)(const char16_t* table, size_t rows);
void SetStoreRowHook(StoreRowHook hook);
