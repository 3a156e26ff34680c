// An administrator's connectivity check: the server discovery of a sign-in and,
// given a password, its POP3 login, each step printed with its result and the
// lines it wrote to the monitor's log. Nothing is saved: no login, no
// last-login record, no account folder.
#include <algorithm>
#include <cstdio>
#include <string>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Account/LoginSettings.h"
#include "monitor/Account/SignInCheck.h"
#include "monitor/Files/Log.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Mail/POP3.h"
#include "monitor/Text/MailAddress.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/PasswordInput.h"

namespace {

const char kCheckServerUsage[] = "check-server ACCOUNT [PASSWORD] [--password-stdin]";

// Any value not listed, kMatchNoGreeting included, reads as "no greeting".
const char16_t* MatchMeaning(int result) {
    switch (result) {
        case kMatchService:
            return u"the service's server";
        case kMatchNoConnection:
            return u"no connection (unknown host or connection failed)";
        case kMatchOtherServer:
            return u"another server";
        case kMatchTimedOut:
            return u"timed out";
        default:
            return u"no greeting";
    }
}

// Prints what the log gained since the last call, one entry line at a time.
class LogTail {
public:
    LogTail() : m_path(plat::JoinPath(plat::ProgramFolder(), u"ABMonitor_log.txt")) {
        // Starting at the current size prints only what is written after construction. The minimum
        // of 2 skips the file's first two bytes when the log is empty or missing.
        m_offset = std::max<int64_t>(plat::FileSize(m_path), 2);
    }
    void Print() {
        std::string bytes;
        if (!plat::ReadFile(m_path, bytes) || int64_t(bytes.size()) <= m_offset) return;
        // The new bytes are read as UTF-16 units, so 10 new bytes give 5 units. An odd trailing
        // byte is dropped from the text even though the offset moves past it.
        std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + m_offset),
                            (bytes.size() - size_t(m_offset)) / 2);
        m_offset = int64_t(bytes.size());
        for (std::u16string_view rest = text; !rest.empty();) {
            // find returns npos when no newline is left, so the min makes the last line end at the
            // text's end.
            const size_t end = std::min(rest.find(u'\n'), rest.size());
            const std::u16string_view line = plat::Trim(rest.substr(0, end));
            if (!line.empty()) quillnet::PrintLine(u"  log: " + std::u16string(line));
            // The min keeps end + 1 from passing the end on the last line.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }

private:
    std::u16string m_path;
    int64_t m_offset = 0;
};

int CheckServer(const quillnet::Args& given) {
    quillnet::Args args = given;
    quillnet::PasswordSource source;
    // The --password-stdin option is removed from args first, so the count below covers only
    // ACCOUNT and PASSWORD.
    source.fromStdin = quillnet::TakePasswordStdinOption(args);
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: quillnet %s\n", kCheckServerUsage);
        return 2;
    }
    if (args.size() == 2) source.argument = args[1];
    std::u16string password;
    const quillnet::PasswordOutcome passwordOutcome =
        quillnet::ObtainPassword("check-server", args[0], source, true, password);
    // A failed or misused password input exits with its own status; any other outcome goes on, and
    // discovery runs with or without a password.
    if (passwordOutcome == quillnet::kPasswordFailed ||
        passwordOutcome == quillnet::kPasswordUsageError)
        return quillnet::ExitStatusOf(passwordOutcome);
    const std::u16string account = quillnet::Wide(args[0]);
    OpenLog();
    // LogTail is made after OpenLog, so only lines the checks below write get printed.
    LogTail log;
    const ServerSettings settings = ReadServerSettings();
    const ServerLink link;
    quillnet::PrintLine(plat::Format(u"settings: %s SmtpHost=%s SmtpPort=%s PopHost=%s PopPort=%s",
                                     ServerIniPath(), settings.smtpHost, settings.smtpPort,
                                     settings.popHost, settings.popPort));

    // The account must be both a mailbox address and a name the account folder accepts.
    const bool address = IsMailAddress(account) && IsSafeAccountName(account);
    quillnet::PrintLine(
        plat::Format(u"address: %s: %s", account, address ? u"ok" : u"not a mailbox address"));
    if (!address) {
        CloseLog();
        return 1;
    }
    // Only a password that was actually given is checked, and only a given one is sent later.
    if (passwordOutcome == quillnet::kPasswordGiven && !IsSendableCredential(password)) {
        quillnet::PrintLine(
            u"password: holds a line break or NUL, which would end the POP3 "
            u"command; not sent");
        CloseLog();
        return 1;
    }

    CMailboxMatch match(link);
    match.SetUp(settings.smtpHost, account, settings.smtpPort);
    quillnet::PrintLine(plat::Format(u"discovery: %s port %d (%s)", match.Host(), match.Port(),
                                     match.Port() == link.ports.smtpTls ? u"TLS" : u"plain"));
    const int found = match.Run();
    log.Print();
    quillnet::PrintLine(plat::Format(u"  result: %d, %s, server type %d", found,
                                     MatchMeaning(found), ServerType()));
    bool ok = found == kMatchService;
    // Another server or a missing greeting still passes when the discovered host is in the partner
    // domain list; no connection or a timeout fails.
    if (found == kMatchOtherServer || found == kMatchNoGreeting) {
        const auto partners = ReadPartnerDomains();
        const bool partner =
            std::find(partners.begin(), partners.end(), match.Host()) != partners.end();
        quillnet::PrintLine(plat::Format(u"  partner domain: %s", partner ? u"yes" : u"no"));
        ok = partner;
    }

    if (passwordOutcome == quillnet::kPasswordGiven) {
        const PopServer server = PopServerFor(settings, account, link.ports);
        quillnet::PrintLine(plat::Format(u"pop3: %s port %d (%s)", server.host, server.port,
                                         server.tls ? u"TLS" : u"plain"));
        std::u16string error;
        const int pop = CheckPopLogin(server, account, password, link, &error);
        log.Print();
        if (pop == kPopLoggedIn)
            quillnet::PrintLine(u"  result: logged in and out");
        else
            quillnet::PrintLine(plat::Format(
                u"  result: %s: %s", pop == kPopRefused ? u"refused" : u"no connection", error));
        // With a password, the check passes only when both discovery and the POP3 login succeed.
        ok = ok && pop == kPopLoggedIn;
    }
    quillnet::PrintLine(ok ? u"check-server: ok" : u"check-server: failed");
    CloseLog();
    // The exit status is 0 when every check passed, 1 when any failed, and 2 for a usage error.
    return ok ? 0 : 1;
}

}  // namespace

// Registers the command's name, usage text and handler.
QN_COMMAND("check-server", kCheckServerUsage, CheckServer);
