// The recipient fields of the stand-in mail programs are the system's own
// edit controls: "Edit", and "RichEdit20W" of the system's riched20. The
// programs give theirs names of their own ("RichEdit20WPT", "TZRichEdit"...),
// so those names are registered here as superclasses of the system's
// control: the window answers to the program's class name and is the
// system's control inside.
#pragma once

#include <cstdint>
#include <string_view>

namespace standin {

// Loads riched20 and registers the programs' field classes; false when the
// rich edit could not be had.
bool RegisterFieldClasses();

// A font that shows Chinese, for the fields and the system's buttons and
// captions (a WM_SETFONT wParam).
uintptr_t FieldFont();

}  // namespace standin
