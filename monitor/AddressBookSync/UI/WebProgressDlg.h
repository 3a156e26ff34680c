// The sync progress window: a small skinned box with the title "同步web联系人",
// a status line ("正在同步个人通讯录..."), a progress bar and a "取消" button,
// shown while a synchronisation runs. The monitor window creates it hidden at
// its start and keeps it for the whole run; the sync chain and the web calls
// drive it.
//
// Receives: WM_AB_PROGRESS (command / value: 0 status text, 2 percentage,
// 3 show title and text, 4 hide). Sends: WM_AB_LOGINENABLE (0xC2E) to an open
// login window when the user cancels, by the close button, "取消", the system
// close command, Escape or Enter; the running call's cancel flag is set and the
// window hides. The minimise button minimises it.
#pragma once

#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/AddressBookSync/SyncProgress.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/ProgressBar.h"
#include "monitor/Contracts/TemplateIds.h"

class CWebProgressDlg : public CExDialog, public CSyncProgress {
public:
    static constexpr int kTemplateId = IDD_PROGRESS;
    static constexpr int kWidth = 290, kHeight = 140;

    // `windows` tells which login window to enable again after a cancel.
    explicit CWebProgressDlg(CSyncWindows& windows);

    // Creates the window, hidden, with the desktop as parent.
    bool MakeWindow() { return Create(nullptr); }

    plat::HWND Handle() const override { return m_hWnd; }
    void Redraw() override;
    // The user's cancel, as every way of closing the window runs it.
    void CancelByUser() { Cancel(m_windows.LoginWindow()); }

    const CProgressBar& Bar() const { return m_bar; }

    // The controls, numbered as the frame reports them.
    enum ControlId : int { kClose = 1, kMinimise = 2, kCancel = 3, kTitle = 4, kStatus = 5 };

protected:
    bool OnInitDialog() override;
    void OnOK() override { CancelByUser(); }
    void OnCancel() override { CancelByUser(); }
    void OnControlNotify(int id) override;
    void PaintBackground(plat::Canvas& dc) override;
    bool PreTranslateMessage(plat::MSG& msg) override;
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void PlaceControls();

    CSyncWindows& m_windows;
    PackImage m_background, m_buttonImage, m_headerImage;
    CExControl m_close, m_minimise, m_cancel, m_title, m_status;
    CProgressBar m_bar;
};
