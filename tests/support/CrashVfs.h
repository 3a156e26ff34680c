// A power cut, simulated. CrashVfs stands in front of SQLite's own file layer
// while a store runs: every write, truncation, sync and deletion goes through
// to the real files and is recorded. AfterPowerCut then tells what the disk
// could hold had the power failed after any number of those operations: what
// was synced is there; every later write is kept, lost or torn (some of its
// 512-byte sectors written, others not), a later deletion kept or lost, and a
// file never synced may be missing altogether.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace qntest {

class CrashVfs {
public:
    struct Op {
        enum Kind { kWrite, kTruncate, kSync, kDelete } kind = kWrite;
        std::string file;
        int64_t offset = 0;  // write: where; truncate: the new size
        std::string data;
        bool durable = false;  // delete: with the folder synced
    };
    using Disk = std::map<std::string, std::optional<std::string>>;

    // Becomes the default file layer until destroyed. `before` is what the
    // disk holds of the files of interest when the recording starts.
    explicit CrashVfs(Disk before) : m_before(std::move(before)) {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "qn-crash";
        m_vfs.pAppData = this;
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = Open;
        m_vfs.xDelete = Delete;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CrashVfs() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    CrashVfs(const CrashVfs&) = delete;
    CrashVfs& operator=(const CrashVfs&) = delete;

    const std::vector<Op>& Ops() const { return m_ops; }
    size_t Syncs() const {
        size_t n = 0;
        for (const Op& op : m_ops) n += op.kind == Op::kSync ? 1 : 0;
        return n;
    }

    const Disk& Before() const { return m_before; }
    // The name of the file layer behind this one, to read the results with.
    const char* RealName() const { return m_real->zName; }

    // The disk after a power cut that came after the first `count` of `ops`;
    // `seed` picks which of the unsynced ones made it.
    static Disk AfterPowerCut(const Disk& before, const std::vector<Op>& ops, size_t count,
                              uint32_t seed) {
        const std::vector<Op>& m_ops = ops;
        std::mt19937 pick(seed);
        Disk durable = before;
        std::map<std::string, std::vector<const Op*>> pending;
        for (size_t i = 0; i < count && i < m_ops.size(); ++i) {
            const Op& op = m_ops[i];
            if (op.kind == Op::kSync) {
                std::optional<std::string>& file = durable[op.file];
                if (!file) file = std::string();
                for (const Op* p : pending[op.file]) Apply(*p, *file, nullptr);
                pending[op.file].clear();
            } else if (op.kind == Op::kDelete && op.durable) {
                durable[op.file] = std::nullopt;
                pending[op.file].clear();
            } else {
                pending[op.file].push_back(&op);
            }
        }
        Disk disk = durable;
        for (const auto& [name, ops] : pending) {
            if (ops.empty()) continue;
            std::optional<std::string>& file = disk[name];
            // A file whose making was never synced may be gone.
            if (!file) {
                if (pick() % 2) continue;
                file = std::string();
            }
            for (const Op* op : ops) {
                if (op->kind == Op::kDelete) {
                    if (pick() % 2) file = std::nullopt;
                    if (!file) break;
                    continue;
                }
                switch (pick() % 3) {
                    case 0:
                        Apply(*op, *file, nullptr);
                        break;
                    case 1:
                        break;  // lost
                    default:
                        Apply(*op, *file, &pick);  // torn
                }
            }
        }
        return disk;
    }

    // Lays `disk` out in `folder` (file names kept, folders dropped), opens
    // `database` there through the file layer `vfs` and runs `query`: its
    // first column, or "damaged: ..." when the file fails its integrity check.
    static std::string Inspect(const Disk& disk, const std::string& folder,
                               const std::string& database, const char* query, const char* vfs) {
        for (const auto& [path, content] : disk) {
            const std::string target = folder + "/" + path.substr(path.find_last_of("/\\") + 1);
            std::remove(target.c_str());
            if (!content) continue;
            if (FILE* f = std::fopen(target.c_str(), "wb")) {
                std::fwrite(content->data(), 1, content->size(), f);
                std::fclose(f);
            }
        }
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open_v2((folder + "/" + database).c_str(), &db, SQLITE_OPEN_READWRITE, vfs) !=
            SQLITE_OK) {
            result = std::string("damaged: ") + sqlite3_errmsg(db);
        } else {
            std::string check = First(db, "PRAGMA integrity_check");
            result = check == "ok" ? First(db, query) : "damaged: " + check;
        }
        sqlite3_close(db);
        return result;
    }

    // Power cuts after every operation, `seeds` ways each: how many left a
    // content outside `accepted` (a damaged file, or a mix of old and new).
    struct Sweep {
        size_t points = 0;
        size_t bad = 0;
        std::set<std::string> seen;
        std::string firstBad;
    };
    static Sweep PowerCuts(const Disk& before, const std::vector<Op>& ops,
                           const std::string& folder, const std::string& database,
                           const char* query, const char* vfs,
                           const std::set<std::string>& accepted, uint32_t seeds) {
        Sweep sweep;
        for (size_t count = 0; count <= ops.size(); ++count) {
            for (uint32_t seed = 0; seed < seeds; ++seed) {
                const std::string content =
                    Inspect(AfterPowerCut(before, ops, count, seed * 7919 + uint32_t(count)),
                            folder, database, query, vfs);
                ++sweep.points;
                sweep.seen.insert(content);
                if (accepted.count(content)) continue;
                if (sweep.bad++ == 0)
                    sweep.firstBad = "after " + std::to_string(count) + " of " +
                                     std::to_string(ops.size()) + ": " + content.substr(0, 200);
            }
        }
        return sweep;
    }

private:
    static std::string First(sqlite3* db, const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return std::string("damaged: ") + sqlite3_errmsg(db);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            value = t ? reinterpret_cast<const char*>(t) : "NULL";
        } else if (rc != SQLITE_DONE) {
            value = std::string("damaged: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
        return value;
    }

    struct File {
        sqlite3_file base;
        CrashVfs* owner;
        std::string* name;  // null for files without a name (not recorded)
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static void Apply(const Op& op, std::string& file, std::mt19937* tear) {
        if (op.kind == Op::kTruncate) {
            if (!tear || (*tear)() % 2) file.resize(size_t(op.offset));
            return;
        }
        const size_t end = size_t(op.offset) + op.data.size();
        if (file.size() < end) file.resize(end, '\0');
        for (size_t at = 0; at < op.data.size(); at += 512) {
            if (tear && (*tear)() % 2) continue;
            const size_t n = std::min<size_t>(512, op.data.size() - at);
            std::memcpy(file.data() + op.offset + at, op.data.data() + at, n);
        }
    }

    void Record(Op::Kind kind, const std::string& file, int64_t offset = 0,
                std::string data = std::string(), bool durable = false) {
        Op op;
        op.kind = kind;
        op.file = file;
        op.offset = offset;
        op.data = std::move(data);
        op.durable = durable;
        m_ops.push_back(std::move(op));
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<CrashVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->base.pMethods = nullptr;
        f->owner = self;
        f->name = nullptr;
        int rc = self->m_real->xOpen(self->m_real, name, f->Real(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        if (name) f->name = new std::string(name);
        f->base.pMethods = &kMethods;
        return SQLITE_OK;
    }

    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* self = static_cast<CrashVfs*>(vfs->pAppData);
        self->Record(Op::kDelete, name, 0, std::string(), syncDir != 0);
        return self->m_real->xDelete(self->m_real, name, syncDir);
    }

    static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int Close(sqlite3_file* file) {
        File* f = Of(file);
        int rc = f->Real()->pMethods ? f->Real()->pMethods->xClose(f->Real()) : SQLITE_OK;
        delete f->name;
        f->name = nullptr;
        return rc;
    }
    static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        return Of(file)->Real()->pMethods->xRead(Of(file)->Real(), buffer, amount, offset);
    }
    static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
        File* f = Of(file);
        if (f->name)
            f->owner->Record(Op::kWrite, *f->name, offset,
                             std::string(static_cast<const char*>(buffer), size_t(amount)));
        return f->Real()->pMethods->xWrite(f->Real(), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
        File* f = Of(file);
        if (f->name) f->owner->Record(Op::kTruncate, *f->name, size);
        return f->Real()->pMethods->xTruncate(f->Real(), size);
    }
    static int Sync(sqlite3_file* file, int flags) {
        File* f = Of(file);
        if (f->name) f->owner->Record(Op::kSync, *f->name);
        return f->Real()->pMethods->xSync(f->Real(), flags);
    }
    static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
        return Of(file)->Real()->pMethods->xFileSize(Of(file)->Real(), size);
    }
    static int Lock(sqlite3_file* file, int level) {
        return Of(file)->Real()->pMethods->xLock(Of(file)->Real(), level);
    }
    static int Unlock(sqlite3_file* file, int level) {
        return Of(file)->Real()->pMethods->xUnlock(Of(file)->Real(), level);
    }
    static int CheckReservedLock(sqlite3_file* file, int* out) {
        return Of(file)->Real()->pMethods->xCheckReservedLock(Of(file)->Real(), out);
    }
    static int FileControl(sqlite3_file* file, int op, void* arg) {
        return Of(file)->Real()->pMethods->xFileControl(Of(file)->Real(), op, arg);
    }
    static int SectorSize(sqlite3_file* file) {
        return Of(file)->Real()->pMethods->xSectorSize(Of(file)->Real());
    }
    static int DeviceCharacteristics(sqlite3_file* file) {
        // Nothing is promised about how writes reach the disk.
        (void)file;
        return 0;
    }

    // Version 1: no shared memory, so no WAL through this layer.
    static constexpr sqlite3_io_methods kMethods = {
        1,    Close,       Read,        Write,     Truncate, Sync, FileSize, Lock, Unlock,
        CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    Disk m_before;
    sqlite3_vfs* m_real;
    sqlite3_vfs m_vfs;
    std::vector<Op> m_ops;
};

}  // namespace qntest
