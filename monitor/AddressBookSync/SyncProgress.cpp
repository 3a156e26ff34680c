/*
 * Keeps the progress state in step with the commands posted to the window and handles the user's
 * cancel. Each command except hide ends in Redraw, which the deriving window supplies, so the
 * text, show and bar commands repaint and hide only hides.
 */
#include "monitor/AddressBookSync/SyncProgress.h"

#include <algorithm>

#include "monitor/Contracts/MessageText.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

bool StartsWithLineBreak(const std::u16string& text) {
    return text.compare(0, kLineBreak.size(), kLineBreak) == 0;
}

}  // namespace

std::u16string CSyncProgress::StatusLine() const {
    return StartsWithLineBreak(m_text) ? m_text.substr(kLineBreak.size()) : m_text;
}

void CSyncProgress::OnProgress(plat::WPARAM command, plat::LPARAM value) {
    switch (command) {
        case kProgressText: {
            // A missing text clears the status line instead of leaving the previous one showing.
            const auto text = TakeOwnedText(uintptr_t(value));
            m_text = text ? *text : std::u16string();
            Redraw();
            break;
        }
        case kProgressPercent:
            // Out-of-range values are pinned before narrowing to int, so 150 shows as 100 and -5
            // as 0.
            m_percent = int(std::clamp<plat::LPARAM>(value, 0, 100));
            Redraw();
            break;
        case kProgressShow:
            // Only one leading break is removed, and from the stored text itself, so Text() no
            // longer returns it afterwards.
            if (StartsWithLineBreak(m_text)) m_text.erase(0, kLineBreak.size());
            Redraw();
            break;
        case kProgressHide:
            plat::ShowWindow(Handle(), plat::SW_HIDE);
            break;
        default:
            break;
    }
}

void CSyncProgress::Cancel(plat::HWND loginWindow) {
    // Without a running call's flag, only the window hides.
    if (m_cancel) m_cancel->Set();
    plat::ShowWindow(Handle(), plat::SW_HIDE);
    if (loginWindow) plat::PostMessage(loginWindow, WM_AB_LOGINENABLE);
}

void PostProgressText(plat::HWND progress, const std::u16string& text) {
    PostOwnedText(progress, WM_AB_PROGRESS, TextSlot::LParam, text, kProgressText);
}
