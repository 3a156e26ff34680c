/*
 * Maps the names a script uses to windows and their parts. A name is a window ("compose", a named
 * dialog template, or a title or class), optionally followed by "/control" and ":row". Resolve
 * turns such a name into a Target: a top window plus a child window, a windowless skinned control
 * or a row. ClickPoint, Text and Rows then work on that Target. Work that touches the programs'
 * window objects goes through OnOwner, so it runs on the thread that owns the window.
 */
#include "tools/desktop/Targets.h"

#include <algorithm>
#include <deque>

#include "monitor/AddressBook/UI/ContactListCtrl.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/ListCtrlDx.h"
#include "monitor/Contracts/TemplateIds.h"
#include "monitor/Controls/TreeCtrlEx.h"
#include "monitor/Controls/TreeCtrlSp.h"
#include "platform/Text.h"

namespace qndesk {

using namespace plat;

namespace {

struct NamedTemplate {
    const char* name;
    int templateId;
};
// The script names of the product's dialogs and their templates; TemplateOfName reads the table by
// name, and NameOf reads it by template.
constexpr NamedTemplate kNamed[] = {
    {"login", IDD_LOGIN},     {"book", IDD_ADDRESSBOOK},  {"card", IDD_CARD},
    {"settings", IDD_SRVSET}, {"progress", IDD_PROGRESS}, {"about", IDD_ABOUT},
    {"msgbox", IDD_MSGBOX},   {"tip", IDD_BUBBLETIP},     {"button", IDD_ADDRESSBTN},
};

// 0 means the name is none of these, and FindWindowNamed then matches titles and classes instead.
int TemplateOfName(const std::string& name) {
    for (const NamedTemplate& n : kNamed)
        if (name == n.name) return n.templateId;
    return 0;
}

// On the window's own thread only: the objects may go away at any time otherwise.
int TemplateOf(HWND h) {
    // The cast gives null for a window with no dialog object, which yields 0.
    auto* d = dynamic_cast<CDialog*>(Window::FromHandle(h));
    return d ? d->TemplateId() : 0;
}

bool Visible(HWND h) { return IsWindowVisible(h); }

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> all;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        all.push_back(w);
    return all;
}

// A descendant with that control id, breadth first.
HWND FindChildById(HWND parent, int id) {
    // The search is breadth first, so a shallower control wins over a deeper one with the same id.
    std::deque<HWND> queue{parent};
    while (!queue.empty()) {
        HWND h = queue.front();
        queue.pop_front();
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(c) == id) return c;
            queue.push_back(c);
        }
    }
    return nullptr;
}

// Lowers only ASCII letters, which is enough for the field names it is used on.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

// The rows of a list or tree as the script shows them; false for other windows.
bool RowTexts(HWND h, std::vector<std::u16string>& rows) {
    // Each list row joins its cells with tabs.
    Window* w = Window::FromHandle(h);
    // The address book's contact list shows the directory's rows without copying them.
    if (auto* contacts = dynamic_cast<CContactListCtrl*>(w)) {
        for (int i = 0; i < contacts->GetItemCount(); ++i) {
            std::u16string line;
            for (int c = 0; c < contacts->GetColumnCount(); ++c) {
                if (c) line += u'\t';
                line += contacts->CellText(i, c);
            }
            rows.push_back(line);
        }
        return true;
    }
    if (auto* list = dynamic_cast<CListCtrlDx*>(w)) {
        for (int i = 0; i < list->GetItemCount(); ++i) {
            std::u16string line;
            for (int c = 0; c < list->GetColumnCount(); ++c) {
                if (c) line += u'\t';
                line += list->GetItemText(i, c);
            }
            rows.push_back(line);
        }
        return true;
    }
    if (auto* tree = dynamic_cast<CTreeCtrlSp*>(w)) {
        for (int r = 0;; ++r) {
            HTREEITEM item = tree->ItemOfRow(r);
            if (!item) break;
            // Tree rows come in display order from ItemOfRow until it returns null, indented two
            // spaces per level up to the cap. For example, an item "Ann" at level 2 becomes "
            // Ann".
            const int level = std::min(tree->GetItemLevel(item), CTreeCtrlSp::kMaxIndentLevels);
            rows.push_back(std::u16string(size_t(level) * 2, u' ') + tree->GetItemText(item));
        }
        return true;
    }
    if (auto* recipients = dynamic_cast<CTreeCtrlEx*>(w)) {
        for (int i = 0; i < recipients->GetCount(); ++i) {
            const CTreeCtrlEx::Entry& e = recipients->GetItem(i);
            // A recipient shows as "name <email>", or as the email alone when it has no name.
            rows.push_back(e.name.empty() ? e.email : e.name + u" <" + e.email + u">");
        }
        return true;
    }
    return false;
}

// The row a text names: the whole row, one of its columns, or the row's text
// without its indentation.
int FindRow(const std::vector<std::u16string>& rows, const std::u16string& text) {
    // The first pass matches the whole row, or the row without its leading spaces, so that a tree
    // item can be named without its indentation.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::u16string_view r = rows[i];
        size_t lead = r.find_first_not_of(u' ');
        if (r == text || (lead != r.npos && r.substr(lead) == text)) return int(i);
    }
    // Columns are tried only after no row matched whole, so a whole-row match further down wins
    // over a column match above it. For example, with the rows {"Ann\tx", "x"}, the text "x" gives
    // 1.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::u16string_view r = rows[i];
        for (size_t from = 0; from <= r.size();) {
            size_t tab = r.find(u'\t', from);
            if (r.substr(from, tab == r.npos ? r.npos : tab - from) == text) return int(i);
            // Setting `from` past the end stops the loop after the last column, which also checks
            // an empty column after a trailing tab.
            from = tab == r.npos ? r.size() + 1 : tab + 1;
        }
    }
    return -1;
}

std::u16string ControlText(const CExControl& c) {
    // Text segments, when there are any, take the place of the caption.
    if (c.m_segments.empty()) return c.m_caption;
    std::u16string t;
    for (const ExTextSegment& s : c.m_segments) t += s.text;
    return t;
}

// Strips a carriage return before each newline. For example, "a\r\nb\n" gives "a", "b" and an
// empty last line, while empty text gives no lines at all.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    if (text.empty()) return lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t nl = text.find(u'\n', from);
        std::u16string line =
            text.substr(from, nl == std::u16string::npos ? std::u16string::npos : nl - from);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(line);
        from = nl == std::u16string::npos ? text.size() + 1 : nl + 1;
    }
    return lines;
}

}  // namespace

// Runs the work on the owning program's thread when the session knows one, and here otherwise;
// callers read what the work wrote as soon as this returns.
void Targets::OnOwner(HWND hwnd, const std::function<void()>& work) {
    if (ProgramThread* t = m_session.ThreadOf(hwnd))
        t->Invoke(work);
    else
        work();
}

// Prefers a shown window; the first hidden match is returned only when visibleOnly is false.
HWND Targets::FindWindowNamed(const std::string& name, bool visibleOnly) {
    if (name == "compose") {
        auto c = m_session.LastCompose();
        if (!c || (visibleOnly && !Visible(c->top))) return nullptr;
        return c->top;
    }
    if (int templateId = TemplateOfName(name)) {
        ProgramThread* product = m_productThread ? m_productThread() : nullptr;
        if (!product) return nullptr;
        HWND found = nullptr, hidden = nullptr;
        std::vector<HWND> places;
        // The address button is searched breadth first among the descendants of the last compose
        // window; every other template is searched among the top-level windows only.
        if (templateId == IDD_ADDRESSBTN) {
            // The button sits somewhere inside the compose window opened last.
            auto c = m_session.LastCompose();
            if (!c) return nullptr;
            places.push_back(c->top);
        }
        // Template ids are read on the product's thread, where the window objects live.
        product->Invoke([&] {
            auto check = [&](HWND h) {
                if (TemplateOf(h) != templateId) return false;
                if (Visible(h)) {
                    found = h;
                    return true;
                }
                if (!hidden) hidden = h;
                return false;
            };
            if (places.empty()) {
                for (HWND h : TopLevelWindows())
                    if (check(h)) return;
                return;
            }
            std::deque<HWND> queue(places.begin(), places.end());
            while (!queue.empty()) {
                HWND h = queue.front();
                queue.pop_front();
                for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    if (check(c)) return;
                    queue.push_back(c);
                }
            }
        });
        return found ? found : visibleOnly ? nullptr : hidden;
    }
    std::u16string want = Utf8ToUtf16(name);
    HWND hidden = nullptr;
    // Titles of all windows are compared before any class, so a title match anywhere beats a class
    // match; the comparison ignores case.
    for (int pass = 0; pass < 2; ++pass) {  // titles first, then classes
        for (HWND h : TopLevelWindows()) {
            std::u16string text = pass == 0 ? GetWindowText(h) : GetClassName(h);
            if (!EqualsNoCase(text, want)) continue;
            if (Visible(h)) return h;
            if (!hidden) hidden = h;
        }
    }
    return visibleOnly ? nullptr : hidden;
}

// The reverse of FindWindowNamed: "compose" for the last compose window, else the template's
// script name, else empty. IsWindow guards against a window that closed before the work ran.
std::string Targets::NameOf(HWND hwnd) {
    auto c = m_session.LastCompose();
    if (c && c->top == hwnd) return "compose";
    int id = 0;
    OnOwner(hwnd, [&] { id = IsWindow(hwnd) ? TemplateOf(hwnd) : 0; });
    for (const NamedTemplate& n : kNamed)
        if (n.templateId == id) return n.name;
    return "";
}

// For example, "book/1005:Ann" splits into the window "book", the control "1005" and the row
// "Ann"; a colon counts only after the slash.
bool Targets::Resolve(const std::string& name, Target& out, std::string& error) {
    out = Target{};
    out.name = name;
    size_t slash = name.find('/');
    std::string windowName = name.substr(0, slash);
    std::string part = slash == std::string::npos ? "" : name.substr(slash + 1);
    std::string rowText;
    if (size_t colon = part.find(':'); colon != std::string::npos) {
        rowText = part.substr(colon + 1);
        part = part.substr(0, colon);
    }
    // Hidden windows resolve too, so that Wait and Click can judge visibility themselves.
    out.window = FindWindowNamed(windowName, false);
    if (!out.window) {
        error = "no window " + windowName;
        return false;
    }
    if (part.empty()) return true;

    // Field names ignore ASCII case, so "To" and "TO" both pick the To box.
    std::u16string field = Lower(Utf8ToUtf16(part));
    if (windowName == "compose") {
        auto c = m_session.LastCompose();
        HWND f = field == u"to"        ? c->to
                 : field == u"cc"      ? c->cc
                 : field == u"bcc"     ? c->bcc
                 : field == u"subject" ? c->subjectEdit
                 : field == u"body"    ? c->body
                                       : nullptr;
        if (!f) {
            error = "the compose window has no field " + part;
            return false;
        }
        out.child = f;
        return true;
    }
    bool numeric = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (windowName == "login" && (field == u"account" || field == u"password")) {
        // The account drop-down (1001) is typed into through its edit box; the
        // password box (1002) is one itself.
        OnOwner(out.window, [&] {
            // The edit box inside the drop-down is preferred; without one the box itself is the
            // target.
            HWND box = FindChildById(out.window, field == u"account" ? 1001 : 1002);
            HWND edit = box ? FindWindowEx(box, nullptr, u"Edit", nullptr) : nullptr;
            out.child = edit ? edit : box;
        });
        if (!out.child) {
            error = "the login window has no " + part + " box";
            return false;
        }
        return true;
    }
    if (!numeric) {
        error = "unknown control " + part + " (a number, or a compose or login field)";
        return false;
    }
    // The part is all digits at this point.
    int id = std::stoi(part);
    std::u16string want = Utf8ToUtf16(rowText);
    bool found = false;
    OnOwner(out.window, [&] {
        if (!IsWindow(out.window)) return;
        // Windowless controls of a skinned dialog are tried only when no row is named, since rows
        // need a real child window.
        if (auto* frame = dynamic_cast<CExDialog*>(Window::FromHandle(out.window));
            frame && rowText.empty()) {
            if (CExControl* c = frame->GetControl(id)) {
                out.windowless = true;
                out.controlId = id;
                out.controlRect = c->Rect();
                found = true;
                return;
            }
        }
        out.child = FindChildById(out.window, id);
        if (!out.child) return;
        found = true;
        if (rowText.empty()) return;
        std::vector<std::u16string> rows;
        if (!RowTexts(out.child, rows)) {
            error = "control " + part + " has no rows";
            return;
        }
        out.row = FindRow(rows, want);
        // A missing row or a control without rows still sets found, and the error then makes
        // Resolve return false through the check below.
        if (out.row < 0) error = "no row " + rowText + " in " + windowName + "/" + part;
    });
    if (!found) {
        if (error.empty()) error = "no control " + part + " in " + windowName;
        return false;
    }
    return error.empty();
}

// Takes the centre of the target, in screen coordinates. For example, a windowless control at
// 10,20,50,40 in a window whose client origin is at 100,200 gives the point 130,230.
bool Targets::ClickPoint(Target& t, POINT& screen, std::string& error) {
    bool ok = false;
    HWND owner = t.child ? t.child : t.window;
    OnOwner(owner, [&] {
        if (!IsWindow(owner)) return;
        RECT r;
        if (t.windowless) {
            r = t.controlRect;
            POINT o{0, 0};
            ClientToScreen(t.window, o);
            OffsetRect(r, o.x, o.y);
        } else if (t.row >= 0) {
            auto* view = dynamic_cast<CRowView*>(Window::FromHandle(t.child));
            if (!view) return;
            // The row is scrolled into view before its rectangle is read, so the point lands on
            // the visible row.
            view->EnsureVisible(t.row);
            r = view->RowRect(t.row);
            POINT o{0, 0};
            ClientToScreen(t.child, o);
            OffsetRect(r, o.x, o.y);
        } else {
            GetWindowRect(owner, r);
        }
        screen = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ok = true;
    });
    if (!ok) error = t.name + " is gone";
    return ok;
}

// Picks the text by target kind, in this order: a windowless control's text, a row, a child's
// window text, then the top window. Multi-line text comes back split into lines.
bool Targets::Text(const Target& t, std::vector<std::u16string>& lines, std::string& error) {
    std::u16string text;
    bool ok = false;
    HWND owner = t.child ? t.child : t.window;
    OnOwner(owner, [&] {
        if (!IsWindow(owner)) return;
        ok = true;
        auto* frame = dynamic_cast<CExDialog*>(Window::FromHandle(t.window));
        if (t.windowless) {
            if (CExControl* c = frame ? frame->GetControl(t.controlId) : nullptr)
                text = ControlText(*c);
            return;
        }
        if (t.row >= 0) {
            std::vector<std::u16string> rows;
            RowTexts(t.child, rows);
            if (t.row < int(rows.size())) text = rows[size_t(t.row)];
            return;
        }
        if (t.child) {
            text = GetWindowText(t.child);
            return;
        }
        // A skinned window shows its texts as controls: those, else its title.
        if (frame) {
            // Control ids 0 to 1999 are scanned, and the visible static and link texts are joined
            // with newlines in id order.
            for (int id = 0; id < 2000; ++id) {
                CExControl* c = frame->GetControl(id);
                if (!c || !c->m_visible || (c->m_kind != kExStaticText && c->m_kind != kExLinkText))
                    continue;
                std::u16string s = ControlText(*c);
                if (s.empty()) continue;
                if (!text.empty()) text += u"\n";
                text += s;
            }
        }
        if (text.empty()) text = GetWindowText(t.window);
    });
    if (!ok) {
        error = t.name + " is gone";
        return false;
    }
    lines = SplitLines(text);
    return true;
}

bool Targets::Rows(const Target& t, std::vector<std::u16string>& lines, std::string& error) {
    // Only a child window can have rows; a windowless control or a bare window fails here.
    if (!t.child) {
        error = t.name + " is no list or tree";
        return false;
    }
    bool ok = false;
    OnOwner(t.child, [&] { ok = IsWindow(t.child) && RowTexts(t.child, lines); });
    if (!ok) error = t.name + " is no list or tree";
    return ok;
}

}  // namespace qndesk
