/*
 * Keeps the login window's state (account text and its selection, password, the remember and
 * auto-login choices, the chosen saved entry) in step with the saved logins. Load reads the saved
 * logins and Fill resets the state from the first of them; the edit, choice and click handlers
 * then change m_state in place. Each handler that changes the account or password ends by
 * recomputing loginPossible. Stored passwords reach the box only through ShowPassword, which also
 * ticks remember.
 */
#include "monitor/Account/LoginForm.h"

#include "monitor/Account/SavedPassword.h"
#include "platform/Text.h"

void CLoginForm::Load() {
    CSavedLogins logins;
    logins.Load();
    Fill(logins);
}

// The whole state is reset before the first saved entry is preselected, with the caret after its
// account.
void CLoginForm::Fill(const CSavedLogins& logins) {
    m_logins = logins;
    m_state = LoginFormState();
    if (const SavedLogin* first = m_logins.At(0)) {
        m_state.selected = 0;
        m_state.account = first->account;
        m_state.selStart = m_state.selEnd = m_state.account.size();
        if (first->rememberPwd == 1) ShowPassword(*first);
        if (first->autoLogin == 1) m_state.autoLogin = true;
    }
    UpdateLoginPossible();
    // Signing in by itself with no password to send would only fail.
    m_state.autoPending = m_state.autoLogin && m_state.loginPossible;
    m_state.focusAccount = true;
}

void CLoginForm::UpdateLoginPossible() {
    m_state.loginPossible = !m_state.password.empty() && !plat::Trim(m_state.account).empty();
}

void CLoginForm::ShowPassword(const SavedLogin& login) {
    m_state.remember = true;
    // A password sealed by another user of the machine stays unknown: the box
    // stays empty for the user to type it, and the saved choices stand.
    OpenStoredPassword(login.account, login.password, m_state.password);
}

void CLoginForm::AccountEdited(std::u16string_view edited, size_t caret, bool deletion) {
    const std::u16string text(edited);  // the caller may pass our own state
    m_state.account = text;
    m_state.selStart = m_state.selEnd = caret;
    m_state.focusAccount = false;
    // The first edit after a fill or a chosen entry drops remember and auto-login, and the
    // password too when logins are saved; later edits keep them until an exact match disarms
    // completion again.
    if (!m_state.completionArmed) {
        m_state.completionArmed = true;
        m_state.remember = false;
        m_state.autoLogin = false;
        if (!m_logins.Empty()) m_state.password.clear();
    }
    const std::u16string_view typed = plat::Trim(text);
    int shown = -1;
    // Nothing typed but blanks completes nothing.
    if (!deletion && !typed.empty()) {
        shown = m_logins.FindPrefix(typed);
        if (shown >= 0) {
            const size_t typedLength = typed.size();
            m_state.account = m_logins.At(shown)->account;
            // Caret at the end: typing "zh" with a saved "zhang@x" shows "zhang@x" with 2..7
            // selected, so the next key replaces "ang@x".
            if (caret >= text.size()) {
                // Typing on replaces the completed part.
                m_state.selStart = typedLength;
                m_state.selEnd = m_state.account.size();
            } else if (caret > m_state.account.size()) {
                m_state.selStart = m_state.selEnd = m_state.account.size();
            }
        }
    }
    // An exact match, typed or completed, selects that entry and shows or clears the password by
    // its saved choice.
    int exact = m_logins.Find(m_state.account);
    if (exact >= 0) {
        shown = exact;
        m_state.completionArmed = false;
        const SavedLogin& login = *m_logins.At(exact);
        if (login.rememberPwd == 1) {
            ShowPassword(login);
        } else {
            m_state.remember = false;
            m_state.password.clear();
        }
    }
    m_state.selected = shown;
    UpdateLoginPossible();
}

void CLoginForm::PasswordEdited(std::u16string_view text) {
    m_state.password = text;
    UpdateLoginPossible();
}

void CLoginForm::EntryChosen(int index) {
    m_state.completionArmed = false;
    const SavedLogin* login = m_logins.At(index);
    // An index with no entry clears the choice and makes login impossible without touching the
    // account text.
    if (!login) {
        m_state.selected = -1;
        m_state.remember = false;
        m_state.autoLogin = false;
        m_state.password.clear();
        m_state.loginPossible = false;
        return;
    }
    m_state.selected = index;
    m_state.account = login->account;
    m_state.selStart = m_state.selEnd = m_state.account.size();
    // An auto-login entry shows its password whatever its remember flag says.
    if (login->autoLogin == 1) {
        ShowPassword(*login);
        m_state.autoLogin = true;
    } else {
        m_state.autoLogin = false;
        if (login->rememberPwd == 1) {
            ShowPassword(*login);
        } else {
            m_state.remember = false;
            m_state.password.clear();
        }
    }
    UpdateLoginPossible();
}

void CLoginForm::RememberClicked(bool checked) {
    m_state.remember = checked;
    // Auto-login needs a remembered password, so unticking remember also drops it.
    if (!checked) m_state.autoLogin = false;
}

void CLoginForm::AutoLoginClicked(bool checked) {
    m_state.autoLogin = checked;
    if (checked) m_state.remember = true;
}

CSavedLogins::DeleteResult CLoginForm::DeleteEntry(int index) {
    const SavedLogin* login = m_logins.At(index);
    // The account is taken before Delete so the shown account can be compared with it afterwards.
    const std::u16string account = login ? login->account : std::u16string();
    CSavedLogins::DeleteResult result = m_logins.Delete(index);
    if (result != CSavedLogins::kDeleteDone) return result;
    if (m_state.account == account) {
        m_state.account.clear();
        m_state.password.clear();
        m_state.remember = false;
        m_state.autoLogin = false;
        m_state.selStart = m_state.selEnd = 0;
        m_state.selected = -1;
    } else if (m_state.selected == index) {
        m_state.selected = -1;
    } else if (m_state.selected > index) {
        --m_state.selected;
    }
    // With no saved logins left, focus goes to the account box.
    m_state.focusAccount = m_logins.Empty();
    UpdateLoginPossible();
    return result;
}
