#include "monitor/AddressBookSync/SyncResult.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/AddressBookSync/ReplyReadAhead.h"
#include "monitor/AddressBookSync/ReplyStream.h"
#include "monitor/AddressBookSync/ReplyText.h"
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
// A reply without a book: which member is wrong.
const char16_t kNotABookText[] = u"服务器返回的通讯录格式错误（%s），请稍后重新同步！";
// A server's refusal without a text of its own still names itself.
const char16_t kServerErrorText[] = u"服务器返回错误（%d），请稍后重新同步！";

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
    int (*store)(const SyncReply& reply, const CSyncContext& context, StoreCounts& counts);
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
    [](const SyncReply& reply, const CSyncContext& context, StoreCounts& counts) {
        return StoreShareBook(reply.data, context.dbPath, ServerType(), context.shareStamp,
                              reply.arrays.get(), &counts);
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
    [](const SyncReply& reply, const CSyncContext& context, StoreCounts& counts) {
        return StorePersonalBook(reply.data, context.dbPath, ServerType(), reply.arrays.get(),
                                 &counts);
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

// Whether the book's drive can take the book a reply brings. The store
// writes the new rows and keeps the old ones in its journal until it commits;
// each takes less room than the reply, so the reply's size is asked for (a
// drive that cannot tell is left to the store, which reports a full disk).
bool RoomToStore(const std::u16string& replyPath, const std::u16string& dbPath) {
    const int64_t need = plat::FileSize(replyPath);
    uint64_t freeBytes = 0;
    if (need <= 0 || !plat::DiskFreeBytes(dbPath, freeBytes)) return true;
    return freeBytes > uint64_t(need);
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
                    read = ReadBookReply(replyPath, rules.trimToBraces, reply);
                if (read) {
                    if (reply.ret != 0) {
                        WRITE_LOGF(rules.serverError, context->isAuto, reply.ret, LogExcerpt(reply.msg));
                        ending.Error(reply.msg.empty() ? plat::Format(kServerErrorText, reply.ret)
                                                       : reply.msg);
                    } else {
                        int stored = kStoreDiskFull;
                        StoreCounts counts;
                        if (RoomToStore(replyPath, context->dbPath)) {
                            AddressDbLock lock;
                            stored = rules.store(reply, *context, counts);
                        }
                        if (stored == kStoreNotABook) {
                            const char16_t* fault = BookReplyFault(reply.data);
                            WRITE_LOGF(u"reply holds no address book: %s\r\n", fault);
                            ending.Error(plat::Format(kNotABookText, fault));
                        } else if (stored != 0) {
                            WRITE_LOGF(u"address book not stored: %d %s\r\n", stored,
                                       context->dbPath);
                            ending.Error(StoreFailureText(stored, context->dbPath));
                        } else if (CancelSet(call)) {
                            WRITE_LOG(rules.cancelled);
                        } else {
                            WRITE_LOG(rules.succeeded);
                            // The rows left out go with the event, for the user to hear of.
                            ending.Event(rules.success, plat::WPARAM(counts.droppedRows +
                                                                     counts.contactsInNoGroup));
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
