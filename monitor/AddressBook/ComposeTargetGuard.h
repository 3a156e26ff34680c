// Whether the compose window the address book was opened for is still the
// window its anchor handle names. Handles are reused: when the compose window
// closes, a new window of any program may get the anchor's handle before the
// address book notices (timer 1 looks only every half second), and "确定" must
// not type recipients into it.
#pragma once

#include <string>

#include "monitor/Contracts/ComposeTarget.h"
#include "platform/window/Window.h"

class CComposeTargetGuard {
public:
    // At the hand-over: remembers what the anchor is now.
    void Remember(const ComposeTarget& target);
    // Before writing: the anchor exists, is visible, is the same kind of window
    // in the same process as at the hand-over, and its top-level window is a
    // compose window of the client kind.
    bool StillValid() const;

    // The top-level window class of a compose window of the kind, "" for none;
    // Word or Outlook 2003 has two, the second in `alternative`.
    static std::u16string_view ComposeClassOf(ClientKind kind,
                                              std::u16string_view* alternative = nullptr);

private:
    plat::HWND m_anchor = nullptr;
    ClientKind m_kind = ClientKind::None;
    std::u16string m_anchorClass;
    plat::HWND m_top = nullptr;
    uint32_t m_processId = 0;
};
