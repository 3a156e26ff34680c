// Starting the outside updater "Update" of the program folder: one second
// after start-up when conf\server.ini [AUTOCHECKUPDATE] IsAuto is 2 (parameter
// "16", the monitor window's timer 1), and on the address book's "检查更新"
// (parameter "0"). What the updater does with them is its own affair; whether
// it could be started is not looked at.
#pragma once

#include <string_view>

// The updater through the shell's "open", with an empty working folder; false
// when the shell could not start it.
bool StartUpdater(std::u16string_view parameter);
// Timer 1 of the monitor window: the updater with "16" when IsAuto is 2.
void StartAutomaticUpdateCheck();
// The address book's "检查更新" (its command 110): logs, then the updater with
// "0"; whether it started, for the user to be told.
bool CheckForUpdates();
