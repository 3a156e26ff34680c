// The address book's node of recent recipients from the command line: listed
// as the window lists it (most recent first, each from its book's current row,
// the gone ones marked), or cleared.
#include <cstdio>
#include <string>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/AddressBook/RecentRecipients.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "tools/quillnet/AccountBook.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/JsonWriter.h"

namespace {

const char kRecentUsage[] = "recent ACCOUNT [--json | --clear]";

// The row's department is written as "group" and its company as "book". A gone row gets a null id
// and "gone": true.
void PrintJson(const std::vector<ContactRow>& rows) {
    quillnet::JsonWriter json;
    json.BeginObject();
    json.Key("recent");
    json.BeginArray();
    for (const ContactRow& r : rows) {
        json.BeginObject();
        json.Key("name");
        json.String(r.record->name);
        json.Key("email");
        json.String(r.record->email);
        json.Key("group");
        json.String(*r.department);
        json.Key("book");
        json.String(*r.company);
        json.Key("shared");
        json.Bool(r.record->shared);
        json.Key("id");
        if (r.gone)
            json.Null();
        else
            json.Number(r.record->id);
        json.Key("gone");
        json.Bool(r.gone);
        json.EndObject();
    }
    json.EndArray();
    json.Key("count");
    json.Number(static_cast<long long>(rows.size()));
    json.EndObject();
    const std::string text = json.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int Recent(const quillnet::Args& args) {
    // Accepts ACCOUNT alone, or ACCOUNT with exactly one of --json or --clear. Anything else is a
    // usage error with status 2.
    const bool json = args.size() == 2 && args[1] == "--json";
    const bool clear = args.size() == 2 && args[1] == "--clear";
    if (args.size() != 1 && !json && !clear) {
        std::fprintf(stderr, "usage: quillnet %s\n", kRecentUsage);
        return 2;
    }
    const std::u16string account = quillnet::Wide(args[0]);
    std::u16string path;
    // The account's book must be found even for --clear. A failure exits with status 1 and prints
    // no message here.
    if (!quillnet::FindAccountBook(args[0], path)) return 1;
    if (clear) {
        // Clearing works on the recent-recipients database derived from the account name, not on
        // the book path found above.
        if (!CRecentRecipients(RecentDbPathOf(account)).Clear()) {
            std::fprintf(stderr, "quillnet: the recent recipients of %s could not be cleared\n",
                         args[0].c_str());
            return 1;
        }
        quillnet::PrintLine(u"recent recipients cleared");
        return 0;
    }
    CContactDirectory dir(path);
    // Recent entries are offered before the trees are loaded. The loaded trees are then checked
    // for a recent node.
    dir.OfferRecent(true);
    dir.LoadGroupTrees();
    // Without entries the tree has no such node, and nothing is listed.
    const std::vector<ContactRow> none;
    if (dir.Trees().recentNode >= 0) dir.SelectNode(dir.Trees().recentNode);
    // When there is no recent node, `rows` refers to the empty local vector, which lives until the
    // command returns.
    const std::vector<ContactRow>& rows = dir.Trees().recentNode >= 0 ? dir.Rows() : none;
    if (json) {
        PrintJson(rows);
        return 0;
    }
    // Rows are numbered from 1, so the final `n` is also the count in the closing line.
    int n = 0;
    for (const ContactRow& r : rows) {
        std::u16string line = plat::Format(u"%d  %s <%s>", ++n, std::u16string(r.record->name),
                                           std::u16string(r.record->email));
        // The department column is left out when it is empty; the company column is always
        // written.
        if (!r.department->empty()) line += u"  " + *r.department;
        line += u"  " + *r.company;
        if (r.gone) line += u"  (no longer in either book)";
        quillnet::PrintLine(line);
    }
    quillnet::PrintLine(plat::Format(u"%d recent recipients, most recent first", n));
    return 0;
}

}  // namespace

QN_COMMAND("recent", kRecentUsage, Recent);
