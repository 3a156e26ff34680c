#include "monitor/Compose/OtherProgramWindow.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "monitor/Files/Log.h"
#include "platform/Error.h"

using namespace plat;

namespace {

std::atomic<uint32_t> g_timeoutMs{kOtherProgramTimeoutMs};

// Memory handed to a window that did not answer in time. It is never freed:
// nothing tells when the window is done with it, and as writing stops at the
// first time-out, each failed write leaves at most one small block here.
void KeepForLateAnswer(std::unique_ptr<char16_t[]> memory) {
    static std::mutex lock;
    static std::vector<std::unique_ptr<char16_t[]>> kept;
    std::lock_guard<std::mutex> hold(lock);
    kept.push_back(std::move(memory));
}

}  // namespace

uint32_t SetOtherProgramTimeout(uint32_t ms) { return g_timeoutMs.exchange(ms); }

bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const uint32_t timeout = g_timeoutMs.load();
    if (SendMessageTimeout(hwnd, message, wParam, lParam, timeout, result)) return true;
    WRITE_LOGF(u"SendMessageTimeout hwnd:%lld msg:0x%x no answer within %u ms, error:%u\r\n",
               HandleToInt(hwnd), message, timeout, GetLastError());
    return false;
}

bool SendTextToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, std::u16string_view text) {
    auto copy = std::make_unique<char16_t[]>(text.size() + 1);
    text.copy(copy.get(), text.size());
    copy[text.size()] = u'\0';
    LRESULT ignored = 0;
    if (SendToOtherProgram(hwnd, message, wParam, reinterpret_cast<LPARAM>(copy.get()), ignored))
        return true;
    KeepForLateAnswer(std::move(copy));
    return false;
}

std::optional<std::u16string> ReadOtherProgramText(HWND hwnd) {
    LRESULT length = 0;
    if (!SendToOtherProgram(hwnd, WM_GETTEXTLENGTH, 0, 0, length)) return std::nullopt;
    if (length <= 0) return std::u16string();
    const size_t size = size_t(length) + 1;
    auto buffer = std::make_unique<char16_t[]>(size);
    LRESULT copied = 0;
    if (!SendToOtherProgram(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer.get()),
                            copied)) {
        KeepForLateAnswer(std::move(buffer));
        return std::nullopt;
    }
    // The text may have shrunk between the two sends.
    return std::u16string(buffer.get(), size_t(std::clamp<LRESULT>(copied, 0, length)));
}
