/*
 * Runs a child program with its standard output and error sent into an anonymous pipe, then lets
 * the caller read that output and collect the exit code. Start builds the command line, creates
 * the pipe and a NUL input, and hands the child only those handles. Read pulls bytes from the
 * pipe's read end, and Wait reaps the process once and caches its exit code. Close runs from the
 * destructor and at the start of Start; it releases the pipe and kills a child that is still
 * running. m_fd and m_pid hold the two handles as integers, with -1 meaning none.
 */
#include "platform/ProcessPipe.h"

#include "platform/ProcessStart.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

// Turns a handle stored as an integer back into a HANDLE.
HANDLE H(intptr_t v) { return reinterpret_cast<HANDLE>(v); }

}  // namespace

ProcessPipe::~ProcessPipe() { Close(); }

bool ProcessPipe::Start(const std::vector<std::u16string>& argv) {
    // Drops any earlier child and pipe, so one ProcessPipe can be reused.
    Close();
    if (argv.empty()) return win::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string line;
    for (const auto& a : argv) {
        if (!line.empty()) line += u' ';
        line += QuoteArgument(a);
    }
    std::wstring commandLine = win::Wide(line);

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // The pipe is created inheritable, and the read end then loses inheritance so that only the
    // write end reaches the child; once the parent also closes its copy, Read sees a broken pipe
    // when the child exits.
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return win::FailWithSystemError();
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // If NUL cannot be opened, nul is INVALID_HANDLE_VALUE, and the attribute list below gets only
    // the pipe's write end (sizeof(HANDLE) instead of both handles).
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    // Only the three standard handles go to the child.
    HANDLE handles[] = {writeEnd, nul};
    // The first call only reports the buffer size that a list with one attribute needs; the second
    // call fills that buffer.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBuffer(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    ::InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                nul != INVALID_HANDLE_VALUE ? sizeof handles : sizeof(HANDLE),
                                nullptr, nullptr);
    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = nul;
    si.StartupInfo.hStdOutput = writeEnd;
    si.StartupInfo.hStdError = writeEnd;
    si.lpAttributeList = attributes;
    PROCESS_INFORMATION pi = {};
    BOOL ok = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                               CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                               &si.StartupInfo, &pi);
    // Saved here, before the cleanup calls below can overwrite the last error.
    DWORD error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    ::CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE) ::CloseHandle(nul);
    if (!ok) {
        ::CloseHandle(readEnd);
        return win::FailWith(error);
    }
    ::CloseHandle(pi.hThread);
    // The child now owns its own copy of the write end, and the parent keeps the read end and the
    // process handle; m_exitCode stays -1 until Wait collects the real code.
    m_fd = reinterpret_cast<intptr_t>(readEnd);
    m_pid = reinterpret_cast<intptr_t>(pi.hProcess);
    m_exitCode = -1;
    return true;
}

int64_t ProcessPipe::Read(void* buffer, size_t length) {
    if (m_fd == -1) {
        plat::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    DWORD n = 0;
    // ReadFile takes a DWORD count, so each call is capped at 1 GiB; the caller gets fewer bytes
    // than it asked for and reads again.
    DWORD chunk = length > 0x40000000 ? 0x40000000 : DWORD(length);
    if (!::ReadFile(H(m_fd), buffer, chunk, &n, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;  // the program closed its end
        win::FailWithSystemError();
        return -1;
    }
    return n;
}

int ProcessPipe::Wait() {
    // After the first Wait the handle is gone, so later calls return the cached code; -1 also
    // comes back if no child was started or GetExitCodeProcess failed.
    if (m_pid == -1) return m_exitCode;
    ::WaitForSingleObject(H(m_pid), INFINITE);
    DWORD code = 0;
    m_exitCode = ::GetExitCodeProcess(H(m_pid), &code) ? int(code) : -1;
    ::CloseHandle(H(m_pid));
    m_pid = -1;
    return m_exitCode;
}

void ProcessPipe::Close() {
    if (m_fd != -1) ::CloseHandle(H(m_fd));
    m_fd = -1;
    if (m_pid != -1) {
        // A child that is still running is terminated with exit code 1 and then given up to five
        // seconds to end before its handle is closed; this exit code is not stored.
        if (::WaitForSingleObject(H(m_pid), 0) == WAIT_TIMEOUT) ::TerminateProcess(H(m_pid), 1);
        ::WaitForSingleObject(H(m_pid), 5000);
        ::CloseHandle(H(m_pid));
        m_pid = -1;
    }
}

}  // namespace plat
