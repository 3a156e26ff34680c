/*
 * Implements UserSessions over Terminal Services and the token functions: finding the console
 * session, taking that session user's token, making a primary token from it, building the user's
 * environment and starting a process on the user's desktop. UserToken carries only the session id,
 * the user name and a primary flag. The real HANDLEs live in two maps keyed by session and guarded
 * by one mutex. Storing a new token for a session closes the old one, so each session holds at
 * most one handle of each kind. WTSQueryUserToken must come first for a session, and the other
 * calls look its handles up by session id.
 */
#include "platform/UserSession.h"

#include <map>
#include <mutex>

#include "platform/win/WinString.h"
#include <userenv.h>
#include <wtsapi32.h>

namespace plat {

namespace {

// The session's user through Terminal Services. The system's token handles stay
// here, by session: the layer's UserToken names the session, not the handle.
class TerminalSessions : public UserSessions {
public:
    ~TerminalSessions() override {
        for (auto& t : m_impersonation) ::CloseHandle(t.second);
        for (auto& t : m_primary) ::CloseHandle(t.second);
    }

    uint32_t WTSGetActiveConsoleSessionId() override {
        DWORD id = ::WTSGetActiveConsoleSessionId();
        // WTSGetActiveConsoleSessionId returns 0xFFFFFFFF when no session is attached to the
        // console.
        return id == 0xFFFFFFFF ? kNoConsoleSession : id;
    }

    bool WTSQueryUserToken(uint32_t sessionId, UserToken& token) override {
        HANDLE h = nullptr;
        if (!::WTSQueryUserToken(sessionId, &h)) return win::FailWithSystemError();
        token = UserToken();
        token.sessionId = sessionId;
        // UserOf returns an empty name when the lookup fails, and the token is still stored.
        token.identity.user = UserOf(h);
        Keep(m_impersonation, sessionId, h);
        return true;
    }

    bool DuplicateTokenEx(const UserToken& token, UserToken& primary) override {
        // Works only after WTSQueryUserToken has stored a handle for the same session; otherwise
        // it fails with ERROR_INVALID_HANDLE.
        HANDLE source = Find(m_impersonation, token.sessionId);
        if (!source) return win::FailWith(ERROR_INVALID_HANDLE);
        HANDLE h = nullptr;
        if (!::DuplicateTokenEx(source, MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                                TokenPrimary, &h))
            return win::FailWithSystemError();
        primary = token;
        primary.primary = true;
        Keep(m_primary, token.sessionId, h);
        return true;
    }

    bool CreateEnvironmentBlock(const UserToken& token, bool inherit,
                                EnvironmentBlock& environment) override {
        HANDLE h = TokenOf(token);
        if (!h) return win::FailWith(ERROR_INVALID_HANDLE);
        void* block = nullptr;
        if (!::CreateEnvironmentBlock(&block, h, inherit)) return win::FailWithSystemError();
        environment.clear();
        // The block is a run of NUL-terminated strings ending with an empty one; the loop stops at
        // that empty string.
        for (const wchar_t* p = static_cast<const wchar_t*>(block); *p; p += wcslen(p) + 1)
            environment.push_back(win::Narrow16(p));
        ::DestroyEnvironmentBlock(block);
        return true;
    }

    bool CreateProcessAsUser(const UserToken& token, std::u16string_view commandLine,
                             const EnvironmentBlock* environment,
                             ProcessInformation& info) override {
        HANDLE h = TokenOf(token);
        if (!h) return win::FailWith(ERROR_INVALID_HANDLE);
        std::wstring line = win::Wide(commandLine);
        std::wstring block;
        if (environment) {
            for (const auto& e : *environment) {
                block += win::Wide(e);
                block += L'\0';
            }
            // Every entry already ends in a NUL, so these add the empty string that ends the
            // block. An empty list still gives a valid block.
            block += L'\0';
            block += L'\0';
        }
        // The program appears on the user's desktop, not on the service's.
        wchar_t desktop[] = L"winsta0\\default";
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        si.lpDesktop = desktop;
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessAsUserW(h, nullptr, line.data(), nullptr, nullptr, FALSE,
                                    CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS,
                                    environment ? block.data() : nullptr, nullptr, &si, &pi))
            return win::FailWithSystemError();
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        // Both handles are closed at once, so only the process id goes back to the caller.
        info.processId = pi.dwProcessId;
        return true;
    }

private:
    static std::u16string UserOf(HANDLE token) {
        char buf[512];
        DWORD size = 0;
        if (!::GetTokenInformation(token, TokenUser, buf, sizeof buf, &size)) return {};
        wchar_t name[256], domain[256];
        DWORD nameSize = 256, domainSize = 256;
        SID_NAME_USE use;
        if (!::LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, name,
                                 &nameSize, domain, &domainSize, &use))
            return {};
        // After a successful lookup, nameSize holds the length without the NUL.
        return win::Narrow16(std::wstring_view(name, nameSize));
    }

    void Keep(std::map<uint32_t, HANDLE>& tokens, uint32_t session, HANDLE h) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& slot = tokens[session];
        // A repeated query for a session closes the old handle; earlier UserTokens for that
        // session then resolve to the new one.
        if (slot) ::CloseHandle(slot);
        slot = h;
    }

    HANDLE Find(std::map<uint32_t, HANDLE>& tokens, uint32_t session) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = tokens.find(session);
        return it == tokens.end() ? nullptr : it->second;
    }

    HANDLE TokenOf(const UserToken& token) {
        // A primary token uses its primary handle and falls back to the impersonation handle when
        // none is stored.
        HANDLE h = token.primary ? Find(m_primary, token.sessionId) : nullptr;
        return h ? h : Find(m_impersonation, token.sessionId);
    }

    std::mutex m_lock;
    std::map<uint32_t, HANDLE> m_impersonation, m_primary;
};

}  // namespace

// One instance serves the whole process; its destructor closes every stored handle at exit.
UserSessions& RealUserSessions() {
    static TerminalSessions sessions;
    return sessions;
}

}  // namespace plat
