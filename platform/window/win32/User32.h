// The system's window headers for the Win32 backend's files, included after
// the layer's own headers. The UNICODE macros of the window functions would
// rename the layer's functions of the same names, so they are taken back here;
// the backend calls the wide functions by their full names. Handles and
// rectangles cross between the two sides through the casts below.
#pragma once

#include "platform/Region.h"
#include "platform/window/Window.h"
#include "platform/win/WinString.h"

#undef CreateWindowEx
#undef DefWindowProc
#undef DispatchMessage
#undef FindWindow
#undef FindWindowEx
#undef GetClassName
#undef GetMessage
#undef GetWindowLongPtr
#undef GetWindowText
#undef GetWindowTextLength
#undef PeekMessage
#undef PostMessage
#undef PostThreadMessage
#undef SendMessage
#undef SendMessageTimeout
#undef SetWindowLongPtr
#undef SetWindowText
#undef ShellExecute
#undef RegOpenKeyEx
#undef GetFileVersionInfo
#undef GetFileVersionInfoSize
#undef VerQueryValue
#undef DrawText

namespace plat::win32 {

inline ::HWND Sys(HWND h) { return reinterpret_cast<::HWND>(h); }
inline HWND Ours(::HWND h) { return reinterpret_cast<HWND>(h); }
inline ::RECT Sys(const RECT& r) { return ::RECT{r.left, r.top, r.right, r.bottom}; }
inline RECT Ours(const ::RECT& r) { return RECT{int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
inline ::POINT Sys(const POINT& p) { return ::POINT{p.x, p.y}; }
inline POINT Ours(const ::POINT& p) { return POINT{int(p.x), int(p.y)}; }

// The region as the system's region handle (the caller deletes it), and back.
HRGN MakeSystemRegion(const Region& region);
Region RegionOf(HRGN rgn);

// The object of one of our windows, null for other windows.
Window* ObjectOf(::HWND h);

// Whether the message being handled on this thread came through the queue.
bool DispatchingPosted();
void SetDispatchingPosted(bool posted);

// The handle of the module our window classes are registered with.
HINSTANCE ModuleHandle();

// The window that was in front when one of ours was made the foreground
// window, kept as a property of ours. When ours hides or goes while in front,
// that window is made the foreground window first: the system would choose it
// too, but under Wine the X focus then stayed on the window going (measured:
// keys typed after a hide were lost in 13 of 21 runs; with the foreground
// handed over before the hide, in none of 42).
inline constexpr wchar_t kReturnToProp[] = L"Quillnet.ReturnTo";
void GiveForegroundBack(::HWND going);

// Forgets the factories of window classes (the reset between tests).
void ForgetWindowFactories();

}  // namespace plat::win32
