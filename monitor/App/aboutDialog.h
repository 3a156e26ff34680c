// The about box: the program's title "关于Quillnet", its version as the file
// "version.txt" in the program folder holds it ("当前版本：%s") and the copyright
// line, on the about background with a close button. One at a time: the
// monitor window owns it (ShowAboutBox / CloseAboutBox of CMonitorLink) and
// the address book's "关于" command asks for it.
//
// Sends nothing of its own; its close button and a close request ask the
// monitor window to forget and destroy it (CloseAboutBox).
#pragma once

#include <string>

#include "monitor/Contracts/MonitorLink.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Contracts/TemplateIds.h"

// The version text: at most the first 255 bytes of "version.txt", up to a zero
// byte, from the ANSI code page; empty (and logged) when the file cannot be opened.
std::u16string ReadVersionText();

class aboutDialog : public CExDialog {
public:
    static constexpr int kTemplateId = IDD_ABOUT;
    static constexpr int kWidth = 330, kHeight = 160;

    explicit aboutDialog(CMonitorLink& monitor);
    ~aboutDialog() override;

    // Owned by the window it was asked from, so that it stays in front of it.
    bool MakeWindow(plat::HWND owner = nullptr) { return Create(owner); }

    const std::u16string& VersionLine() const { return m_versionLine; }

    enum ControlId : int { kClose = 1, kTitle = 2, kVersion = 3, kCopyright = 4 };

protected:
    bool OnInitDialog() override;
    void OnOK() override { m_monitor.CloseAboutBox(); }
    void OnCancel() override { m_monitor.CloseAboutBox(); }
    // Nothing in the box takes a key: Escape and Enter close it.
    bool PreTranslateMessage(plat::MSG& msg) override;
    void OnControlNotify(int id) override;

private:
    CMonitorLink& m_monitor;
    std::u16string m_versionLine;
    PackImage m_closeImage;
    CExControl m_close, m_title, m_version, m_copyright;
};
