// One exchange with the mail service's web interface: a worker that sends one
// HTTP request, stores the reply body in a file below the temporary folder,
// reports progress to a window, and then hands itself to a completion callback.
// POSTs go through the monitor's own socket client first and through the
// system's HTTP client when that fails.
//
// Use: new CWebCall, fill the caller fields, m_autoDelete = true, Start(). The
// callback runs on the worker thread with the call still alive; it owns the web
// data and the context (they are freed with the call when it leaves them). The
// progress window keeps a share of the cancel flag (CancelFlag()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/AddressBookSync/CancelFlag.h"
#include "monitor/AddressBookSync/HostResolve.h"
#include "monitor/AddressBookSync/Thread.h"
#include "monitor/AddressBookSync/WebProgress.h"
#include "monitor/Mail/SocketHttp.h"
#include "platform/HttpRequest.h"
#include "platform/window/Window.h"

class CFileCook;
class CWebCall;

// The longest reply any transfer takes, header and body. A reply goes to its
// file as it arrives and a book is stored from the file in bounded memory, so
// this follows the disk (the store checks the free space first); only a reply
// held in memory before its file is written keeps the client's smaller limit.
constexpr size_t kMaxReplyBytes = size_t(4) << 30;

// Request extras and, after a successful transfer, the reply file.
class CWebData {
public:
    std::vector<std::u16string> m_headers;           // extra request header lines
    std::u16string m_content;                        // full path of the reply file; a part's file
    std::u16string m_text;                           // a part's text
    std::vector<std::unique_ptr<CWebData>> m_parts;  // multipart parts
};

using WebCallCallback = void (*)(CWebCall* call);

// Work that a call's owner starts on a reply once it is whole in its file (see
// CWebCall::m_replyReady). The call holds it for its callback, which may take
// what it made; whatever is left goes when the callback returns, and on every
// path that never reaches the callback's use of it.
class CReplyWork {
public:
    virtual ~CReplyWork() = default;
};

using ReplyReadyFn = std::unique_ptr<CReplyWork> (*)(const CWebCall& call,
                                                     const std::u16string& path);

// The longest a web call takes from its start to the last byte of its reply,
// however steadily a server keeps sending: room for the largest shared book
// (100,000 contacts, some 20 MB) on a slow line. Past it the call fails.
constexpr uint32_t kWebCallLimitMs = 5 * 60 * 1000;

// Time limits of a call; tests make them short.
struct WebCallTimeouts {
    SocketHttpTimeouts socket;
    plat::HttpTimeouts http;  // the fallback client's session options
    uint32_t totalMs = kWebCallLimitMs;
};

// What the user reads when a reply was refused (besides the error table).
extern const char16_t kReplyTooLargeText[];
extern const char16_t kReplyCutText[];
extern const char16_t kReplyBrokenText[];
extern const char16_t kReplyTimedOutText[];
extern const char16_t kInsecureRedirectText[];

// The web call's error ids (m_errorId), each the index of its text in the
// error table; the ids between them are never set.
enum WebCallError : int {
    kWebErrorNone = 0,       // "没有错误！"
    kWebErrorUndefined = 1,  // "未定义的错误！": the call failed before or while sending
    kWebErrorOpenUrl = 4,    // "打开URL失败！": no connection, or the server's answer refused
    kWebErrorOpenFile = 5,   // "打开文件失败！": the reply file
    kWebErrorWriteFile = 6,  // "写入文件失败！"
};

// The error table: "" outside it.
const std::u16string& WebCallErrorText(int errorId);

// The URL the socket client posts to: the host's own scheme when it starts with
// one, else https for port 443 and http for any other.
std::u16string WebCallSocketUrl(std::u16string_view host, uint16_t port, std::u16string_view path);

class CWebCall : public CThread {
public:
    enum Method { kGet = 1, kPost = 2 };

    CWebCall();
    ~CWebCall() override;

    const CancelFlagPtr& CancelFlag() const { return m_cancel; }

    // Transfers; called from Run only, public for the sake of tests.
    bool GetData();
    bool PostData();

    // What new calls start with, process-wide: the time limits and the name
    // lookup (tests replace the real nslookup).
    static void SetDefaultTimeouts(const WebCallTimeouts& timeouts);
    static WebCallTimeouts DefaultTimeouts();
    static void SetDefaultLookup(HostLookup lookup);
    static HostLookup DefaultLookup();

    // Caller fields.
    plat::HWND m_notifyWnd = nullptr;  // receives progress; may be empty
    int m_method = 0;                  // kGet, kPost; anything else sends nothing
    int m_finishNotice = kNoFinishNotice;  // a FinishNotice
    std::u16string m_tempFolder;       // folder of the reply file; empty: nothing is sent
    std::u16string m_host;             // may start with http:// or https://
    uint16_t m_port = 80;
    std::u16string m_path;                // without a leading slash
    std::unique_ptr<CWebData> m_webData;  // empty: nothing is sent
    WebCallCallback m_callback = nullptr;
    // Called on the worker with the reply file's path once a good reply is
    // whole in it, before the last progress steps (and their pauses); what it
    // returns is kept in m_replyWork until the callback has returned. May be
    // empty.
    ReplyReadyFn m_replyReady = nullptr;
    std::unique_ptr<CReplyWork> m_replyWork;
    std::shared_ptr<void> m_context;  // the callback's data
    bool m_multipart = true;
    std::u16string m_body;       // url-encoded request body
    WebCallTimeouts m_timeouts;  // from DefaultTimeouts()
    // The longest reply taken, on every transfer path; kMaxReplyBytes unless
    // a test wants less.
    size_t m_replyLimit = kMaxReplyBytes;
    HostLookup m_lookup;         // from DefaultLookup()

    // Results.
    bool m_cancelled = false;
    bool m_result = false;
    int m_errorId = kWebErrorNone;  // a WebCallError
    std::u16string m_errorMessage;

protected:
    void Run() override;

private:
    enum SocketOutcome { kSocketDone, kSocketFallBack, kSocketStop };

    bool IsCancelled() const { return m_cancel && m_cancel->IsSet(); }
    bool PastDeadline() const;
    void Progress(int percent);
    void ReplyReady(const std::u16string& path);
    void SetError(WebCallError errorId);
    // The reply passed m_replyLimit (or `limit`, when given): an error, on
    // every transfer path.
    void TooLarge(size_t limit = 0);
    // The call took longer than m_timeouts.totalMs.
    void TimedOut();
    // A reply that is not whole or not readable.
    void RefuseReply(const char16_t* why, const char16_t* text);
    // A secure call that a redirect would take to a plain address.
    void RefuseInsecureRedirect(std::u16string_view location);
    void ResolveHost();
    std::u16string ReplyPath() const;
    SocketOutcome PostBySocket();
    bool PostByHttpClient(uint64_t startTime);
    bool StopPost(uint64_t startTime);
    // The reply body into the reply file, with progress base + received x span /
    // length (and `openedProgress` once the file is open, unless -1).
    bool Download(plat::HttpRequest& request, uint64_t length, size_t chunkSize, int base, int span,
                  int openedProgress);
    uint64_t MultipartLength(const std::string& boundaryLine) const;

    CancelFlagPtr m_cancel;
    int m_lastProgress = 0;
    uint64_t m_deadline = 0;  // tick by which the call is over
};
