#include "monitor/Files/Log.h"

#include <mutex>

#include "monitor/Files/FileCook.h"
#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace {

// The lock, the file and its path are made on first use and never destroyed:
// objects destroyed at the program's end (workers, test folders) may still
// write or close the log after every other static object has gone.
std::recursive_mutex& LogLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

CFileCook& LogFile() {
    static auto* file = new CFileCook(kDiskFullNotice);
    return *file;
}

thread_local bool t_inLogWrite = false;

constexpr int64_t kTrimSize = 10000000;
constexpr uint32_t kKeepBytes = 65536;
const unsigned char kBom[2] = {0xFF, 0xFE};

// Bytes in the open log, counted by the writes so that the size needs no
// question to the file system per entry.
int64_t g_logLength = 0;

// A log past its limit keeps its first 64 KB and starts again after them, at
// start-up and while running: a monitor left running for weeks must not fill
// the disk with its log.
bool TrimIfLong(CFileCook& f, const std::u16string& path) {
    int64_t len = f.GetLength();
    if (len >= kTrimSize) {
        f.Seek(0, plat::File::kBegin);
        std::string head(kKeepBytes, '\0');
        uint32_t got = f.Read(head.data(), kKeepBytes);
        head.resize(got);
        f.Close();
        if (!f.Open(path, plat::File::kReadWrite | plat::File::kCreate | plat::File::kTruncate))
            return false;
        f.Write(kBom, 2);
        f.Write(head.data(), uint32_t(head.size()));
    } else if (len == 0) {
        f.Write(kBom, 2);
    }
    g_logLength = f.Seek(0, plat::File::kEnd);
    return true;
}

std::u16string& LogPath() {
    static auto* path = new std::u16string;
    return *path;
}

}  // namespace

void OpenLog() {
    std::lock_guard<std::recursive_mutex> lock(LogLock());
    CFileCook& f = LogFile();
    LogPath() = plat::JoinPath(plat::ProgramFolder(), u"ABMonitor_log.txt");
    if (!f.Open(LogPath(), plat::File::kReadWrite | plat::File::kCreate)) return;
    TrimIfLong(f, LogPath());
}

void CloseLog() {
    std::lock_guard<std::recursive_mutex> lock(LogLock());
    LogFile().Close();
}

void WriteLogText(const char* sourceFile, unsigned long line, std::u16string_view text) {
    std::lock_guard<std::recursive_mutex> lock(LogLock());
    CFileCook& f = LogFile();
    if (!f.IsOpen() || t_inLogWrite) return;
    t_inLogWrite = true;
    // Past the limit the log is trimmed before the next entry, as at start-up.
    if (g_logLength >= kTrimSize && !TrimIfLong(f, LogPath())) {
        t_inLogWrite = false;
        return;
    }
    plat::SystemTime t;
    plat::GetLocalTime(t);
    std::u16string prefix;
    if (sourceFile) {
        std::string_view src(sourceFile);
        size_t k = src.find_last_of("\\/");
        if (k != std::string_view::npos) src = src.substr(k + 1);
        prefix = plat::Format(u"error %04d-%02d-%02d %02d:%02d:%02d %s:%lu ", t.year, t.month,
                              t.day, t.hour, t.minute, t.second, src, line);
    } else {
        prefix = plat::Format(u"error %04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                              t.hour, t.minute, t.second);
    }
    f.Write(prefix.data(), uint32_t(prefix.size() * 2));
    f.Write(text.data(), uint32_t(text.size() * 2));
    g_logLength += int64_t(prefix.size() + text.size()) * 2;
    t_inLogWrite = false;
}

void WriteLog(const char* sourceFile, unsigned long line, const char16_t* text) {
    if (!text) return;
    WriteLogText(sourceFile, line, std::u16string_view(text));
}

std::u16string LastErrorText() {
    uint32_t code = plat::GetLastError();
    std::u16string msg;
    if (plat::SystemErrorMessage(code, msg)) return plat::Format(u"%u - %s", code, msg);
    return plat::Format(u"%u - 未找到对应的错误信息！", code);
}

std::u16string LogExcerpt(std::u16string_view text) {
    if (text.size() <= kLogExcerptUnits) return std::u16string(text);
    return std::u16string(text.substr(0, kLogExcerptUnits)) +
           plat::Format(u"... (%lu characters)", uint64_t(text.size()));
}

std::u16string LogExcerpt(std::string_view bytes) {
    if (bytes.size() <= kLogExcerptUnits) return plat::Utf8ToUtf16(bytes);
    return plat::Utf8ToUtf16(bytes.substr(0, kLogExcerptUnits)) +
           plat::Format(u"... (%lu bytes)", uint64_t(bytes.size()));
}
