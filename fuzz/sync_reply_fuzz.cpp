// libFuzzer target for a book's reply, from its bytes to the stored rows. The
// reply is read twice, by the whole-text reader and by the streamed reader,
// and each result is stored into a book of its own that holds a previous book.
// Both readers must agree on every text (refused, read, the envelope) and the
// two books must then hold the same rows; a store that fails leaves the
// previous book as it was.
//
// The first byte chooses the reading: bit 0 cuts the text to its braces,
// bit 1 stores the shared book (else the private one), bit 2 the server type.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/support/FuzzFolder.h"
#include "monitor/AddressBookSync/ReplyStream.h"
#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/AddressBookSync/SyncReply.h"
#include "monitor/Store/Sqlite.h"

namespace {

using qnfuzz::Check;

const char* const kTables[] = {"contact_group_share", "contact_share", "contact_group_self",
                               "contact_self", "web_sync"};

// Every row of the book's tables, in rowid order.
std::string Dump(const std::u16string& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(plat::NativePath(path).c_str(), &db) == SQLITE_OK);
    std::string all;
    for (const char* table : kTables) {
        all += std::string("== ") + table + "\n";
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* text = sqlite3_column_text(st, i);
                all += text ? reinterpret_cast<const char*>(text) : "NULL";
                all += '|';
            }
            all += '\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return all;
}

enum class Outcome { kRefused, kUnread, kRead };

template <typename Reader>
Outcome Read(Reader read, const std::u16string& path, bool trim, SyncReply& reply) {
    try {
        return read(path, trim, reply) ? Outcome::kRead : Outcome::kUnread;
    } catch (const std::invalid_argument&) {
        return Outcome::kRefused;
    }
}

struct Books {
    std::u16string folder, reply, before, whole, streamed;
    std::string beforeRows;
};

// A previous book in both tables, stored once per run and copied for each input.
const Books& Setup() {
    static const Books books = [] {
        Books b;
        b.folder = qnfuzz::ProgramFolderWith({u"Address.db"});
        SetSqliteSyncMode(SqliteSyncMode::kOff);
        b.reply = plat::JoinPath(b.folder, u"httpg_1");
        b.before = plat::JoinPath(b.folder, u"before.db");
        b.whole = plat::JoinPath(b.folder, u"whole.db");
        b.streamed = plat::JoinPath(b.folder, u"streamed.db");
        Check(plat::CopyFile(plat::JoinPath(b.folder, u"Address.db"), b.before, false));
        Check(plat::WriteFile(
            b.reply,
            R"({"ret":0,"data":{"groups":[{"group_id":7,"parent_group_id":0,"name":"旧"}],)"
            R"("addresses":[{"id":3,"name":"旧人","email":"old@corp.cn","dep":7,"groupIds":[7]}]}})"));
        SyncReply previous;
        Check(ReadSyncReply(b.reply, false, previous));
        Check(StoreShareBook(previous.data, b.before, 1) == 0);
        Check(StorePersonalBook(previous.data, b.before, 1) == 0);
        b.beforeRows = Dump(b.before);
        return b;
    }();
    return books;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Books& b = Setup();
    const bool trim = data[0] & 1, shared = data[0] & 2;
    const int serverType = (data[0] >> 2) & 1;
    Check(plat::WriteFile(b.reply, qnfuzz::Bytes(data + 1, size - 1)));

    SyncReply whole, mine;
    Outcome a = Read(ReadSyncReply, b.reply, trim, whole);
    Outcome m = Read(ReadBookReply, b.reply, trim, mine);
    Check(a == m);
    if (a != Outcome::kRead) return 0;
    Check(!whole.arrays);
    Check(mine.ret == whole.ret);
    Check(mine.msg == whole.msg);
    Check(mine.data.Type() == whole.data.Type());

    Check(plat::CopyFile(b.before, b.whole, false));
    Check(plat::CopyFile(b.before, b.streamed, false));
    auto store = [&](const CJsonValue& book, const std::u16string& db, CReplyArrays* arrays) {
        return shared ? StoreShareBook(book, db, serverType, 0, arrays)
                      : StorePersonalBook(book, db, serverType, arrays);
    };
    int stored = store(whole.data, b.whole, nullptr);
    int streamed = store(mine.data, b.streamed, mine.arrays.get());
    Check(stored == streamed);
    std::string rows = Dump(b.whole);
    Check(Dump(b.streamed) == rows);
    if (stored != 0) Check(rows == b.beforeRows);
    return 0;
}
