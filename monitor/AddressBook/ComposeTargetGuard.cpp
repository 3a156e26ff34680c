/*
 * Remember records the anchor's handle, window class, root window and process at the hand-over.
 * StillValid compares each of these with the window as it is now, then checks the root's class
 * against the table in ComposeClassOf. A guard never given a live anchor records null and empty
 * values, so StillValid returns false for it.
 */
#include "monitor/AddressBook/ComposeTargetGuard.h"

using namespace plat;

namespace {

uint32_t ProcessOf(HWND h) {
    uint32_t pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid;
}

}  // namespace

std::u16string_view CComposeTargetGuard::ComposeClassOf(ClientKind kind,
                                                        std::u16string_view* alternative) {
    // Cleared first, so every kind except Word or Outlook 2003 leaves it empty.
    if (alternative) *alternative = {};
    switch (kind) {
        case ClientKind::FoxmailOld:
            return u"TF_compose";
        case ClientKind::Foxmail:
            return u"TF_compose.UnicodeClass";
        case ClientKind::Foxmail7:
            return u"TFoxComposeForm.UnicodeClass";
        case ClientKind::FlashMail:
            return u"Netease NxMail WriteMailForm";
        case ClientKind::OutlookExpress:
            return u"ATH_Note";
        case ClientKind::WordOutlook2003:
            if (alternative) *alternative = u"rctrl_renwnd32";
            return u"OpusApp";
        case ClientKind::Outlook2007:
        case ClientKind::Outlook2010:
        case ClientKind::Outlook2013:
        case ClientKind::Outlook2016:
            return u"rctrl_renwnd32";
        default:
            return {};
    }
}

void CComposeTargetGuard::Remember(const ComposeTarget& target) {
    const HWND anchor = target.anchor;
    m_anchor = anchor;
    m_kind = target.kind;
    // A null or dead anchor records an empty class, no root and process 0.
    const bool exists = anchor && IsWindow(anchor);
    m_anchorClass = exists ? GetClassName(anchor) : std::u16string();
    m_top = exists ? GetAncestor(anchor, GA_ROOT) : nullptr;
    m_processId = exists ? ProcessOf(anchor) : 0;
}

bool CComposeTargetGuard::StillValid() const {
    if (!m_anchor || !IsWindow(m_anchor) || !IsWindowVisible(m_anchor)) return false;
    if (GetClassName(m_anchor) != m_anchorClass || ProcessOf(m_anchor) != m_processId) return false;
    HWND top = GetAncestor(m_anchor, GA_ROOT);
    if (top != m_top) return false;
    std::u16string_view alternative;
    const std::u16string_view expected = ComposeClassOf(m_kind, &alternative);
    if (expected.empty()) return false;
    const std::u16string cls = GetClassName(top);
    // Word or Outlook 2003 accepts either of its two root classes.
    return cls == expected || (!alternative.empty() && cls == alternative);
}
