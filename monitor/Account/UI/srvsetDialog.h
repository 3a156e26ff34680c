// The server settings window: the web, SMTP and POP3 servers with their ports
// (section SRVSET of conf\server.ini) in six edit boxes, "确定" and "取消".
// The login window opens it from its "服务器设置" link and owns it; one exists
// at a time. "确定" or Enter saves and closes; the close button, "取消",
// Escape and closing the window close without saving, as does the login window
// when a sign-in starts or it closes itself.
//
// Receives: 0xC25 from the edit boxes (a port box's text changed), 0xC27 from
// them (Enter, Escape), 0xFB8 from the frame (its buttons), WM_SYSCOMMAND of
// its system menu. Sends nothing; it tells its owner through
// CServerSettingsOwner when it is gone.
#pragma once

#include <array>
#include <vector>

#include "monitor/Account/LoginSettings.h"
#include "monitor/Account/UI/SystemMenu.h"
#include "monitor/Controls/EditEn.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Contracts/TemplateIds.h"

class CServerSettingsOwner {
public:
    virtual ~CServerSettingsOwner() = default;
    // The window has closed, saved or not: forget it.
    virtual void ServerSettingsClosed() = 0;
};

class srvsetDialog : public CExDialog {
public:
    static constexpr int kTemplateId = IDD_SRVSET;
    static constexpr int kWidth = 330, kHeight = 300;

    enum ControlId : int {
        kCloseButton = 1,
        kOkButton = 3,
        kCancelButton = 4,
        kTitleText = 5,
        kFirstLabel = 20,  // six labels, row by row
    };
    enum EditId : int {
        kMailHostEdit = 1017,
        kMailPortEdit = 1018,
        kSmtpHostEdit = 1019,
        kSmtpPortEdit = 1020,
        kPopHostEdit = 1021,
        kPopPortEdit = 1022,
    };

    explicit srvsetDialog(CServerSettingsOwner& owner);

    // Modeless, with the desktop as parent; shown.
    bool MakeWindow();
    void CloseWithoutSaving() { Close(false); }

    CEditEn* Edit(EditId id);
    // What the boxes hold.
    ServerSettings Values() const;
    const std::vector<SystemMenuItem>& SystemMenu() const { return m_systemMenu; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { Close(true); }
    void OnControlNotify(int id) override;
    void OnChildTextChanged(plat::HWND child) override;
    void OnEnterOrEscape(bool escape) override { Close(!escape); }
    void PaintBackground(plat::Canvas& dc) override;
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Close(bool save);

    CServerSettingsOwner& m_owner;
    std::array<CEditEn, 6> m_edits;  // in the order of EditId
    std::vector<SystemMenuItem> m_systemMenu;
    bool m_closing = false;
};
