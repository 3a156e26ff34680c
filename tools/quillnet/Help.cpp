/*
 * Prints the program's help and each command's help, drawing on two sources: the usage strings the
 * commands register in Commands() and a static table of sentences and argument texts kept here.
 * PrintProgramHelp lists every registered command plus help, sorted by name, each with its
 * sentence from the table or an empty one. PrintCommandHelp prints one command's registered usage
 * and, when the table has an entry for it, that entry's sentence and items. HelpCommand chooses
 * between the two by its argument count and returns 0 or 2. PrintItems aligns the items into two
 * columns for both.
 */
#include "tools/quillnet/Help.h"

#include <algorithm>
#include <cstring>

#include "tools/quillnet/Command.h"

namespace quillnet {

// Printed on the first line of the program help.
const char kProgramUsage[] = "quillnet [--folder DIR] COMMAND ARGS...";

namespace {

struct Item {
    // An item name such as "--mode 0|1|2|3" is printed whole in the left column, and its length
    // sets that column's width.
    const char* name;  // an argument or an option, with its value
    const char* text;
};

// One command's help: the command name it is matched on, the sentence, and its items in the order
// they are printed.
struct CommandHelp {
    const char* command;
    const char* sentence;
    std::vector<Item> items;
};

// Texts shared by the items of several commands, so those commands describe the same argument the
// same way.
const char kAccount[] = "the mailbox address, as it signed in on this computer.";
const char kJson[] =
    "prints one JSON document (UTF-8) in place of the table: the same rows in the same order.";
const char kGroupId[] = "the group's id, shown in brackets by groups.";
const char kShared[] = "the group is one of the shared book's (without it: the private book's).";
const char kPasswordArgument[] =
    "the password; every user of the machine can read it in the process list, so better "
    "left out: on a terminal it is then asked for without echo.";
const char kPasswordStdin[] = "reads the password from the first line of standard input.";

// Built on the first call and kept afterwards. The order of entries here does not change the
// output, because program help follows Commands() and then sorts.
const std::vector<CommandHelp>& Texts() {
    static const std::vector<CommandHelp> texts = {
        {"help",
         "Prints the list of commands, or one command's usage, sentence and options.",
         {{"COMMAND", "the command to describe."}}},
        {"initials",
         "Prints the pinyin initials of each text, one line per text (张三 gives ZS).",
         {{"TEXT...",
           "one or more texts; characters other than Chinese ones and letters are kept."}}},
        {"first-letter",
         "Prints the letter the address book files a name under: the capital initial of its "
         "first letter or Chinese character, else that first character.",
         {{"TEXT", "the name."}}},
        {"is-address",
         "Tells whether a text starts with a mailbox address: yes with exit status 0, or no "
         "with exit status 1.",
         {{"TEXT", "the text to check."}}},
        {"check-server",
         "Checks the servers a sign-in of the account would use, with the program folder's "
         "settings: the server discovery and, with a password, the POP3 login; nothing is "
         "saved.",
         {{"ACCOUNT", "the mailbox address to check."},
          {"PASSWORD",
           "the password for the POP3 login; better left out: on a terminal it is then asked "
           "for without echo, and Enter alone checks the server only."},
          {"--password-stdin", kPasswordStdin}}},
        {"md5",
         "Prints the MD5 of a text's UTF-8 bytes in lowercase hexadecimal, as the web requests "
         "are signed.",
         {{"TEXT", "the text."}}},
        {"pcode",
         "Prints the pcode the web requests carry for a sign-in: the MD5 of the account's and "
         "the password's MD5 texts put together.",
         {{"ACCOUNT", "the mailbox address."},
          {"PASSWORD", kPasswordArgument},
          {"--password-stdin", kPasswordStdin}}},
        {"json",
         "Prints a UTF-8 reply file as the sync's JSON reader sees it, one node a line; exit "
         "status 1 when the reader refuses it.",
         {{"FILE", "the reply file."}}},
        {"signin",
         "Signs in as the login window does and runs the sync chain to its end: the private "
         "book, the check of the shared book, and the shared book when it changed.",
         {{"ACCOUNT", "the mailbox address."},
          {"PASSWORD", kPasswordArgument},
          {"--password-stdin", kPasswordStdin},
          {"--remember", "saves the login with the remember-password box checked."},
          {"--auto", "saves the login for the automatic sign-in; implies --remember."}}},
        {"sync",
         "Runs the sync chain again for a saved login, with the password saved in login.db.",
         {{"ACCOUNT", kAccount}}},
        {"logins",
         "Lists the saved logins, most recent first, with their remember-password and automatic "
         "sign-in boxes.",
         {{"--json", kJson}}},
        {"groups",
         "Prints both group trees of the account's address book as the address book shows "
         "them, each group with its id.",
         {{"ACCOUNT", kAccount}, {"--json", kJson}}},
        {"list",
         "Lists a group's own contacts in the address book's order, with its four columns: "
         "name, first address, department and company.",
         {{"ACCOUNT", kAccount}, {"GROUP-ID", kGroupId}, {"--shared", kShared}, {"--json", kJson}}},
        {"letter",
         "Lists a group's contacts narrowed by the address book's letter filter.",
         {{"ACCOUNT", kAccount},
          {"GROUP-ID", kGroupId},
          {"LETTER|other|all",
           "A to Z for the names filed under that letter, other for the names that begin with "
           "no letter, all for the whole list."},
          {"--shared", kShared},
          {"--json", kJson}}},
        {"search",
         "Searches both books as the address book's search box does and lists the contacts "
         "found, with their count.",
         {{"ACCOUNT", kAccount},
          {"TEXT", "the text to look for; quotes, % and _ match themselves."},
          {"--mode 0|1|2|3",
           "what the text is looked for in: 0 name or address (the default), 1 name, 2 "
           "address, 3 the name in pinyin, by initials, whole syllables or a mix, polyphones "
           "read every way (zs, zhangsan, zhangs and zsan find 张三)."},
          {"--group GROUP-ID",
           "the group to select first (default: the group the address book opens on); "
           "without a selected group nothing is found."},
          {"--shared", "the --group is one of the shared book's."},
          {"--json", kJson}}},
        {"recent",
         "Lists the people the account sent to through the address book, most recent first, "
         "as their books hold them now; those no longer in either book are marked.",
         {{"ACCOUNT", kAccount}, {"--json", kJson}, {"--clear", "empties the list instead."}}},
        {"export",
         "Writes the account's address book for other address books and spreadsheets, one "
         "contact per group it is filed in.",
         {{"ACCOUNT", kAccount},
          {"--shared", "exports the shared book only."},
          {"--private", "exports the private book only (without either: both, private first)."},
          {"--format vcard|csv",
           "vcard: vCard 4.0 (RFC 6350); csv: comma-separated values (RFC 4180), UTF-8 with a "
           "header row. A CSV cell that would start with =, +, -, @, a tab or a carriage return "
           "(or a full-width =, +, - or @) starts with an apostrophe, so that a spreadsheet "
           "shows it as text instead of running it as a formula; a phone number +86... is "
           "written '+86...."},
          {"--out FILE",
           "writes to FILE instead of standard output, with a progress bar on a terminal."}}},
    };
    return texts;
}

const CommandHelp* Find(const std::string& name) {
    // A linear search that returns the first match; a command with no entry gets nullptr, and so
    // no sentence.
    for (const CommandHelp& h : Texts())
        if (name == h.command) return &h;
    return nullptr;
}

const char* UsageOf(const std::string& name) {
    // help is answered here, before the registry is searched, so its usage is found whatever
    // Commands() holds.
    if (name == "help") return "help [COMMAND]";
    for (const Command& c : Commands())
        if (name == c.name) return c.usage;
    return nullptr;
}

void PrintItems(const std::vector<Item>& items, std::FILE* out) {
    size_t width = 0;
    // Example: with the names "TEXT" and "--password-stdin" the width is 16, so "TEXT" is padded
    // with 12 spaces and both texts start in the same column.
    for (const Item& i : items) width = std::max(width, std::strlen(i.name));
    for (const Item& i : items) std::fprintf(out, "  %-*s  %s\n", int(width), i.name, i.text);
}

}  // namespace

// The caller picks the stream; HelpCommand passes stdout.
void PrintProgramHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: %s\n\n"
                 "The address book's logic without windows: an administrator's checks of a "
                 "user's servers, sign-in and sync, and a look into the books.\n\n"
                 "options:\n",
                 kProgramUsage);
    // The common options are printed here, not taken from the table, since they belong to no
    // command.
    PrintItems({{"--folder DIR",
                 "uses DIR as the program folder (default: the folder of the quillnet program)."},
                {"-h, --help", "prints this help; COMMAND --help prints a command's help."},
                {"--version", "prints the version from version.txt beside the program."}},
               out);
    std::fprintf(out, "\ncommands:\n");
    std::vector<Item> commands;
    for (const Command& c : Commands()) {
        // A registered command that is missing from the table still appears, with an empty
        // sentence.
        const CommandHelp* h = Find(c.name);
        commands.push_back({c.name, h ? h->sentence : ""});
    }
    // help is added by hand, with its sentence from the table; this lookup relies on the table's
    // help entry.
    commands.push_back({"help", Find("help")->sentence});
    // strcmp orders by bytes, so "first-letter" comes before "groups" and "check-server" before
    // "export"; the registration order does not show.
    std::sort(commands.begin(), commands.end(),
              [](const Item& a, const Item& b) { return std::strcmp(a.name, b.name) < 0; });
    PrintItems(commands, out);
    std::fprintf(out,
                 "\nExit status: 0 when the work succeeded, 1 when it failed, 2 for a wrong "
                 "command line.\n");
}

bool PrintCommandHelp(const std::string& name, std::FILE* out) {
    // An unknown name returns false without printing anything, leaving the message to the caller.
    const char* usage = UsageOf(name);
    if (!usage) return false;
    std::fprintf(out, "usage: quillnet %s\n", usage);
    if (const CommandHelp* h = Find(name)) {
        std::fprintf(out, "\n%s\n", h->sentence);
        // A blank line goes before the items only when there are items, so the help of a command
        // without items ends after its sentence.
        if (!h->items.empty()) {
            std::fprintf(out, "\n");
            PrintItems(h->items, out);
        }
    }
    return true;
}

int HelpCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        // Help that was asked for goes to standard output with status 0.
        PrintProgramHelp(stdout);
        return 0;
    }
    // A single known name prints that command's help with status 0.
    if (args.size() == 1 && PrintCommandHelp(args[0], stdout)) return 0;
    // A single unknown name and more than one argument both end with status 2, each with its own
    // message on stderr.
    if (args.size() == 1)
        std::fprintf(stderr, "quillnet help: unknown command '%s'\n", args[0].c_str());
    else
        std::fprintf(stderr, "usage: quillnet help [COMMAND]\n");
    return 2;
}

}  // namespace quillnet
