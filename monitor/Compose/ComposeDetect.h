// Recognising the compose windows of the supported mail programs by process,
// class, title and child tree. The scan (every second) attaches address
// buttons to Foxmail, Word and Outlook compose windows; the hot-key detector
// also knows FlashMail and Outlook Express.
#pragma once

#include <string_view>

#include "monitor/Contracts/ComposeTarget.h"
#include "platform/window/Window.h"

// What the scan found: the target, the window that takes the button and the
// button's first position (relative to that window).
struct ScanResult {
    ClientKind kind = ClientKind::None;
    plat::HWND anchor = nullptr;
    plat::HWND parent = nullptr;
    int x = 0, y = 0;
};

// Receives the scan's results (the address buttons).
class IButtonAttacher {
public:
    virtual ~IButtonAttacher() = default;
    virtual void AttachButton(ClientKind kind, plat::HWND anchor, plat::HWND parent, int x, int y) = 0;
};
void SetButtonAttacher(IButtonAttacher* attacher);

// Timer 4 of the monitor window: looks at the foreground window when it changed.
void ScanForeground();
// The scan's detection of one window, without the foreground bookkeeping.
ScanResult DetectForScan(plat::HWND hwnd);
// The hot-key detector. The caller has looked up (and logged) the window's
// process name and passes it; the one-argument form looks it up itself.
ComposeTarget DetectForHotKey(plat::HWND hwnd, std::u16string_view processName);
ComposeTarget DetectForHotKey(plat::HWND hwnd);

// Outlook's major version: cached once read; else sysconfig.ini [OUTLOOK]
// version (default 15), not cached.
int GetOutlookVersion();
// Word's, for the hot key: [WINWORD] version (default 11) when unreadable.
int GetWordVersion();

// Forgets the process-wide state (last foreground window, version caches,
// diagnostic level, last window under the mouse). For tests.
void ResetComposeDetection();
