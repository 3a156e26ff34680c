#include "monitor/Contracts/MessageText.h"

bool PostOwnedText(plat::HWND hwnd, plat::UINT message, TextSlot slot, const std::u16string& text,
                   uintptr_t other) {
    if (!hwnd) return false;  // a null window would mean the poster's own queue
    auto owned = std::make_unique<std::u16string>(text);
    const auto address = reinterpret_cast<uintptr_t>(owned.get());
    const bool posted = slot == TextSlot::WParam
                            ? plat::PostMessage(hwnd, message, plat::WPARAM(address),
                                                plat::LPARAM(other))
                            : plat::PostMessage(hwnd, message, plat::WPARAM(other),
                                                plat::LPARAM(address));
    // Once posted, the receiver owns it.
    if (posted) owned.release();
    return posted;
}
