#include "platform/CrashHandler.h"

#include <atomic>
#include <csignal>

#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/win/WinString.h"
#include <dbghelp.h>

namespace plat {

namespace {

struct Config {
    std::u16string folder;
    std::u16string pattern;
    std::wstring reporter;
};

std::atomic<Config*> g_config{nullptr};
std::atomic<bool> g_handling{false};

// Writes the minidump and starts the reporter with the dump's name; the
// reporter is not started when no dump could be written.
void WriteDumpAndReport(EXCEPTION_POINTERS* exception) {
    Config* c = g_config.load();
    if (!c || g_handling.exchange(true)) return;
    std::u16string name = FormatDumpName(c->pattern, TimeNow());
    std::wstring path = win::Wide(JoinPath(c->folder, name));
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    MINIDUMP_EXCEPTION_INFORMATION info = {::GetCurrentThreadId(), exception, FALSE};
    BOOL written = ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file,
                                       MiniDumpNormal, exception ? &info : nullptr, nullptr,
                                       nullptr);
    ::CloseHandle(file);
    if (!written) return;
    std::wstring line = win::Wide(QuoteArgument(win::Narrow16(c->reporter))) + L" " +
                        win::Wide(QuoteArgument(name));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The dump's name is given without its folder: the reporter starts in it.
    const std::wstring folder = win::Wide(c->folder);
    if (::CreateProcessW(c->reporter.c_str(), line.data(), nullptr, nullptr, FALSE,
                         DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &si,
                         &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    WriteDumpAndReport(exception);
    return EXCEPTION_EXECUTE_HANDLER;  // the process ends
}

// abort() ends the process without an exception; it gets the same treatment.
void OnAbort(int) {
    WriteDumpAndReport(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
}

}  // namespace

std::u16string FormatDumpName(std::u16string_view pattern, int64_t seconds) {
    size_t at = pattern.find(u"%u");
    if (at == std::u16string_view::npos) return std::u16string(pattern);
    return std::u16string(pattern.substr(0, at)) + Utf8ToUtf16(std::to_string(uint32_t(seconds))) +
           std::u16string(pattern.substr(at + 2));
}

bool InstallCrashHandler(const CrashHandlerConfig& config) {
    auto* c = new Config;  // never freed: the handler may read it at any time
    c->folder = config.folder;
    c->pattern = config.dumpPattern;
    c->reporter = win::Wide(config.reporter);
    g_config.store(c);
    ::SetUnhandledExceptionFilter(OnUnhandledException);
    std::signal(SIGABRT, OnAbort);
    // No system error box in front of the user; the reporter speaks for us.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return true;
}

}  // namespace plat
