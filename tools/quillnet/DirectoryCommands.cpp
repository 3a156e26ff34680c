// The address book's group trees and contact lists from the command line, read
// by the same directory the address book window uses: the trees as it shows
// them, a group's list in its row order with the four columns, the letter
// filter and the search with its result count.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/Text/VisibleText.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "tools/quillnet/AccountBook.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/JsonOutput.h"

namespace {

// Each usage string serves both UsageError and the registration, so help and the error message
// show the same line.
const char kGroupsUsage[] = "groups ACCOUNT [--json]";
const char kListUsage[] = "list ACCOUNT GROUP-ID [--shared] [--json]";
const char kLetterUsage[] = "letter ACCOUNT GROUP-ID LETTER|other|all [--shared] [--json]";
const char kSearchUsage[] =
    "search ACCOUNT TEXT [--mode 0|1|2|3] [--group GROUP-ID [--shared]] [--json]";

// Status 2 marks a wrong command line, kept apart from status 1 for a lookup that failed.
int UsageError(const char* usage) {
    std::fprintf(stderr, "usage: quillnet %s\n", usage);
    return 2;
}

// Columns a character takes on a terminal: two for the wide East Asian ones.
int CharWidth(char16_t c) {
    // The ranges are tested on single UTF-16 units; any unit outside them, "…" included, counts as
    // one column.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
        (c >= 0xFFE0 && c <= 0xFFE6))
        return 2;
    return 1;
}

int TextWidth(std::u16string_view text) {
    int width = 0;
    for (char16_t c : text) width += CharWidth(c);
    return width;
}

// Cut to `width` columns, with "…" when something was left out.
std::u16string Fit(std::u16string_view text, int width) {
    // Example: at width 20, a 30-column name keeps characters while they fit in 19 columns, then
    // gets "…" as the 20th. A wide character that would cross column 19 is dropped whole, so the
    // cell can end one column short.
    if (TextWidth(text) <= width) return std::u16string(text);
    std::u16string out;
    int used = 0;
    for (char16_t c : text) {
        if (used + CharWidth(c) > width - 1) break;
        out += c;
        used += CharWidth(c);
    }
    return out + u"…";
}

// Pads to a number of columns rather than characters, so a cell of Chinese names lines up with a
// cell of Latin letters.
std::u16string Pad(const std::u16string& text, int width) {
    return text + std::u16string(size_t(std::max(0, width - TextWidth(text))), u' ');
}

// The contact list as the window's four columns, widths fitted to the rows.
void PrintRows(const std::vector<ContactRow>& rows) {
    const std::u16string headers[4] = {u"姓名", u"电子邮件地址", u"部门", u"公司"};
    // Per-column caps. Each width starts at its header's width and grows to the widest escaped
    // cell, but never past its cap, so one long address cannot push the other columns off the
    // screen.
    const int limits[4] = {20, 40, 24, 30};
    int widths[4];
    for (int k = 0; k < 4; ++k) widths[k] = TextWidth(headers[k]);
    // Escaped before they are measured, so the columns stay aligned.
    auto cells = [](const ContactRow& r) {
        return std::array<std::u16string, 4>{
            ShowHiddenCharacters(r.record->name), ShowHiddenCharacters(r.record->email),
            ShowHiddenCharacters(*r.department), ShowHiddenCharacters(*r.company)};
    };
    for (const ContactRow& r : rows) {
        auto c = cells(r);
        for (int k = 0; k < 4; ++k)
            widths[k] = std::max(widths[k], std::min(limits[k], TextWidth(c[size_t(k)])));
    }
    // Every column but the last is padded to its width plus two spaces as the gap; the last is
    // only fitted, so lines carry no trailing blanks.
    auto line = [&](const std::u16string* texts) {
        std::u16string out;
        for (int k = 0; k < 4; ++k) {
            std::u16string cell = Fit(texts[k], widths[k]);
            out += k == 3 ? cell : Pad(cell, widths[k] + 2);
        }
        quillnet::PrintLine(out);
    };
    line(headers);
    for (const ContactRow& r : rows) line(cells(r).data());
}

struct Options {
    std::vector<std::string> positional;
    bool shared = false;
    bool json = false;
    // mode must stay within kSearchAll to kSearchPinyin; ok set to false turns the whole command
    // line into a usage error.
    int mode = kSearchAll;
    bool hasGroup = false;
    int group = 0;
    bool ok = true;
};

Options ParseOptions(const quillnet::Args& args, bool search) {
    Options o;
    // A --mode or --group with no value after it falls through to the "--" test and marks the line
    // wrong. A single-dash word stays positional. --mode and --group count only when search is
    // true.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--shared") {
            o.shared = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (search && a == "--mode" && i + 1 < args.size()) {
            o.mode = std::atoi(args[++i].c_str());
            if (o.mode < kSearchAll || o.mode > kSearchPinyin) o.ok = false;
        } else if (search && a == "--group" && i + 1 < args.size()) {
            o.hasGroup = true;
            o.group = std::atoi(args[++i].c_str());
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            o.ok = false;
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

// The directory of an account that has signed in here; null, with a message,
// for one that has no address book.
bool OpenDirectory(const std::string& account, std::unique_ptr<CContactDirectory>& dir) {
    std::u16string path;
    // FindAccountBook either fills the path or fails; on failure dir stays empty and the caller
    // returns status 1.
    if (!quillnet::FindAccountBook(account, path)) return false;
    dir = std::make_unique<CContactDirectory>(path);
    // The trees are loaded here, before any caller uses FindNode, SelectNode or Trees.
    dir->LoadGroupTrees();
    return true;
}

int SelectGroup(CContactDirectory& dir, int id, bool shared) {
    // FindNode looks the id up in the private or the shared tree, as shared says; a negative node
    // means the id was not found.
    int node = dir.FindNode(id, shared);
    if (node < 0) {
        std::fprintf(stderr, "quillnet: no %s group %d in the tree\n",
                     shared ? "shared" : "private", id);
        return 1;
    }
    dir.SelectNode(node);
    return 0;
}

// Depth first without recursion, the indentation capped: a chain of groups
// thousands deep must neither exhaust the stack nor print gigabytes.
void PrintTree(const GroupTrees& trees, int top, int selected) {
    constexpr size_t kMaxIndentLevels = 32;
    // Each entry holds a node index and its depth. Children are pushed in reverse, so the first
    // child is popped, and printed, first.
    std::vector<std::pair<int, size_t>> pending{{top, 0}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        const GroupNode& n = trees.nodes[size_t(node)];
        const char16_t* mark = n.children.empty() ? u"  " : n.expanded ? u"- " : u"+ ";
        // Example: a node at level 40 is indented by 64 spaces, the same as at level 32, and its
        // line gets "(level 40)" so its depth stays visible.
        std::u16string line = std::u16string(std::min(level, kMaxIndentLevels) * 2, u' ') +
                              mark + n.record.name + plat::Format(u"  [%d]", n.record.id);
        if (level > kMaxIndentLevels) line += plat::Format(u"  (level %u)", level);
        if (n.company) line += u"  (company)";
        if (node == selected) line += u"  *";
        quillnet::PrintLine(line);
        for (auto child = n.children.rbegin(); child != n.children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
}

int Groups(const quillnet::Args& args) {
    // --json is accepted only as the second argument; any other shape is a usage error.
    const bool json = args.size() == 2 && args[1] == "--json";
    if (args.size() != 1 && !json) return UsageError(kGroupsUsage);
    std::unique_ptr<CContactDirectory> dir;
    if (!OpenDirectory(args[0], dir)) return 1;
    if (json) {
        quillnet::PrintGroupsJson(*dir);
        return 0;
    }
    const GroupTrees& trees = dir->Trees();
    for (int top : trees.topLevel) PrintTree(trees, top, dir->SelectedNode());
    size_t shared = 0;
    // Each node counts as shared or private by its own record, so the private count is all nodes
    // minus the shared ones.
    for (const GroupNode& n : trees.nodes) shared += n.record.shared ? 1 : 0;
    quillnet::PrintLine(
        plat::Format(u"%u private and %u shared groups; [id] for list and search, "
                     u"* the group the address book opens on",
                     trees.nodes.size() - shared, shared));
    return 0;
}

// A group's list, narrowed by a letter when one is given.
int ShowGroup(const Options& o, const std::u16string* letter) {
    std::unique_ptr<CContactDirectory> dir;
    // positional[0] is the account and positional[1] the group id; atoi gives 0 for an id that is
    // not a number.
    if (!OpenDirectory(o.positional[0], dir)) return 1;
    if (SelectGroup(*dir, std::atoi(o.positional[1].c_str()), o.shared) != 0) return 1;
    // The letter narrows the rows of the group just selected, so SelectGroup must run first.
    if (letter) dir->FilterByLetter(*letter);
    if (o.json) {
        // No count is passed with a plain list; only search passes one.
        quillnet::PrintContactsJson(*dir, nullptr);
        return 0;
    }
    PrintRows(dir->Rows());
    quillnet::PrintLine(plat::Format(u"%u contacts", dir->Rows().size()));
    return 0;
}

int List(const quillnet::Args& args) {
    Options o = ParseOptions(args, false);
    if (!o.ok || o.positional.size() != 2) return UsageError(kListUsage);
    return ShowGroup(o, nullptr);
}

int Letter(const quillnet::Args& args) {
    Options o = ParseOptions(args, false);
    if (!o.ok || o.positional.size() != 3) return UsageError(kLetterUsage);
    // Upper-casing lets "b", "other" and "all" be typed in any case; "all" becomes the empty
    // filter, which means the whole list.
    std::u16string letter = plat::ToUpper(quillnet::Wide(o.positional[2]));
    if (letter == u"ALL") letter.clear();
    if (letter == u"OTHER") letter = kLetterOther;
    // Anything other than one ASCII letter, the empty filter or kLetterOther, such as "AB" or a
    // Chinese character, is a usage error.
    if (!(letter.empty() || letter == kLetterOther ||
          (letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'Z')))
        return UsageError(kLetterUsage);
    return ShowGroup(o, &letter);
}

int Search(const quillnet::Args& args) {
    Options o = ParseOptions(args, true);
    if (!o.ok || o.positional.size() != 2) return UsageError(kSearchUsage);
    std::unique_ptr<CContactDirectory> dir;
    if (!OpenDirectory(o.positional[0], dir)) return 1;
    // Without --group the search runs in the group the directory opened on. A failed --group ends
    // the command with status 1 before any search.
    if (o.hasGroup && SelectGroup(*dir, o.group, o.shared) != 0) return 1;
    // The note is printed only with the table, so JSON output stays one document.
    if (dir->SelectedNode() < 0 && !o.json)
        quillnet::PrintLine(u"no group is selected: the search has nowhere to look");
    int found = dir->OnEnChangeEditSearch(quillnet::Wide(o.positional[1]), true, o.mode);
    // A negative result is reported as zero found.
    if (found < 0) found = 0;
    if (o.json) {
        quillnet::PrintContactsJson(*dir, &found);
        return 0;
    }
    PrintRows(dir->Rows());
    quillnet::PrintLine(plat::Format(u"搜索到联系人 %d 个！", found));
    return 0;
}

}  // namespace

// Each line registers a command at static initialisation through CommandRegistrar, which adds its
// name, usage and function to Commands().
QN_COMMAND("groups", kGroupsUsage, Groups);
QN_COMMAND("list", kListUsage, List);
QN_COMMAND("letter", kLetterUsage, Letter);
QN_COMMAND("search", kSearchUsage, Search);
