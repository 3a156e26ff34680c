// A fresh program folder for one test: made below the temporary folder, named
// as the program folder, with the monitor's log open in it; removed afterwards.
// The user's state folder (the window's size, crash dumps) lies inside it for
// the test, so that no test reads or leaves the machine user's own.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "monitor/Files/Log.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace qntest {

class TestFolder {
public:
    explicit TestFolder(bool openLog = true) {
        m_path = plat::MakeTempFolder(u"qntest-");
        plat::SetProgramFolder(m_path);
        if (const char* old = std::getenv(kStateVariable)) m_oldState = old;
        plat::CreateDirectory(Join(u"user-state"));
        SetState(plat::Utf16ToUtf8(Join(u"user-state")));
        if (openLog) OpenLog();
    }
    ~TestFolder() {
        CloseLog();
        if (m_oldState)
            SetState(*m_oldState);
        else
            SetState("");
        plat::DeleteTree(m_path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::u16string& Path() const { return m_path; }
    std::u16string Join(std::u16string_view rel) const { return plat::JoinPath(m_path, rel); }

    // The log's entries so far, without the byte-order mark.
    std::u16string Log() const {
        std::string bytes;
        plat::ReadFile(Join(u"ABMonitor_log.txt"), bytes);
        std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);
        return text;
    }
    std::string LogUtf8() const { return plat::Utf16ToUtf8(Log()); }
    // How often `text` stands in the log.
    size_t LogCount(const std::string& text) const {
        const std::string log = LogUtf8();
        size_t n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
        return n;
    }
    // One value of the folder's conf\server.ini.
    void ServerIni(const char16_t* section, const char16_t* key, const char16_t* value) const {
        plat::CreateDirectories(Join(u"conf"));
        plat::WritePrivateProfileString(section, key, value,
                                        plat::JoinPath({m_path, u"conf", u"server.ini"}));
    }

private:
#ifdef _WIN32
    static constexpr const char* kStateVariable = "LOCALAPPDATA";
    // The C library passes it on to the process's environment, which the
    // layer reads.
    static void SetState(const std::string& value) {
        _wputenv_s(L"LOCALAPPDATA", reinterpret_cast<const wchar_t*>(
                                        plat::Utf8ToUtf16(value).c_str()));
    }
#else
    static constexpr const char* kStateVariable = "XDG_STATE_HOME";
    static void SetState(const std::string& value) {
        if (value.empty())
            ::unsetenv(kStateVariable);
        else
            ::setenv(kStateVariable, value.c_str(), 1);
    }
#endif

    std::u16string m_path;
    std::optional<std::string> m_oldState;
};

}  // namespace qntest
