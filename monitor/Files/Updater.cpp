/*
 * Launches the program folder's "Update" executable through the shell's "open" verb with a
 * parameter: automatically when the server settings ask for it, or on request after a log entry.
 */
#include "monitor/Files/Updater.h"

#include <string>

#include "monitor/Files/Log.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Profile.h"
#include "platform/ShellExecute.h"
#include "platform/window/Window.h"

using namespace plat;

bool StartUpdater(std::u16string_view parameter) {
    // Above 32 is success, as the system's shell answers.
    return ShellExecute(nullptr, u"open",
                        JoinPath(ProgramFolder(), std::u16string(u"Update") + kExecutableSuffix),
                        parameter, u"", SW_SHOWNORMAL) > 32;
}

void StartAutomaticUpdateCheck() {
    const std::u16string ini = JoinPath({ProgramFolder(), u"conf", u"server.ini"});
    // Any other IsAuto value, including the default 0 used when the key cannot be read, starts
    // nothing.
    if (GetPrivateProfileInt(u"AUTOCHECKUPDATE", u"IsAuto", 0, ini) == 2) StartUpdater(u"16");
}

bool CheckForUpdates() {
    WRITE_LOG(u"ShellExecute\r\n");
    return StartUpdater(u"0");
}
