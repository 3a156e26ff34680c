// A statement compiled once and run many times with bound values, on the
// connection of an open CSqlite: a book's inserts are the bulk of a sync, and
// compiling each row's own SQL text cost more than storing it. The statement
// must be destroyed before its store is closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/Store/Sqlite.h"

struct sqlite3_stmt;

class CSqliteStatement {
public:
    CSqliteStatement(CSqlite& db, std::u16string_view text);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    // 0 when the text compiled; else SQLite's code (the failure is logged
    // with the text).
    int Status() const { return m_status; }

    // Values by position, from 1. The text must stay valid until Run.
    void BindInt(int index, int64_t value);
    void BindText(int index, std::u16string_view text);
    // The same text already in UTF-8: SQLite then keeps it as it is instead of
    // converting (and allocating) it for a UTF-8 file. Valid until Run.
    void BindTextUtf8(int index, std::string_view text);
    void BindNull(int index);

    // Steps once, keeps the first row's first column for IntResult, and makes
    // the statement ready for the next values. 0 on success, else SQLite's
    // extended code; the caller then reports the failure (it knows the text
    // to log) and calls Reset.
    int Run();
    void Reset();
    // The first column of the last Run's row; `absent` when it gave none.
    int64_t IntResult(int64_t absent) const { return m_hasRow ? m_firstColumn : absent; }

private:
    CSqlite& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_status = 0;
    bool m_hasRow = false;
    int64_t m_firstColumn = 0;
};
