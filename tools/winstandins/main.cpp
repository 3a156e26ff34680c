// A stand-in mail program on the system's window manager: the compose window
// of one of the supported programs, laid out as tools/mailprograms lays it
// out on the simulated desktop, with the system's edit controls for its
// fields. Built once per program under the program's file name (and for
// Outlook once per major version, with that version resource).
//
//   PROGRAM.exe [--kind KIND] [--report FILE] [--at X Y]
//
// KIND: outlook (of the built version), word, foxmail0, foxmail, foxmail7,
// flashmail, oe; the program's own kind by default. The fields are reported
// into FILE (default "fields.txt" beside the program) when the compose window
// gets WM_STANDIN_REPORT and when it is closed.
#include <cstdlib>
#include <string>

#include "platform/Path.h"
#include "platform/Text.h"
#include "tools/winstandins/FieldReport.h"
#include "tools/winstandins/StandInParts.h"
#include "tools/winstandins/SystemFields.h"
#include "tools/winstandins/WideArguments.h"

#ifndef QN_STANDIN_KIND
#define QN_STANDIN_KIND "outlook"
#endif
#ifndef QN_OUTLOOK_VERSION
#define QN_OUTLOOK_VERSION 15
#endif

namespace {

using mailprog::ComposeOptions;
using mailprog::ComposeWindow;
using mailprog::PartMaker;

ComposeWindow Build(PartMaker& maker, const std::string& kind, ComposeOptions o) {
    if (kind == "outlook") {
        o.version = QN_OUTLOOK_VERSION;
        return mailprog::LayoutOutlook(maker, o);
    }
    if (kind == "word") return mailprog::LayoutWord(maker, o);
    if (kind == "foxmail0") return mailprog::LayoutFoxmail0(maker, o);
    if (kind == "foxmail") return mailprog::LayoutFoxmail1(maker, o);
    if (kind == "foxmail7") return mailprog::LayoutFoxmail7(maker, o);
    if (kind == "flashmail") return mailprog::LayoutFlashMail(maker, o);
    if (kind == "oe") return mailprog::LayoutOutlookExpress(maker, o);
    return {};
}

}  // namespace

int main() {
    std::string kind = QN_STANDIN_KIND;
    std::u16string report = plat::JoinPath(plat::FolderOf(plat::ExecutablePath()), u"fields.txt");
    ComposeOptions options;
    const std::vector<std::u16string> args = standin::WideArguments();
    for (size_t i = 1; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == u"--kind" && more)
            kind = plat::Utf16ToUtf8(args[++i]);
        else if (args[i] == u"--report" && more)
            report = args[++i];
        else if (args[i] == u"--at" && i + 2 < args.size()) {
            options.left = std::atoi(plat::Utf16ToUtf8(args[++i]).c_str());
            options.top = std::atoi(plat::Utf16ToUtf8(args[++i]).c_str());
        } else
            return 2;
    }
    if (!standin::RegisterFieldClasses()) return 3;

    ComposeWindow compose;
    standin::SystemPartMaker maker([&] { standin::WriteFieldReport(compose, report); });
    compose = Build(maker, kind, options);
    if (!compose.top) return 4;
    plat::ShowWindow(compose.top, plat::SW_SHOWNORMAL);
    plat::SetForegroundWindow(compose.top);
    if (compose.subjectEdit) plat::SetFocus(compose.subjectEdit);

    plat::MSG msg;
    while (plat::GetMessage(msg)) {
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
    return 0;
}
