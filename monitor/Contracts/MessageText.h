// A text that travels with a posted message. The sender makes an owned copy
// and posts its address in wParam or lParam; the window that receives it takes
// it back as its owner. When the post fails the copy is freed at once, so a
// text is never lost and never freed twice. A message that is sent (not
// posted) lends a pointer to the sender's own text instead.
#pragma once

#include <memory>
#include <string>

#include "platform/window/Window.h"

enum class TextSlot { WParam, LParam };

// Posts `message` with a copy of `text` in `slot` and `other` in the other
// parameter; false (the copy freed) when the window is gone or its queue full.
bool PostOwnedText(plat::HWND hwnd, plat::UINT message, TextSlot slot, const std::u16string& text,
                   uintptr_t other = 0);

// The receiver's side: the text posted in that parameter, now owned by the
// caller; null when the message carried none.
inline std::unique_ptr<std::u16string> TakeOwnedText(uintptr_t parameter) {
    return std::unique_ptr<std::u16string>(reinterpret_cast<std::u16string*>(parameter));
}
