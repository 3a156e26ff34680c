#include "monitor/Compose/RecipientWriter.h"

#include "monitor/Compose/OtherProgramWindow.h"
#include "monitor/Files/Log.h"
#include "monitor/Text/VisibleText.h"
#include "platform/Text.h"

using namespace plat;

namespace {

// The separators, brackets and quotes of the programs' recipient texts, in
// their ASCII and full-width forms (Chinese input gives the latter).
bool IsRecipientSyntax(char16_t c) {
    return std::u16string_view(u";,<>\"\\\uFF1B\uFF0C\uFF1C\uFF1E\uFF02").find(c) !=
           std::u16string_view::npos;
}

std::u16string DisplayForm(const Recipient& r, ClientKind kind) {
    if (r.name.empty() || !IsWritableName(r.name)) return r.email;
    if (kind == ClientKind::Foxmail7) return u"\"" + r.name + u"\"<" + r.email + u">";
    return r.name + u"<" + r.email + u">";
}

// One write pass into a compose window. Every message goes with a time-out;
// after the first one that is not answered nothing more is sent, so a hung
// window costs the user one time-out, and the pass reports the failure.
class FieldWriter {
public:
    explicit FieldWriter(WriteReport& report) : m_report(report) {}

    bool Answered() const { return m_answered; }

    void Append(HWND field, const std::u16string& text) {
        std::u16string current;
        if (!ReadBefore(field, current)) return;
        const std::u16string added = NeedsSeparator(current) ? u";" + text : text;
        CaretToEnd(field);
        Insert(field, added);
        Verify(field, current + added);
    }

    void ReplaceAll(HWND field, const std::u16string& text) {
        Send(field, EM_SETSEL, 0, -1);
        Insert(field, text);
        Verify(field, text);
    }

    // Foxmail 7's Unicode fields take each recipient as an insertion of its own.
    void AppendEach(HWND field, const std::vector<Recipient>& list) {
        std::u16string current;
        if (!ReadBefore(field, current)) return;
        std::u16string expected = current;
        CaretToEnd(field);
        if (NeedsSeparator(current)) {
            Insert(field, u";");
            expected += u';';
        }
        for (const Recipient& r : list) {
            if (!IsWritableAddress(r.email)) continue;
            const std::u16string shown = DisplayForm(r, ClientKind::Foxmail7);
            Insert(field, shown);
            Insert(field, u";");
            CaretToEnd(field);
            expected += shown + u";";
        }
        Verify(field, expected);
    }

    void Send(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT ignored = 0;
        if (m_answered) m_answered = SendToOtherProgram(w, message, wParam, lParam, ignored);
    }

private:
    void Insert(HWND field, const std::u16string& text) {
        if (m_answered) m_answered = SendTextToOtherProgram(field, EM_REPLACESEL, 0, text);
    }

    void CaretToEnd(HWND field) { Send(field, EM_SETSEL, WPARAM(intptr_t(-1)), -1); }

    // The field is asked for its text, since the system does not give
    // another program's edit text any other way. False when it did not answer.
    bool ReadBefore(HWND field, std::u16string& current) {
        if (!m_answered) return false;
        std::optional<std::u16string> text = ReadOtherProgramText(field);
        if (!text) return m_answered = false;
        current = std::move(*text);
        return true;
    }

    // Old and new recipients end up separated by exactly one ";", whatever the
    // program: text glued to an address that has no ";" would make one bad
    // address.
    static bool NeedsSeparator(const std::u16string& current) {
        return !current.empty() && current.back() != u';';
    }

    // A field that holds other text than was meant sends the mail elsewhere,
    // so the user must hear of it; the log keeps both texts, made readable.
    void Verify(HWND field, const std::u16string& expected) {
        if (!m_answered) return;
        std::optional<std::u16string> now = ReadOtherProgramText(field);
        if (!now) {
            m_answered = false;
            return;
        }
        if (*now == expected) return;
        ++m_report.fieldsDiffering;
        WRITE_LOGF(u"WriteRecipients field %lld reads \"%s\", written \"%s\" \r\n",
                   HandleToInt(field), ShowHiddenCharacters(*now), ShowHiddenCharacters(expected));
    }

    WriteReport& m_report;
    bool m_answered = true;
};

// A field found by its class. Its caption is its text, so a field that
// already holds recipients must be found as well as an empty one.
HWND Field(HWND parent, HWND after, const char16_t* cls) {
    return parent ? FindWindowEx(parent, after, cls, nullptr) : nullptr;
}

HWND Next(HWND h) { return h ? GetWindow(h, GW_HWNDNEXT) : nullptr; }
HWND Prev(HWND h) { return h ? GetWindow(h, GW_HWNDPREV) : nullptr; }

struct Texts {
    std::u16string toShow, ccShow, bccShow, toAddr, ccAddr, bccAddr;
};

void WriteFoxmail0(FieldWriter& w, HWND anchor, const Texts& t) {
    HWND p = GetParent(anchor);
    HWND f1 = Field(p, nullptr, u"TZRichEdit");
    if (!f1) return;
    if (!t.bccShow.empty() && IsWindowVisible(f1)) w.Append(f1, t.bccShow);
    HWND f2 = Field(p, f1, u"TZRichEdit");
    if (!f2) return;
    if (!t.ccShow.empty()) w.Append(f2, t.ccShow);
    HWND f3 = Field(p, f2, u"TZRichEdit");
    if (!f3) return;
    if (!t.toShow.empty()) w.Append(f3, t.toShow);
}

void WriteFoxmail1(FieldWriter& w, HWND anchor, const Texts& t) {
    HWND f1 = Field(GetParent(anchor), nullptr, u"TZRichEdit");
    if (!f1) return;
    HWND last = GetWindow(f1, GW_HWNDLAST);
    if (!last) return;
    if (!t.toAddr.empty()) w.Append(last, t.toAddr);
    HWND l2 = Prev(last);
    if (!l2) return;
    if (!t.ccAddr.empty()) w.Append(l2, t.ccAddr);
    HWND l3 = Prev(l2);
    if (!l3) return;
    if (l3 != f1 && !t.bccAddr.empty() && IsWindowVisible(l3)) w.Append(l3, t.bccAddr);
}

void WriteFoxmail7Field(FieldWriter& w, HWND field, bool unicode,
                        const std::vector<Recipient>& list, const std::u16string& addresses) {
    if (unicode)
        w.AppendEach(field, list);
    else
        w.Append(field, addresses);
}

void WriteFoxmail7(FieldWriter& w, HWND anchor, const ComposeRecipients& lists, const Texts& t) {
    bool unicode = true;
    HWND f1 = Field(anchor, nullptr, u"TFMZRichEdit.UnicodeClass");
    if (!f1) {
        unicode = false;
        f1 = Field(anchor, nullptr, u"TFMZRichEdit");
    }
    if (!f1) return;
    if (!t.bccAddr.empty() && IsWindowVisible(f1))
        WriteFoxmail7Field(w, f1, unicode, lists.bcc, t.bccAddr);
    HWND f2 = Next(f1);
    if (!f2) return;
    if (!t.ccAddr.empty()) WriteFoxmail7Field(w, f2, unicode, lists.cc, t.ccAddr);
    HWND f3 = Next(f2);
    if (!f3) return;
    if (!t.toAddr.empty()) WriteFoxmail7Field(w, f3, unicode, lists.to, t.toAddr);
}

void WriteFlashMail(FieldWriter& w, HWND anchor, const Texts& t) {
    if (!anchor) return;
    if (HWND n = FindWindowEx(anchor, nullptr, u"NxAttachView", u"NxAttachView")) {
        HWND to = Next(n);
        if (to && !t.toShow.empty()) w.Append(to, t.toShow);
    }
    HWND m = FindWindowEx(anchor, nullptr, u"NeMenuBarClass", u"");
    HWND bcc = Prev(m);
    if (!bcc) return;
    if (!t.bccShow.empty() && IsWindowVisible(bcc)) w.Append(bcc, t.bccShow);
    HWND cc = Prev(bcc);
    if (!cc) return;
    if (!t.ccShow.empty() && IsWindowVisible(cc)) w.Append(cc, t.ccShow);
}

void WriteOutlookExpress(FieldWriter& w, HWND anchor, const Texts& t) {
    HWND e1 = Field(anchor, nullptr, u"RichEdit20W");
    if (!e1) return;
    int id = GetDlgCtrlID(e1);
    if (id == 1026) {
        if (!t.bccShow.empty() && IsWindowVisible(e1)) w.Append(e1, t.bccShow);
        HWND e2 = Field(anchor, e1, u"RichEdit20W");
        if (!e2) return;
        if (!t.toShow.empty()) w.Append(e2, t.toShow);
        HWND cc = Next(e2);
        if (!cc) return;
        if (!t.ccShow.empty()) w.Append(cc, t.ccShow);
    } else if (id == 1001) {
        if (!t.toShow.empty()) w.Append(e1, t.toShow);
        HWND cc = Next(e1);
        if (!cc) return;
        if (!t.ccShow.empty()) w.Append(cc, t.ccShow);
        HWND bcc = Next(cc);
        if (!bcc) return;
        if (!t.bccShow.empty()) w.Append(bcc, t.bccShow);
    }
}

using Captions = std::initializer_list<const char16_t*>;

// The window directly after the first "Static" caption found; `found` tells
// whether a caption was there at all.
HWND FieldAfterCaption(HWND dialog, Captions captions, bool& found) {
    found = false;
    for (const char16_t* c : captions)
        if (HWND s = FindWindowEx(dialog, nullptr, u"Static", c)) {
            found = true;
            return Next(s);
        }
    return nullptr;
}

// A hidden Bcc row of Outlook 2007 and later is opened by clicking its ribbon
// command; the clicks are posted and land after the field was already filled.
void ClickBccOnRibbon(FieldWriter& writer, HWND anchor, ClientKind kind) {
    HWND root = GetAncestor(anchor, GA_ROOT);
    HWND w = root ? FindWindowEx(root, nullptr, u"MsoCommandBarDock", u"MsoDockTop") : nullptr;
    while (w && !EqualsNoCase(GetClassName(w), u"NetUIHWND")) w = GetWindow(w, GW_CHILD);
    if (!w) return;
    static const char16_t* kNames[] = {u"OUTLOOK2007 \r\n", u"OUTLOOK2010 \r\n",
                                       u"OUTLOOK2013 \r\n", u"OUTLOOK2016 \r\n"};
    WRITE_LOG(kNames[ToInt(kind) - ToInt(ClientKind::Outlook2007)]);
    struct Click {
        UINT message;
        int x, y;
    };
    static const Click k2007[] = {
        {WM_LBUTTONDOWN, 189, 45}, {WM_LBUTTONDOWN, 78, 105}, {WM_LBUTTONUP, 78, 105}};
    static const Click kLater[] = {
        {WM_LBUTTONDOWN, 191, 46}, {WM_LBUTTONDOWN, 188, 103}, {WM_LBUTTONUP, 188, 103}};
    for (const Click& c : kind == ClientKind::Outlook2007 ? k2007 : kLater)
        PostMessage(w, c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                    MAKELPARAM(c.x, c.y));
    writer.Send(w, WM_CAPTURECHANGED, 0, 0);
}

void WriteEnvelope(FieldWriter& w, HWND anchor, ClientKind kind, const Texts& t) {
    HWND d = anchor ? GetParent(anchor) : nullptr;
    if (!d) return;
    bool found;
    HWND to = FieldAfterCaption(d, {u"必需", u"收件人", u"收件者", u"To"}, found);
    if (found && !t.toShow.empty()) {
        if (!to) return;
        w.Append(to, t.toShow);
    }
    HWND cc = FieldAfterCaption(d, {u"可选", u"抄送", u"副本", u"Cc"}, found);
    if (found && !t.ccShow.empty()) {
        if (!cc) return;
        w.Append(cc, t.ccShow);
    }
    HWND bcc = FieldAfterCaption(d, {u"密件抄送", u"密件副本", u"Bcc"}, found);
    if (!found || !bcc || t.bccShow.empty()) return;
    if (IsWindowVisible(bcc)) {
        w.Append(bcc, t.bccShow);
        return;
    }
    if (ToInt(kind) >= ToInt(ClientKind::Outlook2007)) ClickBccOnRibbon(w, anchor, kind);
    w.ReplaceAll(bcc, t.bccShow);
}

// Entries that cannot be written are logged once, as the book holds them.
int CountLeftOut(const ComposeRecipients& lists) {
    int n = 0;
    for (const auto* list : {&lists.to, &lists.cc, &lists.bcc})
        for (const Recipient& r : *list)
            if (!IsWritableAddress(r.email)) {
                ++n;
                WRITE_LOGF(u"WriteRecipients left out \"%s\" <%s>, not one address \r\n",
                           ShowHiddenCharacters(r.name), ShowHiddenCharacters(r.email));
            }
    return n;
}

}  // namespace

bool IsWritableName(std::u16string_view name) {
    for (char16_t c : name)
        if (IsRecipientSyntax(c) || c == u'@' || c == u'\uFF20' || IsHiddenCharacter(c))
            return false;
    return true;
}

bool IsWritableAddress(std::u16string_view email) {
    if (email.empty()) return false;
    for (char16_t c : email)
        if (IsRecipientSyntax(c) || IsHiddenCharacter(c) || c == u' ' || c == u'\u3000' ||
            c == u'\u00A0')
            return false;
    return true;
}

std::u16string DisplayText(const std::vector<Recipient>& list, ClientKind kind) {
    std::u16string text;
    for (const Recipient& r : list)
        if (IsWritableAddress(r.email)) text += DisplayForm(r, kind) + u";";
    return text;
}

std::u16string AddressText(const std::vector<Recipient>& list) {
    std::u16string text;
    for (const Recipient& r : list)
        if (IsWritableAddress(r.email)) text += r.email + u";";
    return text;
}

bool WriteRecipients(const ComposeTarget& target, const ComposeRecipients& lists,
                     WriteReport* report) {
    const HWND anchor = target.anchor;
    const ClientKind kind = target.kind;
    WriteReport ignored;
    WriteReport& out = report ? *report : ignored;
    out = WriteReport{};
    if (kind == ClientKind::None) return true;
    out.leftOut = CountLeftOut(lists);
    FieldWriter writer(out);
    Texts t{DisplayText(lists.to, kind), DisplayText(lists.cc, kind), DisplayText(lists.bcc, kind),
            AddressText(lists.to),       AddressText(lists.cc),       AddressText(lists.bcc)};
    switch (kind) {
        case ClientKind::FoxmailOld:
            WriteFoxmail0(writer, anchor, t);
            break;
        case ClientKind::Foxmail:
            WriteFoxmail1(writer, anchor, t);
            break;
        case ClientKind::Foxmail7:
            WriteFoxmail7(writer, anchor, lists, t);
            break;
        case ClientKind::FlashMail:
            WriteFlashMail(writer, anchor, t);
            break;
        case ClientKind::OutlookExpress:
            WriteOutlookExpress(writer, anchor, t);
            break;
        default:
            WriteEnvelope(writer, anchor, kind, t);
            break;
    }
    return writer.Answered();
}
