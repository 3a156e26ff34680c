// Stand-in for an outside program the monitor starts ("Update", the updater;
// "ErrorReport", the crash reporter): it only appends the time and its command
// line as one line to "<its name>.log" beside itself, so that users and tests
// can see that it was started and with what.
#include <fstream>
#include <string>

#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Text.h"
#include "platform/Time.h"

int main(int argc, char** argv) {
    const std::u16string self = plat::ExecutablePath();
    std::u16string line;
    plat::SystemTime t;
    plat::GetLocalTime(t);
    line = plat::Format(u"%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute,
                        t.second);
    line += plat::QuoteArgument(self);
    for (int i = 1; i < argc; ++i) {
        line += u' ';
        line += plat::QuoteArgument(plat::Utf8ToUtf16(argv[i]));
    }

    const std::u16string log =
        plat::JoinPath(plat::FolderOf(self), std::u16string(QN_STANDIN_NAME) + u".log");
    std::ofstream out(plat::NativePath(log), std::ios::app | std::ios::binary);
    out << plat::Utf16ToUtf8(line) << "\n";
    return out ? 0 : 1;
}
