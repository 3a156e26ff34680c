#include "monitor/Store/SqliteStatement.h"

#include <sqlite3.h>

#include <climits>

CSqliteStatement::CSqliteStatement(CSqlite& db, std::u16string_view text) : m_db(db) {
    if (!db.Connection()) {
        m_status = -1;
        return;
    }
    int bytes = text.size() <= size_t(INT_MAX / 2) ? int(text.size() * 2) : -1;
    m_status = sqlite3_prepare16_v2(db.Connection(), text.data(), bytes, &m_stmt, nullptr);
    if (m_status != SQLITE_OK) {
        m_stmt = nullptr;
        db.ReportFailure(text);
    } else if (!m_stmt) {
        m_status = SQLITE_MISUSE;  // the text held no statement
    }
}

CSqliteStatement::~CSqliteStatement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

void CSqliteStatement::BindInt(int index, int64_t value) {
    if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
}

void CSqliteStatement::BindText(int index, std::u16string_view text) {
    if (!m_stmt) return;
    // Bytes, two per unit; a text beyond SQLite's limit fails at Run.
    int bytes = text.size() <= size_t(INT_MAX / 2) ? int(text.size() * 2) : INT_MAX;
    sqlite3_bind_text16(m_stmt, index, text.data() ? text.data() : u"", bytes, SQLITE_STATIC);
}

void CSqliteStatement::BindTextUtf8(int index, std::string_view text) {
    if (!m_stmt) return;
    int bytes = text.size() <= size_t(INT_MAX) ? int(text.size()) : INT_MAX;
    sqlite3_bind_text(m_stmt, index, text.data() ? text.data() : "", bytes, SQLITE_STATIC);
}

void CSqliteStatement::BindNull(int index) {
    if (m_stmt) sqlite3_bind_null(m_stmt, index);
}

int CSqliteStatement::Run() {
    m_hasRow = false;
    if (!m_stmt) return m_status ? m_status : SQLITE_MISUSE;
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        m_firstColumn = sqlite3_column_int64(m_stmt, 0);
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        // Every value is bound again for the next row: no need to clear them.
        sqlite3_reset(m_stmt);
        return SQLITE_OK;
    }
    // The connection keeps the failure's code and message until the reset.
    return sqlite3_extended_errcode(m_db.Connection());
}

void CSqliteStatement::Reset() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}
