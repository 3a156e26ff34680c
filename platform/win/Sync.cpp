#include "platform/Sync.h"

#include <process.h>

#include <cstdlib>

#include "platform/Text.h"
#include "platform/win/WinString.h"

namespace plat {

uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }
uint32_t CurrentThreadId() { return ::GetCurrentThreadId(); }

namespace {

unsigned __stdcall DetachedThreadProc(void* arg) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    // The C runtime's own start, so that the thread's runtime state is set up
    // and freed with it.
    uintptr_t handle = ::_beginthreadex(nullptr, 0, DetachedThreadProc, owned.get(), 0, nullptr);
    if (!handle) return win::FailWithSystemError();
    owned.release();
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
    return true;
}

// The system keeps named objects in the session's namespace; a test may set a
// prefix of its own so that its names meet nobody else's.
std::u16string NamedObjectFolder() {
    const char* env = std::getenv("QN_NAMED_OBJECTS");
    return env && *env ? Utf8ToUtf16(env) : std::u16string();
}

struct NamedMutex::State {
    HANDLE handle = nullptr;
    ~State() {
        if (handle) ::CloseHandle(handle);
    }
};

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex() { Close(); }

bool NamedMutex::Create(std::u16string_view name, bool* alreadyExisted) {
    Close();
    std::u16string full = NamedObjectFolder();
    // A separator other than the namespace's own is not allowed in a name.
    for (char16_t c : name) full.push_back(c == u'\\' ? u'_' : c);
    HANDLE h = ::CreateMutexW(nullptr, FALSE, win::Wide(full).c_str());
    if (!h) return win::FailWithSystemError();
    if (alreadyExisted) *alreadyExisted = ::GetLastError() == ERROR_ALREADY_EXISTS;
    m_state = std::make_shared<State>();
    m_state->handle = h;
    return true;
}

bool NamedMutex::IsValid() const { return m_state != nullptr; }

uint32_t NamedMutex::Wait(uint32_t timeoutMs) {
    if (!m_state) {
        plat::SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD r = ::WaitForSingleObject(m_state->handle, timeoutMs);
    if (r == WAIT_FAILED) win::FailWithSystemError();
    return r;
}

bool NamedMutex::Release() {
    return m_state && (::ReleaseMutex(m_state->handle) || win::FailWithSystemError());
}

void NamedMutex::Close() { m_state.reset(); }

}  // namespace plat
