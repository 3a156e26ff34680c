// Signing in and synchronising from the command line, exactly as the login
// window and the monitor window run them: the sign-in check, then the sync
// chain to its end, with the progress window's status line and percentage as
// a bar on a terminal (plain lines otherwise) and failures as the user would
// read them in the status line or a bubble tip.
#include <cstdio>
#include <string>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Account/LoginSettings.h"
#include "monitor/Account/SavedPassword.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/Account/SignInCheck.h"
#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/AddressBookSync/HeadlessSync.h"
#include "monitor/AddressBookSync/Thread.h"
#include "monitor/Files/Log.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Store/AddressDbLock.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Text/VisibleText.h"
#include "platform/Console.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/JsonOutput.h"
#include "tools/quillnet/PasswordInput.h"

namespace {

// These usage lines are printed by UsageError and registered with each command below.
const char kSigninUsage[] = "signin ACCOUNT [PASSWORD] [--password-stdin] [--remember] [--auto]";
const char kSyncUsage[] = "sync ACCOUNT";
const char kLoginsUsage[] = "logins [--json]";

// Long enough for any book; a chain that runs longer has hung.
constexpr uint32_t kChainLimitMs = 30 * 60 * 1000;
// The bar is 30 columns; for example, 50% fills 15 of them.
constexpr int kBarWidth = 30;
// A web call ends within its own time limits; this only keeps a stuck one from
// holding the program forever.
constexpr uint32_t kWorkerEndLimitMs = 60 * 1000;

// Status 2 marks a usage error, as it does for the other commands.
int UsageError(const char* usage) {
    std::fprintf(stderr, "usage: quillnet %s\n", usage);
    return 2;
}

// The progress window and the bubble tips on the console.
class ConsoleProgress : public CHeadlessSync::Observer {
public:
    ConsoleProgress() : m_terminal(plat::StdoutIsTerminal()) {}
    ~ConsoleProgress() override { EndLine(); }

    // An empty status line is ignored, and so is an unchanged status with an unchanged percentage.
    // A new status first closes an open bar line, so the previous status stays on screen. Without
    // a terminal, each change is its own plain line, such as "status 40%".
    void ProgressChanged(const CSyncProgress& progress, bool visible) override {
        const std::u16string status = progress.StatusLine();
        if (status.empty()) return;
        const int percent = progress.Percent();
        if (status == m_status && percent == m_percent) return;
        if (status != m_status) EndLine();
        m_status = status;
        m_percent = percent;
        if (!m_terminal) {
            quillnet::PrintLine(plat::Format(u"%s %d%%", status, percent));
            return;
        }
        const int filled = percent * kBarWidth / 100;
        std::u16string bar =
            std::u16string(size_t(filled), u'#') + std::u16string(size_t(kBarWidth - filled), u'-');
        quillnet::Print(
            plat::Format(u"\r\x1b[K%s [%s] %3d%%", ShowHiddenCharacters(status), bar, percent));
        std::fflush(stdout);
        m_lineOpen = true;
        (void)visible;
    }

    // Any open bar line is ended first, so the tip starts on its own line.
    void BubbleTip(const std::u16string& title, const std::u16string& text) override {
        EndLine();
        quillnet::PrintLine(plat::Format(u"[%s] %s", title, text));
    }

    // This can be called any number of times; only the first call after a bar was drawn writes a
    // line end.
    void EndLine() {
        if (!m_lineOpen) return;
        std::fputc('\n', stdout);
        m_lineOpen = false;
    }

private:
    bool m_terminal;
    bool m_lineOpen = false;
    std::u16string m_status;
    int m_percent = -1;
};

// The login window's status lines.
class ConsoleSignInView : public CSignInView {
public:
    void CloseServerSettings() override {}
    void EnableControls(bool) override {}
    // Each non-empty part of the status is printed as its own line.
    void ShowStatus(std::u16string_view first, std::u16string_view second) override {
        if (!first.empty()) quillnet::PrintLine(std::u16string(first));
        if (!second.empty()) quillnet::PrintLine(std::u16string(second));
    }
};

// What the monitor's start-up makes below the program folder.
void MakeProgramFolders() {
    // Creates the http, account and temp folders below the program folder; the results are not
    // checked.
    for (const char16_t* name : {u"http", u"account", u"temp"})
        plat::CreateDirectory(plat::JoinPath(plat::ProgramFolder(), name));
}

// Returns 0 when the query or the first step fails. Finalize runs in every case.
int Count(CSqlite& db, const char16_t* query) {
    int n = 0;
    if (db.Query(query) == 0 && db.Step() == 0) n = db.GetInt(u"n");
    db.Finalize();
    return n;
}

void PrintBookSummary(std::u16string_view account) {
    const std::u16string path = AccountDbPath(account);
    int privateContacts = 0, sharedContacts = 0, privateGroups = 0, sharedGroups = 0;
    {
        AddressDbLock lock;
        CSqlite db;
        // If opening fails, all four counts stay 0 and the summary is still printed.
        if (db.Open(path) == 0) {
            privateContacts = Count(db, u"SELECT count(*) AS n FROM contact_self;");
            sharedContacts = Count(db, u"SELECT count(*) AS n FROM contact_share;");
            privateGroups = Count(db, u"SELECT count(*) AS n FROM contact_group_self;");
            sharedGroups = Count(db, u"SELECT count(*) AS n FROM contact_group_share;");
        }
        db.Close();
    }
    quillnet::PrintLine(plat::Format(
        u"private book: %d groups, %d contacts; shared book: %d groups, %d contacts (%s)",
        privateGroups, privateContacts, sharedGroups, sharedContacts, path));
}

// Runs the chain that SyncPersonal started and reports how it ended.
int FinishChain(CHeadlessSync& windows, ConsoleProgress& progress, std::u16string_view account,
                const char16_t* done) {
    // Blocks until the chain ends or kChainLimitMs (30 minutes) has passed.
    const CHeadlessSync::Outcome outcome = windows.Run(kChainLimitMs);
    // The last web call may still be finishing its callback (the reply file,
    // the log) after its event came: the program ends only after it.
    CThread::WaitForWorkers(kWorkerEndLimitMs);
    // The bar line is closed before the outcome is printed below it.
    progress.EndLine();
    switch (outcome) {
        case CHeadlessSync::kSignedIn:
            quillnet::PrintLine(plat::Format(done, account));
            PrintBookSummary(account);
            return 0;
        case CHeadlessSync::kFailed:
            quillnet::PrintLine(u"the synchronisation failed");
            return 1;
        case CHeadlessSync::kStopped:
            quillnet::PrintLine(u"the synchronisation stopped without an answer");
            return 1;
        // Any other outcome is reported as taking too long, with status 1.
        default:
            quillnet::PrintLine(u"the synchronisation took too long");
            return 1;
    }
}

// --password-stdin is taken out first so it is not counted as a positional argument. --auto also
// sets remember. One or two positional arguments remain: the account and an optional password.
int Signin(const quillnet::Args& args) {
    SignInRequest request;
    quillnet::Args rest = args;
    quillnet::PasswordSource source;
    source.fromStdin = quillnet::TakePasswordStdinOption(rest);
    std::vector<std::string> positional;
    for (const std::string& a : rest) {
        if (a == "--remember")
            request.remember = true;
        else if (a == "--auto")
            request.remember = request.autoLogin = true;  // automatic implies remembered
        else
            positional.push_back(a);
    }
    if (positional.empty() || positional.size() > 2) return UsageError(kSigninUsage);
    if (positional.size() == 2) source.argument = positional[1];
    request.account = quillnet::Wide(positional[0]);
    const quillnet::PasswordOutcome password =
        quillnet::ObtainPassword("signin", positional[0], source, false, request.password);
    // The password is required here, so only "given" continues. Failures exit with status 1, and
    // usage errors with status 2.
    if (password != quillnet::kPasswordGiven) return quillnet::ExitStatusOf(password);

    // The folders, the log and the removal of leftover replies in the http folder all come before
    // anything is synchronised.
    MakeProgramFolders();
    OpenLog();
    RemoveLeftReplies(plat::JoinPath(plat::ProgramFolder(), u"http"));
    ConsoleProgress progress;
    CHeadlessSync windows(&progress);
    CAddressSync sync(windows);
    // The sync is built on the headless windows, and then attached to them, so each refers to the
    // other.
    windows.Attach(&sync);
    windows.SetLoginWindowOpen(true);
    ConsoleSignInView view;
    CSignInCheck check(view, sync);
    // Any result other than kSignInStarted ends the command with status 1 without running the
    // chain.
    if (check.Run(request) != kSignInStarted) return 1;
    int result = FinishChain(windows, progress, request.account, u"signed in as %s");
    CloseLog();
    return result;
}

int Sync(const quillnet::Args& args) {
    if (args.size() != 1) return UsageError(kSyncUsage);
    const std::u16string account = quillnet::Wide(args[0]);
    CSavedLogins logins;
    logins.Load();
    // At returns null when Find does not find the account, which gives the "no saved login"
    // message below.
    const SavedLogin* login = logins.At(logins.Find(account));
    if (!login) {
        std::fprintf(stderr, "quillnet: no saved login for %s (sign in first)\n", args[0].c_str());
        return 1;
    }
    std::u16string password;
    // A stored password that cannot be opened ends the command with status 1 before anything is
    // set up.
    if (!OpenStoredPassword(account, login->password, password)) {
        std::fprintf(stderr,
                     "quillnet: the saved password of %s was saved by another user "
                     "(sign in first)\n",
                     args[0].c_str());
        return 1;
    }
    MakeProgramFolders();
    OpenLog();
    RemoveLeftReplies(plat::JoinPath(plat::ProgramFolder(), u"http"));
    const ServerSettings settings = ReadServerSettings();
    // The server type of this account's last sign-in; for another account's
    // saved login the discovery tells it again.
    const LastLogin last = ReadLastLogin();
    // The last sign-in's server type is reused only for the same account, and any value other than
    // 1 becomes 0. For another account, type 0 is set and a mailbox match is run against the SMTP
    // host and port.
    if (last.userName == account) {
        SetServerType(last.serverType == 1 ? 1 : 0);
    } else {
        SetServerType(0);
        CMailboxMatch match;
        match.SetUp(settings.smtpHost, account, settings.smtpPort);
        match.Run();
    }
    ConsoleProgress progress;
    CHeadlessSync windows(&progress);
    CAddressSync sync(windows);
    windows.Attach(&sync);
    // SyncPersonal starts the chain, and FinishChain runs it to its end.
    sync.SetSignInValues({account, password, settings.mailHost, settings.mailPort});
    sync.SyncPersonal();
    int result = FinishChain(windows, progress, account, u"%s synchronised");
    CloseLog();
    return result;
}

int Logins(const quillnet::Args& args) {
    // Accepts no arguments or exactly --json.
    const bool json = args.size() == 1 && args[0] == "--json";
    if (!args.empty() && !json) return UsageError(kLoginsUsage);
    CSavedLogins logins;
    if (!logins.Load()) {
        std::fprintf(stderr, "quillnet: cannot read %s\n",
                     plat::Utf16ToUtf8(LoginDbPath()).c_str());
        return 1;
    }
    if (json) {
        quillnet::PrintLoginsJson(logins.Items());
        return 0;
    }
    // Only a stored 1 prints 是 (yes); any other value prints 否 (no), as in the JSON form.
    for (const SavedLogin& l : logins.Items())
        quillnet::PrintLine(plat::Format(u"%s  记住密码:%s  自动登录:%s", l.account,
                                         l.rememberPwd == 1 ? u"是" : u"否",
                                         l.autoLogin == 1 ? u"是" : u"否"));
    quillnet::PrintLine(plat::Format(u"%u saved logins, most recent first", logins.Items().size()));
    return 0;
}

}  // namespace

// Registers each command under its name with its usage line.
QN_COMMAND("signin", kSigninUsage, Signin);
QN_COMMAND("sync", kSyncUsage, Sync);
QN_COMMAND("logins", kLoginsUsage, Logins);
