#include "platform/ProcessStart.h"

#include <map>
#include <mutex>

#include "platform/Sync.h"
#include "platform/Time.h"
#include "platform/win/WinString.h"

namespace plat {

const char16_t kExecutableSuffix[] = u".exe";

namespace {

// Handles of the children started here and not yet waited for: a child that
// ended keeps its exit code while we hold its handle, as a zombie does.
std::mutex g_childLock;
std::map<uint32_t, HANDLE> g_children;

// The job every later descendant of the caller joins while subreaping is on.
HANDLE g_job = nullptr;

std::wstring CommandLineOf(const std::vector<std::u16string>& argv) {
    std::u16string line;
    for (const auto& a : argv) {
        if (!line.empty()) line += u' ';
        line += QuoteArgument(a);
    }
    return win::Wide(line);
}

// The block CreateProcessW takes: "NAME=value" entries, each ended by a NUL,
// and one more NUL.
std::wstring BlockOf(const EnvironmentBlock& environment) {
    std::wstring block;
    for (const auto& e : environment) {
        block += win::Wide(e);
        block += L'\0';
    }
    if (block.empty()) block += L'\0';
    block += L'\0';
    return block;
}

HANDLE TakeChild(uint32_t pid) {
    std::lock_guard<std::mutex> lock(g_childLock);
    auto it = g_children.find(pid);
    if (it == g_children.end()) return nullptr;
    HANDLE h = it->second;
    g_children.erase(it);
    return h;
}

}  // namespace

EnvironmentBlock GetEnvironmentStrings() {
    EnvironmentBlock out;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block) return out;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        // Entries such as "=C:=C:\\" are the system's bookkeeping of drives.
        if (*p != L'=') out.push_back(win::Narrow16(p));
    }
    ::FreeEnvironmentStringsW(block);
    return out;
}

bool CreateProcess(const std::vector<std::u16string>& argv, const StartOptions& options,
                   ProcessInformation& info) {
    if (argv.empty()) return win::FailWith(ERROR_INVALID_PARAMETER);
    // Another user is started through the session's token (UserSessions).
    if (options.user) return win::FailWith(ERROR_NOT_SUPPORTED);
    std::wstring commandLine = CommandLineOf(argv);
    std::wstring application = win::Wide(options.applicationName);
    std::wstring folder = win::Wide(options.currentFolder);
    std::wstring environment;
    if (options.environment) environment = BlockOf(*options.environment);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (options.detached || options.newSession) flags |= CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
    if (!::CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.data(),
                          nullptr, nullptr, FALSE, flags,
                          options.environment ? environment.data() : nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        return win::FailWithSystemError();
    ::CloseHandle(pi.hThread);
    info.processId = pi.dwProcessId;
    if (options.detached) {
        ::CloseHandle(pi.hProcess);
    } else {
        std::lock_guard<std::mutex> lock(g_childLock);
        g_children[pi.dwProcessId] = pi.hProcess;
    }
    return true;
}

uint32_t WaitForProcess(uint32_t processId, uint32_t timeoutMs, int* exitCode) {
    HANDLE h = TakeChild(processId);
    bool ours = h != nullptr;
    if (!h) h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!h) {
        win::FailWithSystemError();
        return WAIT_FAILED;
    }
    DWORD r = ::WaitForSingleObject(h, timeoutMs);
    if (r == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(h, &code);
        if (exitCode) *exitCode = int(code);
        ::CloseHandle(h);
        return WAIT_OBJECT_0;
    }
    if (r == WAIT_FAILED) win::FailWithSystemError();
    if (ours) {
        std::lock_guard<std::mutex> lock(g_childLock);
        g_children[processId] = h;  // still ours to wait for later
    } else {
        ::CloseHandle(h);
    }
    return r == WAIT_TIMEOUT ? WAIT_TIMEOUT : WAIT_FAILED;
}

bool TerminateProcess(uint32_t processId) {
    win::Handle h(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!h) return win::FailWithSystemError();
    return ::TerminateProcess(h.Get(), 1) || win::FailWithSystemError();
}

// A console program is asked as Ctrl+Break asks it; a service is asked by its
// manager (ServiceControlManager), not here.
bool RequestProcessStop(uint32_t processId) {
    return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, processId) || win::FailWithSystemError();
}

// Windows has no orphans to adopt; a job object holds the caller's later
// descendants instead, so that WaitForChildren can wait for all of them.
bool SetChildSubreaper(bool on) {
    if (!on) return true;
    if (g_job) return true;
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job) return win::FailWithSystemError();
    if (!::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
        ::CloseHandle(job);
        return win::FailWithSystemError();
    }
    g_job = job;
    return true;
}

bool WaitForChildren(uint32_t timeoutMs) {
    uint64_t deadline = TickCount64() + timeoutMs;
    for (;;) {
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(g_childLock);
            for (auto it = g_children.begin(); it != g_children.end();) {
                if (::WaitForSingleObject(it->second, 0) == WAIT_OBJECT_0) {
                    ::CloseHandle(it->second);
                    it = g_children.erase(it);
                } else {
                    left = true;
                    ++it;
                }
            }
        }
        if (g_job) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
            if (::QueryInformationJobObject(g_job, JobObjectBasicAccountingInformation, &accounting,
                                            sizeof accounting, nullptr) &&
                accounting.ActiveProcesses > 1)
                left = true;
        }
        if (!left) return true;
        if (TickCount64() >= deadline) return false;
        ::Sleep(20);
    }
}

bool MakeExecutable(std::u16string_view) { return true; }

}  // namespace plat
