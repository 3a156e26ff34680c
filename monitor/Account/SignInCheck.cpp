/*
 * Runs one sign-in attempt: it checks the typed account and password, asks which server serves the
 * account's mailbox, tries a POP3 login, prepares the account's folder and then hands the values
 * to the target, which saves the login and starts the sync. Every refusal goes through Stop, which
 * logs its text, shows it in the view and enables the controls again; on success they stay
 * disabled. A recent sign-in recorded in server.ini lets the same account go on when the servers
 * cannot be reached.
 */
#include "monitor/Account/SignInCheck.h"

#include <algorithm>
#include <vector>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Files/Log.h"
#include "monitor/Text/MailAddress.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Mail/POP3.h"
#include "monitor/Account/LoginSettings.h"
#include "monitor/Account/SavedLogins.h"
#include "platform/Time.h"

// Status texts that Stop shows, one for each failing result of Run.
const char16_t kSignInBadAddressText[] = u"邮箱地址输入有误，请重新输入！";
const char16_t kSignInNoConnectionText[] = u"连接失败，请检查邮箱域名或网络连接是否正常！";
const char16_t kSignInNotServiceText[] = u"非Quillnet企业邮箱帐号！";
const char16_t kSignInTimedOutText[] = u"网络连接超时！";
const char16_t kSignInLoginFailedText[] = u"登录失败，请检查帐号和密码是否正确！";
const char16_t kSignInBadPasswordText[] = u"密码中不能含有回车、换行或空字符！";
const char16_t kSignInNoFolderText[] = u"无法保存通讯录，请检查程序目录是否可写！";

int CheckPopLogin(const PopServer& server, std::u16string_view account,
                  std::u16string_view password, const ServerLink& link, std::u16string* errorText) {
    WRITE_LOGF(u"pop host:%s,port:%d\r\n", server.host, server.port);
    const std::u16string user(account);
    const std::u16string secret(password);
    CPOP3 client(server.host.c_str(), server.port, u"", u"");
    client.SetUser(user.c_str(), secret.c_str());
    client.SetTls(server.tls);
    // The client is given a flag that holds 1 for the whole call; nothing here ever clears it.
    int keepGoing = 1;
    client.SetKeepGoing(&keepGoing);
    client.SetLink(link);
    int result = kPopLoggedIn;
    // A refusal is told apart from other failures only by the client's error text being equal to
    // kPop3LoginRefused; that text is handed back in every case.
    if (server.tls ? client.LoginTls(server.port) : client.LoginPlain())
        client.Quit();
    else
        result = client.ErrorText() == kPop3LoginRefused ? kPopRefused : kPopUnreachable;
    if (errorText) *errorText = client.ErrorText();
    return result;
}

// When m_now is set, it replaces the system clock.
int64_t CSignInCheck::Now() const { return m_now ? m_now() : plat::TimeNow(); }

int CSignInCheck::Stop(int result, const char16_t* text) {
    WRITE_LOGF(u"%s\r\n", text);
    m_view.ShowStatus(text, u"");
    m_view.EnableControls(true);
    return result;
}

int CSignInCheck::Run(const SignInRequest& request) {
    m_view.CloseServerSettings();
    const ServerSettings settings = ReadServerSettings();
    const std::vector<std::u16string> partners = ReadPartnerDomains();
    const std::u16string& account = request.account;
    const std::u16string& password = request.password;
    m_view.ShowStatus(u"", u"");
    m_view.EnableControls(false);
    const LastLogin last = ReadLastLogin();

    // The account also names its folder and goes into SQL text.
    if (!IsMailAddress(account) || !IsSafeAccountName(account))
        return Stop(kSignInBadAddress, kSignInBadAddressText);
    if (!IsSendableCredential(password)) return Stop(kSignInBadPassword, kSignInBadPasswordText);

    CMailboxMatch match(m_link);
    match.SetUp(settings.smtpHost, account, settings.smtpPort);
    const int found = match.Run();
    const bool lastAccount = account == last.userName;
    bool keepLastLogin = false;
    // The branches are tried in order, so the offline case wins even over a timeout: with the last
    // sign-in at T, it applies up to T + kOfflineSignInSeconds - 1. Because keepLastLogin skips
    // WriteLastLogin, that window keeps counting from the last sign-in made outside this case.
    if (found != kMatchService && lastAccount && Now() < last.loginTime + kOfflineSignInSeconds) {
        // The last account signs in while the servers cannot be asked.
        SetServerType(last.serverType == 1 ? 1 : 0);
        keepLastLogin = true;
    } else if (found == kMatchOtherServer || found == kMatchNoGreeting) {
        // A foreign server is accepted only when its host equals one of the partner domains
        // exactly, case included.
        if (std::find(partners.begin(), partners.end(), match.Host()) == partners.end())
            return Stop(kSignInNotService, kSignInNotServiceText);
    } else if (found == kMatchTimedOut) {
        return Stop(kSignInTimedOut, kSignInTimedOutText);
    } else if (found != kMatchService) {
        return Stop(kSignInNoConnection, kSignInNoConnectionText);
    }

    const PopServer server = PopServerFor(settings, account, m_link.ports);
    const int pop = CheckPopLogin(server, account, password, m_link);
    // The last account may go on when the server cannot be reached, never
    // when it refused the password: that password would replace the saved one.
    if (pop == kPopRefused || (pop != kPopLoggedIn && !lastAccount))
        return Stop(kSignInLoginFailed, kSignInLoginFailedText);

    // A login is saved only for an account whose book can be stored.
    if (!PrepareAccountFolder(account)) return Stop(kSignInNoFolder, kSignInNoFolderText);
    m_target.SetSignInValues({account, password, settings.mailHost, settings.mailPort});
    // The clock is cut to 32 bits for both the saved login and the last sign-in record.
    const int32_t now = int32_t(Now());
    if (pop == kPopLoggedIn) {
        SaveLogin(account, password, request.remember, request.autoLogin, now);
    } else {
        WRITE_LOG(u"POP3 unreachable: the login is saved once the service accepts the password\r\n");
        m_target.SaveLoginOnceAccepted({account, password, request.remember, request.autoLogin, now});
    }
    if (!keepLastLogin) WriteLastLogin(account, ServerType(), now);
    m_target.SyncPersonal();
    return kSignInStarted;
}
