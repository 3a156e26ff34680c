// The folder for what the program keeps for one user of the machine: the
// address book window's size and the monitor's crash dumps, which a user who
// is no administrator may not write into the program folder.
#pragma once

#include <string>

namespace plat {

// The user's local application data folder + "\Quillnet" on Windows
// (%LOCALAPPDATA%, else the system's name for it); the XDG state folder +
// "/quillnet" on Linux ($XDG_STATE_HOME, else ~/.local/state). Made, for its
// owner alone, when missing. Empty when the system names no such folder or it
// cannot be made.
std::u16string UserStateFolder();

}  // namespace plat
