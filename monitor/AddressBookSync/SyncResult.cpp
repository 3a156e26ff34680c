#include "monitor/AddressBookSync/SyncResult.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/AddressBookSync/ReplyReadAhead.h"
#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/AddressBookSync/SyncProgress.h"
#include "monitor/AddressBookSync/WebCall.h"
#include "monitor/Store/AddressDbLock.h"
#include "monitor/Files/FileCook.h"
#include "monitor/Files/Log.h"
#include "monitor/Mail/MailboxMatch.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

const char16_t kJsonErrorText[] = u"json 解析错误";
const char16_t kBookNotStoredText[] = u"通讯录保存失败，请稍后重新同步";
// A server's refusal without a text of its own still names itself.
const char16_t kServerErrorText[] = u"服务器返回错误（%d），请稍后重新同步！";
constexpr uint32_t kReadChunk = 1 << 20;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte starts.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The bytes of `chunk` that end on a whole sequence; the rest waits for the
// next chunk.
size_t WholeSequences(const std::string& chunk) {
    size_t n = chunk.size();
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        unsigned char b = static_cast<unsigned char>(chunk[n - back]);
        if (IsContinuation(b)) continue;
        return SequenceLength(b) > back ? n - back : n;
    }
    return n;
}

// Reads up to `length` bytes, stopping at a NUL byte; each chunk is handed to
// `take` with the bytes that are a whole number of sequences. A reply cut by a
// NUL byte is then refused by the reader unless it was whole before it.
template <typename Take>
void ReadText(CFileCook& file, int64_t length, Take take) {
    std::string chunk;
    std::vector<char> buffer(kReadChunk);
    int64_t left = length;
    while (left > 0) {
        uint32_t want = uint32_t(std::min<int64_t>(left, kReadChunk));
        uint32_t got = file.Read(buffer.data(), want);
        if (got == 0) break;
        left -= got;
        const char* nul = static_cast<const char*>(std::memchr(buffer.data(), 0, got));
        chunk.append(buffer.data(), nul ? size_t(nul - buffer.data()) : got);
        if (nul) break;
        size_t whole = WholeSequences(chunk);
        take(std::string_view(chunk).substr(0, whole));
        chunk.erase(0, whole);
    }
    take(std::string_view(chunk));
}

// UTF-8 to UTF-16 as plat::Utf8ToUtf16 converts it (an invalid byte becomes
// U+FFFD), written to `out`, or only counted when `out` is null. A reply is
// read twice this way: counted, then converted into a text of its exact size.
size_t DecodeUtf8(std::string_view bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0, units = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of a reply, one unit each: eight bytes at a
        // time while they last.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            if (out)
                for (size_t k = 0; k < 8; ++k) out[units + k] = char16_t(p[i + k]);
            units += 8;
            i += 8;
        }
        while (i < n && p[i] < 0x80) {
            if (out) out[units] = char16_t(p[i]);
            ++units;
            ++i;
        }
        // Runs of well-formed three-byte sequences (Chinese text), one unit each.
        while (i + 3 <= n && (p[i] & 0xF0) == 0xE0 && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
            const unsigned cp =
                ((p[i] & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) break;
            if (out) out[units] = char16_t(cp);
            ++units;
            i += 3;
        }
        if (i >= n) break;
        if (p[i] < 0x80) continue;
        const unsigned c = p[i];
        size_t len = 0;
        unsigned cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (out) out[units] = u'\uFFFD';
            ++units;
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            if (out) {
                out[units] = char16_t(0xD800 + (cp >> 10));
                out[units + 1] = char16_t(0xDC00 + (cp & 0x3FF));
            }
            units += 2;
        } else {
            if (out) out[units] = char16_t(cp);
            ++units;
        }
        i += len;
    }
    return units;
}

// How many bytes of a word whose bits are only the bytes' top bits have theirs set.
inline size_t HighBits(uint64_t word) {
    return size_t(((word >> 7) * 0x0101010101010101ull) >> 56);
}

// The UTF-16 length of well-formed UTF-8: one unit for every byte that is not
// a continuation byte, and one more for each four-byte lead. Eight bytes at a
// time; a malformed text is counted wrong, which the conversion then notices.
size_t CountUtf16Units(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t units = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t continuation = w & ~(w << 1) & kHigh;
        const uint64_t fourByteLead = w & (w << 1) & (w << 2) & (w << 3) & kHigh;
        units += 8 - HighBits(continuation) + HighBits(fourByteLead);
    }
    for (; i < n; ++i) units += ((p[i] & 0xC0) != 0x80) + (p[i] >= 0xF0);
    return units;
}

// Converts the file into `text`, sized `units` beforehand; false when the
// file did not fill exactly that many.
bool ConvertInto(CFileCook& file, int64_t length, size_t units, std::u16string& text) {
    file.Seek(0, plat::File::kBegin);
    text.clear();
    text.resize(units);
    size_t written = 0;
    bool fits = true;
    ReadText(file, length, [&](std::string_view bytes) {
        // The file may have grown in between: never past the counted size.
        const size_t room = units - written;
        if (bytes.size() > room && DecodeUtf8(bytes, nullptr) > room) {
            fits = false;
            return;
        }
        written += DecodeUtf8(bytes, text.data() + written);
    });
    text.resize(written);
    return fits && written == units;
}

// A reply is read in chunks, counted and converted into a text of its exact
// size: the whole file and a growing text are never held together. The count
// assumes well-formed UTF-8; a reply that is not is counted again exactly
// and converted once more.
bool ReadReplyText(const std::u16string& path, std::u16string& text) {
    CFileCook file(kDiskFullNotice);
    if (!file.Open(path, plat::File::kRead)) {
        WRITE_LOGF(u"file open: %s %s\r\n", path, LastErrorText());
        return false;
    }
    const int64_t length = file.GetLength();
    size_t units = 0;
    ReadText(file, length, [&](std::string_view bytes) { units += CountUtf16Units(bytes); });
    if (!ConvertInto(file, length, units, text)) {
        text = std::u16string();
        units = 0;
        file.Seek(0, plat::File::kBegin);
        ReadText(file, length,
                 [&](std::string_view bytes) { units += DecodeUtf8(bytes, nullptr); });
        ConvertInto(file, length, units, text);
    }
    file.Close();
    return true;
}

// From the first "{" to the last "}" (byte-wise the same on UTF-8: neither
// occurs inside a sequence). Without any "}" only the first character stays.
void TrimToBraces(std::u16string& text) {
    if (!text.empty() && text.front() != u'{') {
        size_t open = text.find(u'{');
        if (open != std::u16string::npos) text.erase(0, open);
    }
    size_t close = text.rfind(u'}');
    if (close == std::u16string::npos)
        text.resize(std::min<size_t>(text.size(), 1));
    else if (close + 1 < text.size())
        text.resize(close + 1);
}

std::u16string SysConfigPath() { return plat::JoinPath(plat::ProgramFolder(), u"sysconfig.ini"); }

void ApplyDelFile(const std::u16string& replyPath) {
    if (plat::GetPrivateProfileInt(u"common", u"delfile", 1, SysConfigPath()) == 1)
        plat::DeleteFile(replyPath);
}

bool CancelSet(const CWebCall* call) { return call->CancelFlag() && call->CancelFlag()->IsSet(); }

CSyncContext* ContextOf(CWebCall* call) {
    return static_cast<CSyncContext*>(call->m_context.get());
}

// The callback owns both and frees them.
void FreeRequest(CWebCall* call) {
    call->m_webData.reset();
    call->m_context.reset();
}

// The two downloads differ only in these.
struct DownloadRules {
    const char16_t* missingCall;
    const char16_t* transferError;  // automatic flag, m_errorId, error message
    const char16_t* emptyReply;     // null: not logged
    const char16_t* serverError;    // automatic flag, ret, msg
    const char16_t* cancelled;
    const char16_t* succeeded;
    const char16_t* exception;
    bool trimToBraces;
    SyncEvent success;
    bool readErrorGoesOn;  // an unreadable reply leads to the next step anyway
    int (*store)(const CJsonValue& data, const CSyncContext& context);
};

const DownloadRules kShareRules = {
    u"void CallBackSyncShare(CWebCall *t_webCall) t_webCall == NULL \r\n",
    u"nIsAuto:%d  m_errorId:%d   %s\r\n",
    u" void CallBackSyncShare webData->m_content.IsEmpty()\r\n",
    u"nIsAuto:%d  errorno:%d   errormsg:%s\r\n",
    u"CallBackSyncShare sync cancel\r\n",
    u"CallBackSyncShare EVENT_SHARE\r\n",
    u"CallBackSyncShare exception\r\n",
    true,
    EVENT_SHARE,
    false,
    [](const CJsonValue& data, const CSyncContext& context) {
        return StoreShareBook(data, context.dbPath, ServerType(), context.shareStamp);
    },
};

const DownloadRules kPersonalRules = {
    u"t_webCall == NULL\r\n",
    u" nIAuto:%d  m_errorId:%d   %s\r\n",
    nullptr,
    u" nIAuto:%d  errorno:%d  errormsg:%s\r\n",
    u"CallBackSyncPersonal sync cancel\r\n",
    u"CallBackSyncPersonal EVENT_SELF\r\n",
    u"CallBackSyncPersonal exception\r\n",
    false,
    EVENT_SELF,
    true,
    [](const CJsonValue& data, const CSyncContext& context) {
        return StorePersonalBook(data, context.dbPath, ServerType());
    },
};

// What a failed transfer tells the user: its message, else the error's own
// text; never nothing.
std::u16string FailureText(const CWebCall* call) {
    if (call->m_errorMessage.empty() || call->m_errorMessage == WebCallErrorText(0)) {
        const std::u16string& text = WebCallErrorText(call->m_errorId);
        return text.empty() ? WebCallErrorText(1) : text;
    }
    return call->m_errorMessage;
}

// What a book that was not stored tells the user.
std::u16string StoreFailureText(int code, const std::u16string& dbPath) {
    return code == kStoreDiskFull || !CFileCook::HasFreeSpace(dbPath, 1)
               ? std::u16string(kDiskFullNotice)
                                  : std::u16string(kBookNotStoredText);
}

// The event a callback ends with. It is posted only after the reply file is
// gone: the receiver may end the program at once.
struct Ending {
    enum Kind { kNone, kEvent, kError } kind = kNone;
    SyncEvent event = EVENT_SHARE;
    plat::WPARAM value = 0;
    std::u16string text;

    void Event(SyncEvent e, plat::WPARAM v = 0) {
        kind = kEvent;
        event = e;
        value = v;
    }
    void Error(std::u16string t) {
        kind = kError;
        text = std::move(t);
    }
    void Post(plat::HWND monitor) const {
        if (kind == kEvent) PostSyncEvent(monitor, event, value);
        if (kind == kError) PostSyncError(monitor, text);
    }
};

void DownloadDone(CWebCall* call, const DownloadRules& rules) {
    if (!call) {
        WRITE_LOG(rules.missingCall);
        return;
    }
    CSyncContext* context = ContextOf(call);
    const std::u16string replyPath = call->m_webData ? call->m_webData->m_content : u"";
    const plat::HWND monitor = context ? context->notifyWnd : nullptr;
    Ending ending;
    if (!call->m_cancelled && call->m_webData && context && !context->dbPath.empty()) {
        if (call->m_errorId != 0) {
            WRITE_LOGF(rules.transferError, context->isAuto, call->m_errorId,
                       LogExcerpt(call->m_errorMessage));
            ending.Error(FailureText(call));
        } else if (replyPath.empty()) {
            if (rules.emptyReply) WRITE_LOG(rules.emptyReply);
        } else {
            try {
                SyncReply reply;
                bool read = false;
                auto* ahead = dynamic_cast<CReplyReadAhead*>(call->m_replyWork.get());
                if (!ahead || !ahead->Take(replyPath, rules.trimToBraces, read, reply))
                    read = ReadSyncReply(replyPath, rules.trimToBraces, reply);
                if (read) {
                    if (reply.ret != 0) {
                        WRITE_LOGF(rules.serverError, context->isAuto, reply.ret, LogExcerpt(reply.msg));
                        ending.Error(reply.msg.empty() ? plat::Format(kServerErrorText, reply.ret)
                                                       : reply.msg);
                    } else {
                        int stored;
                        {
                            AddressDbLock lock;
                            stored = rules.store(reply.data, *context);
                        }
                        if (stored != 0) {
                            WRITE_LOGF(u"address book not stored: %d %s\r\n", stored,
                                       context->dbPath);
                            ending.Error(StoreFailureText(stored, context->dbPath));
                        } else if (CancelSet(call)) {
                            WRITE_LOG(rules.cancelled);
                        } else {
                            WRITE_LOG(rules.succeeded);
                            ending.Event(rules.success);
                        }
                    }
                }
            } catch (const std::exception&) {
                WRITE_LOG(rules.exception);
                if (rules.readErrorGoesOn)
                    ending.Event(rules.success);
                else
                    ending.Error(kJsonErrorText);
            }
        }
    }
    // A reading ahead that was not taken (a sync cancelled during the last
    // progress steps) still has the file open: it ends before the file goes.
    call->m_replyWork.reset();
    // Stored or not, the reply goes: a partial one may be what fills the disk.
    if (!replyPath.empty()) ApplyDelFile(replyPath);
    FreeRequest(call);
    ending.Post(monitor);
}

}  // namespace

std::unique_ptr<CReplyWork> ReadBookReplyAhead(const CWebCall& call, const std::u16string& path) {
    const DownloadRules* rules = call.m_callback == CallBackSyncShare      ? &kShareRules
                                 : call.m_callback == CallBackSyncPersonal ? &kPersonalRules
                                                                           : nullptr;
    // A cancelled sync stores nothing: its reply is not worth the reading.
    if (!rules || CancelSet(&call)) return nullptr;
    return CReplyReadAhead::Start(path, rules->trimToBraces);
}

bool ReadSyncReply(const std::u16string& path, bool trimToBraces, SyncReply& reply) {
    std::u16string text;
    if (!ReadReplyText(path, text)) return false;
    if (trimToBraces) TrimToBraces(text);
    CJsonValue root = CJsonValue::ParseWhole(std::move(text));
    for (const CJsonValue& member : root.Members()) {
        std::u16string_view name = member.Name();
        if (name == u"ret")
            reply.ret = member.AsInt();
        else if (name == u"msg")
            reply.msg = member.AsString();
        else if (name == u"data")
            reply.data = member;
    }
    return true;
}

void CallBackSyncCheck(CWebCall* call) {
    if (!call) {
        WRITE_LOG(u"t_webCall == NULL\r\n");
        return;
    }
    CSyncContext* context = ContextOf(call);
    const std::u16string replyPath = call->m_webData ? call->m_webData->m_content : u"";
    const plat::HWND monitor = context ? context->notifyWnd : nullptr;
    Ending ending;
    if (!call->m_cancelled && call->m_webData && context) {
        if (call->m_errorId != 0) {
            PostProgressText(call->m_notifyWnd, u"检测共享通讯录失败");
            ending.Event(EVENT_CHECKB, 0);
            WRITE_LOG(u"CallBackSyncCheck 检测共享通讯录失败\r\n");
        } else if (!replyPath.empty()) {
            try {
                SyncReply reply;
                if (ReadSyncReply(replyPath, false, reply)) {
                    if (reply.ret != 0) {
                        WRITE_LOGF(u"errorno:%d  errormsg:%s\r\n", reply.ret, LogExcerpt(reply.msg));
                        ending.Event(EVENT_CHECKB, 0);
                    } else {
                        int retCode = 0;
                        std::u16string retTs;
                        for (const CJsonValue& m : reply.data.Members()) {
                            if (m.Name() == u"ret_code")
                                retCode = m.AsInt();
                            else if (m.Name() == u"ret_ts")
                                retTs = m.AsString();
                        }
                        if (retCode == 1) {
                            uint32_t stamp = LeadingUnsigned(retTs);
                            if (CancelSet(call)) {
                                WRITE_LOG(u"CallBackSyncCheck sync cancel\r\n");
                            } else {
                                WRITE_LOG(u"CallBackSyncCheck EVENT_CHECKB\r\n");
                                ending.Event(EVENT_CHECKB, stamp);
                            }
                        } else {
                            WRITE_LOGF(u"sharetime is old - time:%s\r\n", LogExcerpt(retTs));
                            PostProgressText(call->m_notifyWnd, u"共享通讯录无需更新");
                            if (CancelSet(call)) {
                                WRITE_LOG(u"CallBackSyncCheck sync cancel\r\n");
                            } else {
                                WRITE_LOG(u"CallBackSyncCheck EVENT_SHARE\r\n");
                                ending.Event(EVENT_SHARE);
                            }
                        }
                    }
                }
            } catch (const std::exception&) {
                WRITE_LOG(u"CallBackSyncCheck exception\r\n");
                ending.Error(kJsonErrorText);
            }
        }
    }
    if (!replyPath.empty()) ApplyDelFile(replyPath);
    FreeRequest(call);
    ending.Post(monitor);
}

void CallBackSyncShare(CWebCall* call) { DownloadDone(call, kShareRules); }

void CallBackSyncPersonal(CWebCall* call) { DownloadDone(call, kPersonalRules); }
