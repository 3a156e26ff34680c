// The stand-in mail programs as programs of their own under the system's
// window manager: found from this process by class and title, written into
// through the system's edit controls, and read back from their reports; the
// address book's detection and recipient writer against each of them; and the
// version resource of each Outlook.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "monitor/Compose/ComposeDetect.h"
#include "monitor/Compose/ProcessInfo.h"
#include "monitor/Compose/RecipientWriter.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Controls/Wnd.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDefs.h"
#include "monitor/Contracts/Messages.h"
#include "support/DesktopTestSupport.h"
#include "support/win/SystemInput.h"
#include "tools/winstandins/ReportMessage.h"

using namespace plat;

namespace {

const std::u16string kStandIns = Utf8ToUtf16(QN_STANDINS_DIR);

// One stand-in program running for a test; ended with the test.
class RunningStandIn {
public:
    RunningStandIn(const std::u16string& program, const std::string& kind) {
        // Named after the test: the tests of one program may run at once.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        m_report = JoinPath(Utf8ToUtf16(QN_BINARY_DIR), u"standin-" + Utf8ToUtf16(name) + u".txt");
        DeleteFile(m_report);
        std::vector<std::u16string> argv = {JoinPath(kStandIns, program), u"--kind",
                                            Utf8ToUtf16(kind), u"--report", m_report};
        m_started = CreateProcess(argv, {}, m_info);
    }
    ~RunningStandIn() {
        if (m_started && WaitForProcess(m_info.processId, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_info.processId);
    }

    // Its top-level window of that class, once it stands (another test's
    // stand-in of the same program may be up at the same time).
    HWND WaitForWindow(const char16_t* cls) {
        for (int i = 0; m_started && i < 200; ++i) {
            for (HWND h = FindWindowEx(nullptr, nullptr, cls, nullptr); h;
                 h = FindWindowEx(nullptr, h, cls, nullptr)) {
                uint32_t pid = 0;
                GetWindowThreadProcessId(h, &pid);
                if (pid == m_info.processId && IsWindowVisible(h)) return h;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return nullptr;
    }

    // Asks the compose window for its report and reads it.
    std::string Report(HWND top) {
        LRESULT answer = 0;
        if (!SendMessageTimeout(top, standin::WM_STANDIN_REPORT, 0, 0, 5000, answer) || answer != 1)
            return "(no answer)";
        return ReportFile();
    }
    std::string ReportFile() const {
        std::string bytes;
        return ReadFile(m_report, bytes) ? bytes : "(no report)";
    }
    uint32_t ProcessId() const { return m_info.processId; }

private:
    std::u16string m_report;
    ProcessInformation m_info;
    bool m_started = false;
};

bool Send(HWND field, UINT message, WPARAM w, LPARAM l) {
    LRESULT ignored;
    return SendMessageTimeout(field, message, w, l, 5000, ignored);
}

bool Append(HWND field, const std::u16string& text) {
    return Send(field, EM_SETSEL, WPARAM(intptr_t(-1)), -1) &&
           Send(field, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// The field after the envelope's caption, as the program orders them.
HWND FieldAfter(HWND dialog, const char16_t* caption) {
    HWND label = FindWindowEx(dialog, nullptr, u"Static", caption);
    return label ? GetWindow(label, GW_HWNDNEXT) : nullptr;
}

TEST(StandIns, OutlookFieldsAreTheSystemsRichEditsWrittenFromAnotherProcess) {
    RunningStandIn outlook(u"Office15\\OUTLOOK.EXE", "outlook");
    HWND top = outlook.WaitForWindow(u"rctrl_renwnd32");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(GetWindowText(top), u"未命名 - 邮件 (HTML) ");
    HWND a1 = FindWindowEx(top, nullptr, u"AfxWndW", nullptr);
    HWND a2 = a1 ? FindWindowEx(a1, nullptr, u"AfxWndW", nullptr) : nullptr;
    HWND dialog = a2 ? FindWindowEx(a2, nullptr, u"#32770", nullptr) : nullptr;
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(FindWindowEx(dialog, nullptr, u"Button", u"收件人..."), nullptr);
    HWND to = FieldAfter(dialog, u"收件人"), cc = FieldAfter(dialog, u"抄送"),
         bcc = FieldAfter(dialog, u"密件抄送");
    ASSERT_TRUE(to && cc && bcc);
    for (HWND f : {to, cc, bcc}) EXPECT_EQ(GetClassName(f), u"RichEdit20WPT");

    ASSERT_TRUE(Append(to, u"王芳<wangfang@yunfan.example.com>;"));
    ASSERT_TRUE(Append(to, u"李强<liqiang@yunfan.example.com>;"));
    ASSERT_TRUE(Append(cc, u"赵敏<zhaomin@yunfan.example.com>;"));
    EXPECT_EQ(outlook.Report(top),
              "To: 王芳<wangfang@yunfan.example.com>;李强<liqiang@yunfan.example.com>;\n"
              "Cc: 赵敏<zhaomin@yunfan.example.com>;\n"
              "Bcc: \n"
              "Subject: \n"
              "Body: \n");

    // Closing reports again, with what came last.
    ASSERT_TRUE(Append(bcc, u"客户组<kehu@yunfan.example.com>;"));
    ASSERT_TRUE(PostMessage(top, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForProcess(outlook.ProcessId(), 10000), WAIT_OBJECT_0);
    EXPECT_NE(outlook.ReportFile().find("Bcc: 客户组<kehu@yunfan.example.com>;\n"),
              std::string::npos);
}

// The address book's own detection (by the hot key's rules) and writer
// against each program's compose window.
enum class Form { Display, QuotedDisplay, Address };

struct ProgramCase {
    const char16_t* program;
    const char* kind;
    const char16_t* cls;
    ClientKind expected;
    Form form;
};

std::string Expected(Form form, const char* field) {
    const std::string to = field;
    if (form == Form::Address)
        return to == "To"   ? "wangfang@yunfan.example.com;liqiang@yunfan.example.com;"
               : to == "Cc" ? "zhaomin@yunfan.example.com;"
                            : "kehu@yunfan.example.com;";
    if (form == Form::QuotedDisplay)
        return to == "To"
                   ? "\"王芳\"<wangfang@yunfan.example.com>;\"李强\"<liqiang@yunfan.example.com>;"
               : to == "Cc" ? "\"赵敏\"<zhaomin@yunfan.example.com>;"
                            : "\"客户组\"<kehu@yunfan.example.com>;";
    return to == "To"   ? "王芳<wangfang@yunfan.example.com>;李强<liqiang@yunfan.example.com>;"
           : to == "Cc" ? "赵敏<zhaomin@yunfan.example.com>;"
                        : "客户组<kehu@yunfan.example.com>;";
}

class StandInPrograms : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(StandInPrograms, TheAddressBookFindsTheWindowAndItsFieldsGetTheRecipients) {
    const ProgramCase& p = GetParam();
    RunningStandIn program(p.program, p.kind);
    HWND top = program.WaitForWindow(p.cls);
    ASSERT_NE(top, nullptr);
    ResetComposeDetection();
    ResetProcessNameCache();
    ComposeTarget target = DetectForHotKey(top);
    ASSERT_EQ(target.kind, p.expected);
    ASSERT_NE(target.anchor, nullptr);

    ComposeRecipients lists;
    lists.to = {{u"王芳", u"wangfang@yunfan.example.com"},
                {u"李强", u"liqiang@yunfan.example.com"}};
    lists.cc = {{u"赵敏", u"zhaomin@yunfan.example.com"}};
    lists.bcc = {{u"客户组", u"kehu@yunfan.example.com"}};
    WriteRecipients(target, lists);
    const std::string report = program.Report(top);
    for (const char* field : {"To", "Cc", "Bcc"})
        EXPECT_NE(report.find(std::string(field) + ": " + Expected(p.form, field) + "\n"),
                  std::string::npos)
            << field << " in\n"
            << report;
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, StandInPrograms,
    ::testing::Values(ProgramCase{u"Office15\\OUTLOOK.EXE", "outlook", u"rctrl_renwnd32",
                                  ClientKind::Outlook2013, Form::Display},
                      ProgramCase{u"Word\\WINWORD.EXE", "word", u"OpusApp",
                                  ClientKind::WordOutlook2003, Form::Display},
                      ProgramCase{u"Foxmail\\Foxmail.exe", "foxmail0", u"TF_compose",
                                  ClientKind::FoxmailOld, Form::Display},
                      ProgramCase{u"Foxmail\\Foxmail.exe", "foxmail", u"TF_compose.UnicodeClass",
                                  ClientKind::Foxmail, Form::Address},
                      ProgramCase{u"Foxmail\\Foxmail.exe", "foxmail7",
                                  u"TFoxComposeForm.UnicodeClass", ClientKind::Foxmail7,
                                  Form::QuotedDisplay},
                      ProgramCase{u"FlashMail\\FlashMail.exe", "flashmail",
                                  u"Netease NxMail WriteMailForm", ClientKind::FlashMail,
                                  Form::Display},
                      ProgramCase{u"OutlookExpress\\msimn.exe", "oe", u"ATH_Note",
                                  ClientKind::OutlookExpress, Form::Display}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.kind); });

TEST(StandIns, EachOutlookCarriesItsMajorVersion) {
    for (int major : {11, 12, 14, 15, 16}) {
        const std::u16string file =
            JoinPath(kStandIns, u"Office" + Utf8ToUtf16(std::to_string(major)) + u"\\OUTLOOK.EXE");
        EXPECT_EQ(GetProductMajorVersion(file), major) << Utf16ToUtf8(file);
    }
    EXPECT_EQ(GetProductMajorVersion(JoinPath(kStandIns, u"Word\\WINWORD.EXE")), 11);
}

// The Outlook 2013 stand-in's compose window as the monitor's scan finds it,
// and the monitor's dialogs ready for its address button.
class StandInButton : public ::testing::Test {
protected:
    void SetUp() override {
        top = outlook.WaitForWindow(u"rctrl_renwnd32");
        ASSERT_NE(top, nullptr);
        ResetComposeDetection();
        ResetProcessNameCache();
        scan = DetectForScan(top);
        ASSERT_EQ(scan.kind, ClientKind::Outlook2013);
        ASSERT_NE(scan.parent, nullptr);
        RegisterMonitorDialogTemplates();
    }
    void TearDown() override { CloseAllButtons(); }

    RunningStandIn outlook{u"Office15\\OUTLOOK.EXE", "outlook"};
    HWND top = nullptr;
    ScanResult scan;
};

// The address button is a child window of the compose window, in another
// process. What the system's default handling would pass up to that parent
// and wait for (the pointer's shape, a click's activation, the context menu)
// the button answers by itself, so a mail program that stopped answering
// does not hold the monitor's thread.
TEST_F(StandInButton, AnswersTheMouseWhileItsComposeWindowHangs) {
    AttachButton(scan.kind, scan.anchor, scan.parent, scan.x, scan.y);
    CAddressBtnDlg* button = ButtonOf(scan.parent);
    ASSERT_NE(button, nullptr);
    const HWND b = button->GetSafeHwnd();

    // The program stops taking messages for longer than the test needs.
    ASSERT_TRUE(PostMessage(top, standin::WM_STANDIN_STALL, 30000, 0));
    auto answers = [compose = top] {
        LRESULT ignored;
        return SendMessageTimeout(compose, WM_NULL, 0, 0, 200, ignored);
    };
    bool hung = false;
    for (int i = 0; i < 50 && !hung; ++i) hung = !answers();
    ASSERT_TRUE(hung);

    const LPARAM click = HTCLIENT | (LPARAM(WM_LBUTTONDOWN) << 16);
    EXPECT_EQ(SendMessage(b, WM_SETCURSOR, WPARAM(b), click), 1);
    EXPECT_EQ(SendMessage(b, WM_MOUSEACTIVATE, WPARAM(top), click), MA_NOACTIVATE);
    EXPECT_EQ(SendMessage(b, WM_CONTEXTMENU, WPARAM(b), 0), 0);
    // Its timers (kept shown, realigned, repainted) run on the while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    while (std::chrono::steady_clock::now() < until) {
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ButtonOf(scan.parent), button);
    // Had one of them waited for the compose window, it would have come back
    // only after the stall.
    EXPECT_FALSE(answers());
    CloseAllButtons();
    EXPECT_EQ(ButtonCount(), 0u);
}

// The button as a child of another program's window: made by this process
// under the mail program's envelope, beside its subject field, and a click of
// the system's own input at its place reaches it and asks the monitor for the
// book. (Wine draws no child of another process's window: a screenshot of the
// compose window shows the place empty, which is why this is checked here.)
TEST_F(StandInButton, StandsBesideTheSubjectOfAnotherProgramAndTakesARealClick) {
    // The monitor's window, as the button finds it by its title.
    std::vector<std::pair<WPARAM, LPARAM>> openings;
    qntest::ScriptedWindow monitor([&](UINT m, WPARAM w, LPARAM l, LRESULT&) {
        if (m == WM_AB_OPENBOOK) openings.emplace_back(w, l);
        return false;
    });
    ASSERT_NE(monitor.MakeTop(u"#32770", u"AB_NULLDLG", WS_POPUP), nullptr);

    AttachButton(scan.kind, scan.anchor, scan.parent, scan.x, scan.y);
    CAddressBtnDlg* button = ButtonOf(scan.parent);
    ASSERT_NE(button, nullptr);
    const HWND b = button->GetSafeHwnd();

    // Its window: ours, a visible 23 x 23 child of the program's envelope.
    EXPECT_EQ(GetParent(b), scan.parent);
    uint32_t ours = 0, theirs = 0;
    GetWindowThreadProcessId(b, &ours);
    GetWindowThreadProcessId(scan.parent, &theirs);
    EXPECT_EQ(ours, CurrentProcessId());
    EXPECT_EQ(theirs, outlook.ProcessId());
    EXPECT_TRUE(GetWindowLongPtr(b, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(b));
    EXPECT_EQ(GetWindowText(b), u"KX联系人");
    RECT r;
    GetWindowRect(b, r);
    EXPECT_EQ(r.Width(), 23);
    EXPECT_EQ(r.Height(), 23);

    // Its place: where the simulated desktop's Outlook has it, left of the
    // subject field (the layout's edit box at x 300, y 98 of the envelope).
    POINT place{r.left, r.top};
    ScreenToClient(scan.parent, place);
    EXPECT_EQ(place, (POINT{272, 98}));

    // A click of the system's input in its middle, the program in front.
    SetForegroundWindow(top);
    const POINT middle{r.left + 11, r.top + 11};
    for (int i = 0; i < 100 && WindowFromPoint(middle) != b; ++i) {
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(WindowFromPoint(middle), b) << "the button is not what the system finds there";
    ASSERT_TRUE(qntest::ClickWithSystemInput(middle));
    for (int i = 0; i < 250 && openings.empty(); ++i) {
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].first, reinterpret_cast<WPARAM>(scan.anchor));
    EXPECT_EQ(openings[0].second, LPARAM(ToInt(ClientKind::Outlook2013)));
}

}  // namespace
