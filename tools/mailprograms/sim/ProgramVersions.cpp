// The mail programs' version resources on the simulated desktop: simulated
// resources and registry values, forgotten with the desktop.
#include "platform/testing/sim/SimPrograms.h"
#include "tools/mailprograms/MailPrograms.h"

namespace mailprog {

using namespace plat;

namespace {

// The App Paths key is always the one for OUTLOOK.EXE, whatever exeName is passed.
const char16_t* kAppPathKey =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";
const char16_t* kOutlookFolder = u"C:\\Program Files\\Microsoft Office\\Office15";

}  // namespace

void MailDesktop::SetProgramVersion(const std::u16string& exeName, int major,
                                    VersionSource source) {
    std::u16string full = std::u16string(kOutlookFolder) + u"\\" + exeName;
    // The version is major.0.4420.1017; for example, major 15 gives 15.0.4420.1017.
    FileVersion v{uint16_t(major), 0, 4420, 1017};
    switch (source) {
        case VersionSource::SearchPath:
            SetVersionResource(full, v, true);
            break;
        case VersionSource::AppPath:
            SetVersionResource(full, v, false);
            // The Path value has an opening quote and a trailing backslash, with no closing quote.
            SetRegistryString(HKEY_LOCAL_MACHINE, kAppPathKey, u"Path",
                              u"\"" + std::u16string(kOutlookFolder) + u"\\");
            break;
        case VersionSource::None:
            break;
    }
}

void MailDesktop::ClearProgramVersions() {
    // This drops every simulated version resource and the whole simulated registry, not only the
    // entries written above.
    ClearVersionResources();
    ClearRegistry();
}

}  // namespace mailprog
