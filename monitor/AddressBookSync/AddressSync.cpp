/*
 * Runs the web address-book sync as a chain of calls, driven by events posted back to the monitor
 * window. OnSyncEvent moves it on: EVENT_SELF starts SyncCheck, EVENT_CHECKB starts SyncShare,
 * EVENT_SHARE ends it in SignedIn, and EVENT_ERROR ends it in SignedIn or ShowFailure. StartCall
 * turns each request into a CWebCall carrying a shared context with the window to notify, the
 * account's database path and the shared stamp. A login held in m_loginToSave is written only when
 * EVENT_SELF arrives and is dropped on EVENT_ERROR or new sign-in values. Messages go out as
 * bubble tips through a fixed set of slots.
 */
#include "monitor/AddressBookSync/AddressSync.h"

#include <memory>
#include <mutex>

#include "monitor/Account/AccountFolder.h"
#include "monitor/AddressBookSync/SyncRequest.h"
#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/AddressBookSync/SyncResult.h"
#include "monitor/AddressBookSync/WebCall.h"
#include "monitor/Contracts/MessageText.h"
#include "monitor/Store/AddressDbLock.h"
#include "monitor/Files/Log.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Mail/ServerLink.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Text/TextConvert.h"
#include "monitor/Account/LoginSettings.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/Account/SignInCheck.h"
#include "platform/File.h"
#include "platform/FileClaim.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Time.h"

// Title of the progress window and of every bubble tip opened here.
const char16_t kSyncTitle[] = u"同步web联系人";

namespace {

// The chain's own log lines belong to the monitor window.
const char kMonitorSource[] = "nullDialog.cpp";

std::u16string SysConfigPath() { return plat::JoinPath(plat::ProgramFolder(), u"sysconfig.ini"); }

std::u16string MailHostOf(std::u16string_view account) {
    // Web host used when no mail host is set: "mail." followed by what DomainOf takes from the
    // account.
    return u"mail." + std::u16string(DomainOf(account));
}

std::u16string Otime() { return FormatTime(plat::TimeNow()); }

// The pcode lets anyone call the web service as the user: the log shows it
// as it shows a password.
std::u16string WithoutPcode(std::u16string text) {
    // Only the first pcode value is masked. For "x=1&pcode=abc&y=2" the value runs from after the
    // key to the next '&', giving "x=1&pcode=******&y=2"; with no '&' after it, everything to the
    // end is replaced.
    const std::u16string_view key = u"&pcode=";
    size_t at = text.find(key);
    if (at == std::u16string::npos) return text;
    at += key.size();
    size_t end = text.find(u'&', at);
    text.replace(at, end == std::u16string::npos ? std::u16string::npos : end - at, u"******");
    return text;
}

}  // namespace

void PostSyncEvent(plat::HWND monitor, SyncEvent event, plat::WPARAM value) {
    // A null window would mean the posting worker's own queue.
    if (monitor) plat::PostMessage(monitor, WM_AB_SYNCEVENT, value, event);
}

void PostSyncError(plat::HWND monitor, const std::u16string& text) {
    // The event rides in lParam, as in PostSyncEvent, and the text in wParam; DecodeSyncEvent
    // reclaims it with TakeOwnedText.
    PostOwnedText(monitor, WM_AB_SYNCEVENT, TextSlot::WParam, text, uintptr_t(EVENT_ERROR));
}

SyncEventMessage DecodeSyncEvent(plat::WPARAM wParam, plat::LPARAM lParam) {
    // wParam means something different for each event: the shared stamp for EVENT_CHECKB, the
    // count of rows left out for EVENT_SELF and EVENT_SHARE, and owned text for EVENT_ERROR. Any
    // other event leaves the fields at zero or null.
    SyncEventMessage m{SyncEvent(lParam), 0, 0, nullptr};
    if (m.event == EVENT_CHECKB) m.shareStamp = uint32_t(wParam);
    if (m.event == EVENT_SELF || m.event == EVENT_SHARE) m.rowsLeftOut = size_t(wParam);
    if (m.event == EVENT_ERROR) m.errorText = TakeOwnedText(wParam);
    return m;
}

void RemoveLeftReplies(const std::u16string& folder) {
    for (const std::u16string& name : plat::ListDirectory(folder)) {
        // Only files whose names start with "httpg_" are considered.
        if (name.rfind(u"httpg_", 0) != 0) continue;
        const std::u16string path = plat::JoinPath(folder, name);
        plat::FileClaim claim;
        // A file that cannot be claimed is skipped; the claim is released again before the delete.
        if (!claim.Claim(path, false)) continue;
        claim.Release();
        if (plat::DeleteFile(path))
            WRITE_LOGF(u"reply file left by an earlier run removed: %s\r\n", name);
    }
}

void CAddressSync::SetSignInValues(const SignInValues& values) {
    m_values = values;
    // New sign-in values drop any login still waiting, so a login set for earlier values is not
    // saved after these.
    m_loginToSave.reset();
}

void CAddressSync::SaveLoginOnceAccepted(const LoginToSave& login) { m_loginToSave = login; }

uint16_t CAddressSync::WebPort() const {
    // An empty port means 80; otherwise PortNumber's result is narrowed to 16 bits, so "8080"
    // gives 8080.
    return m_values.mailPort.empty() ? 80 : uint16_t(PortNumber(m_values.mailPort));
}

void CAddressSync::StartCall(SyncCall request) {
    CSyncProgress& progress = m_windows.ProgressWindow();
    auto context = std::make_shared<CSyncContext>();
    context->notifyWnd = m_windows.MonitorWindow();
    context->dbPath = AccountDbPath(m_values.account);
    context->account = m_values.account;
    context->shareStamp = request.shareStamp;

    const std::u16string replies = plat::JoinPath(plat::ProgramFolder(), u"http");

    auto* call = new CWebCall;
    call->m_multipart = false;
    call->m_body = std::move(request.body);
    call->m_notifyWnd = progress.Handle();
    // The progress window gets this call's cancel flag, so each new call replaces the one it can
    // cancel.
    progress.SetCancelFlag(call->CancelFlag());
    call->m_method = CWebCall::kPost;
    call->m_tempFolder = replies;
    call->m_host = std::move(request.host);
    call->m_port = request.port;
    call->m_path = std::move(request.path);
    call->m_webData = std::make_unique<CWebData>();
    call->m_callback = request.callback;
    call->m_replyReady = ReadBookReplyAhead;
    call->m_context = std::move(context);
    call->m_finishNotice = request.finishNotice;
    // Once Start succeeds the call's lifetime is its own; only a call that failed to start is
    // deleted here.
    call->m_autoDelete = true;
    if (!call->Start()) {
        WRITE_LOGF(u"web call not started: %s\r\n", call->m_path);
        delete call;
    }
}

void CAddressSync::SyncPersonal() {
    // The account names the book's folder and goes into the requests as it
    // is: one that could do neither safely (a login saved before these rules,
    // say) gets no request, and the chain ends as after a failed call.
    if (AccountDbPath(m_values.account).empty()) {
        WRITE_LOGF(u"SyncPersonal refused, account cannot name a folder or a request value\r\n");
        PostSyncError(m_windows.MonitorWindow(), kSignInBadAddressText);
        return;
    }
    // The host is filled in once and kept in m_values. SyncShare reads m_values.mailHost with no
    // fallback, so it uses this same host.
    if (m_values.mailHost.empty()) m_values.mailHost = MailHostOf(m_values.account);
    SyncRequestText request = BookRequest(m_values.account, m_values.password, Otime(), false);

    CSyncProgress& progress = m_windows.ProgressWindow();
    const plat::HWND window = progress.Handle();
    progress.SetTitle(kSyncTitle);
    progress.SetText(u"\r\n正在同步个人通讯录...");
    // Only the first call of the chain resets the percent and brings the window forward; SyncCheck
    // and SyncShare just change the text and post kProgressShow.
    plat::SendMessage(window, WM_AB_PROGRESS, kProgressPercent, 0);
    plat::SetWindowText(window, kSyncTitle);
    plat::SendMessage(window, WM_AB_PROGRESS, kProgressShow, 0);
    plat::ShowWindow(window, plat::SW_RESTORE);
    plat::SetForegroundWindow(window);
    plat::ShowWindow(window, plat::SW_SHOW);

    BeginBookCheck(AccountDbPath(m_values.account));
    StartCall({m_values.mailHost, WebPort(), u"api/mailbox/getAddresses", std::move(request.body),
               kChainGoesOn, CallBackSyncPersonal});
}

void CAddressSync::SyncCheck(int type) {
    uint32_t shareTime = 0;
    {
        // The last shared stamp is read under the address database lock. A failure to open, query
        // or find the 'sharetime' row leaves it at 0, which asks for the whole shared book.
        AddressDbLock lock;
        CSqlite db;
        if (db.Open(AccountDbPath(m_values.account)) == 0 &&
            db.Query(u"SELECT * FROM web_sync WHERE nm='sharetime';") == 0 && db.Step() == 0)
            shareTime = uint32_t(db.GetInt(u"vl"));
        db.Close();
    }
    // A check made with the book open always asks for the whole shared book.
    const std::u16string ts =
        m_windows.IsAddressBookVisible() ? u"0" : plat::Format(u"%lu", shareTime);
    const int serverType = ServerType();
    SyncRequestText request =
        CheckRequest(m_values.account, m_values.password, Otime(), ts, serverType, type);
    // The checksum text is logged behind kSyncSalt, with the pcode masked as a password would be.
    WriteLogText(kMonitorSource, __LINE__,
                 kSyncSalt + WithoutPcode(request.checksumText) + u"\r\n");

    CSyncProgress& progress = m_windows.ProgressWindow();
    progress.SetText(u"\r\n正在检测共享通讯录是否更新...");
    plat::SetWindowText(progress.Handle(), kSyncTitle);
    plat::PostMessage(progress.Handle(), WM_AB_PROGRESS, kProgressShow, 0);

    std::u16string host =
        m_values.mailHost.empty() ? MailHostOf(m_values.account) : m_values.mailHost;
    // Server type 1 takes the mailbox path and any other type the post path; the call carries
    // kNoFinishNotice, unlike SyncShare's.
    StartCall({std::move(host), WebPort(),
               serverType == 1 ? u"api/mailbox/getSyncFlag" : u"api/post/getSyncFlag",
               std::move(request.body), kNoFinishNotice, CallBackSyncCheck});
}

void CAddressSync::SyncShare() {
    SyncRequestText request = BookRequest(m_values.account, m_values.password, Otime(), true);
    CSyncProgress& progress = m_windows.ProgressWindow();
    progress.SetText(u"\r\n正在同步共享通讯录...");
    plat::SetWindowText(progress.Handle(), kSyncTitle);
    plat::PostMessage(progress.Handle(), WM_AB_PROGRESS, kProgressShow, 0);
    // The call hides the progress window when it ends (finish notice 2).
    StartCall({m_values.mailHost, WebPort(), u"api/mailbox/getAddresses", std::move(request.body),
               kPostFinishNotice, CallBackSyncShare, progress.ShareStamp()});
}

void CAddressSync::SignedIn() {
    if (m_windows.LoginWindow()) m_windows.CloseLoginWindow();
    const plat::HWND progress = m_windows.ProgressWindow().Handle();
    if (plat::IsWindowVisible(progress)) plat::ShowWindow(progress, plat::SW_HIDE);
    plat::SendMessage(m_windows.MonitorWindow(), WM_AB_LOGGEDIN);
}

void CAddressSync::ShowFailure(std::unique_ptr<std::u16string> text) {
    // A null text opens no tip and reaches the login window as a null lParam. The text's owner
    // lives until the synchronous send returns.
    if (text) OpenTip(*text);
    const plat::HWND progress = m_windows.ProgressWindow().Handle();
    if (plat::IsWindowVisible(progress)) plat::ShowWindow(progress, plat::SW_HIDE);
    // The login window the user just left shows the text too, for a retry.
    if (plat::HWND login = m_windows.LoginWindow())
        plat::SendMessage(login, WM_AB_LOGINENABLE, 0, reinterpret_cast<plat::LPARAM>(text.get()));
}

void CAddressSync::OnSyncEvent(plat::WPARAM wParam, plat::LPARAM lParam) {
    SyncEventMessage m = DecodeSyncEvent(wParam, lParam);
    switch (m.event) {
        case EVENT_CHECKB:
            WriteLogText(kMonitorSource, __LINE__,
                         plat::Format(u"EVENT_CHECKB Time:%d\r\n", int(m.shareStamp)));
            // A zero stamp keeps the one the progress window already held.
            if (m.shareStamp != 0) m_windows.ProgressWindow().SetShareStamp(m.shareStamp);
            SyncShare();
            break;
        case EVENT_SHARE:
            // The shared book's stamp went in with the book (CSyncContext).
            m_rowsLeftOut += m.rowsLeftOut;
            ShowRowsLeftOut();
            SignedIn();
            break;
        case EVENT_SELF:
            // The chain's first event sets the count instead of adding to it, so nothing carries
            // over from an earlier run.
            m_rowsLeftOut = m.rowsLeftOut;
            // The service took the password: now it may replace the saved one.
            if (m_loginToSave) {
                const LoginToSave& l = *m_loginToSave;
                SaveLogin(l.account, l.password, l.remember, l.autoLogin, l.time);
                m_loginToSave.reset();
            }
            SyncCheck(1);
            break;
        case EVENT_ERROR:
            if (m_loginToSave) {
                WriteLogText(kMonitorSource, __LINE__,
                             u"the password was not accepted: the saved login stays\r\n");
                m_loginToSave.reset();
            }
            // With errornocare=1 under [common] in sysconfig.ini in the program folder, a failed
            // call counts as a sign-in, and the error text is dropped without being shown.
            if (plat::GetPrivateProfileInt(u"common", u"errornocare", 0, SysConfigPath()) == 1)
                SignedIn();
            else
                ShowFailure(std::move(m.errorText));
            break;
        default:
            break;
    }
}

// Groups and contacts the tables refused, or that sit in no group, would
// otherwise be missing from the trees without a word.
void CAddressSync::ShowRowsLeftOut() {
    if (m_rowsLeftOut == 0) return;
    // With m_rowsLeftOut at 3, the log and the tip both read "通讯录中有 3 条记录未能保存或不属于任何分组，详见日志。".
    const std::u16string text =
        plat::Format(u"通讯录中有 %u 条记录未能保存或不属于任何分组，详见日志。", m_rowsLeftOut);
    WriteLogText(kMonitorSource, __LINE__, text + u"\r\n");
    OpenTip(text);
}

// Ten tips at most; with all of them open the message goes unseen.
void CAddressSync::OpenTip(const std::u16string& text) {
    // The loop stops at the first free slot whether or not the tip opened, so a failed open leaves
    // the slot free and tries no later one.
    for (int slot = 0; slot < kBubbleTipSlots; ++slot) {
        if (m_tips[size_t(slot)]) continue;
        if (m_windows.OpenBubbleTip(slot, kSyncTitle, text)) m_tips[size_t(slot)] = true;
        break;
    }
}

void CAddressSync::BubbleTipClosed(int slot) {
    // A slot number outside the range is ignored.
    if (slot >= 0 && slot < kBubbleTipSlots) m_tips[size_t(slot)] = false;
}

int CAddressSync::OpenBubbleTips() const {
    int open = 0;
    for (bool taken : m_tips) open += taken ? 1 : 0;
    return open;
}
