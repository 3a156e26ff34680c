// export: an account's address book for other address books and spreadsheets,
// as vCard 4.0 or CSV, on standard output or into a file, with a progress bar
// on a terminal while a large book is written.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "platform/Console.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "tools/quillnet/AccountBook.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/CsvWriter.h"
#include "tools/quillnet/ExportBook.h"
#include "tools/quillnet/ProgressBar.h"
#include "tools/quillnet/VCardWriter.h"

namespace {

// This string is printed by every usage error of export, after the specific reason.
const char kExportUsage[] = "export ACCOUNT [--shared|--private] --format vcard|csv [--out FILE]";

// Bytes gathered before each write.
constexpr size_t kChunk = 64 * 1024;

// The reason goes first, on its own line. Callers pass c_str of a temporary string, which lives
// until this call returns.
int UsageError(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "quillnet export: %s\n", why);
    std::fprintf(stderr, "usage: quillnet %s\n", kExportUsage);
    return 2;
}

struct Options {
    std::string account;
    // Defaults to both books; Parse overwrites it from --shared and --private.
    ExportBooks books;
    bool csv = false;
    std::optional<std::string> out;  // none or "-": standard output
};

// 0, or the exit status of a usage error.
int Parse(const quillnet::Args& args, Options& o) {
    // format stays unset until --format is seen, so its absence can be reported.
    std::optional<std::string> format;
    bool onlyShared = false, onlyPrivate = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--shared") {
            onlyShared = true;
        } else if (a == "--private") {
            onlyPrivate = true;
        } else if (a == "--format" || a == "--out") {
            // A --format or --out with nothing after it is a usage error; a repeated one keeps the
            // last value.
            if (i + 1 == args.size()) return UsageError((a + " needs a value").c_str());
            (a == "--format" ? format : o.out) = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // Any other word that starts with "-" and is longer than one character is refused; a
            // lone "-" is taken as the account.
            return UsageError(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) return UsageError();
    if (onlyShared && onlyPrivate) return UsageError("--shared and --private exclude each other");
    if (!format) return UsageError("--format is missing");
    if (*format != "vcard" && *format != "csv")
        return UsageError(("unknown format " + *format + ": vcard or csv").c_str());
    o.account = positional[0];
    o.csv = *format == "csv";
    // Example: --shared gives {false, true}, the shared book only; with neither flag, both books
    // are read.
    o.books = {!onlyShared, !onlyPrivate};
    // "-" means standard output, so it is turned into no path; later code tests o.out to tell a
    // file from standard output.
    if (o.out && *o.out == "-") o.out.reset();
    return 0;
}

// Standard output or a file, written a chunk at a time.
class Sink {
public:
    // Without a path nothing is opened and writes go to stdout; m_path stays empty, so Discard
    // deletes nothing.
    bool Open(const std::optional<std::string>& path) {
        if (!path) return true;
        m_path = plat::Utf8ToUtf16(*path);
        return m_file.Open(m_path,
                           plat::File::kWrite | plat::File::kCreate | plat::File::kTruncate);
    }
    void Add(const std::string& text) {
        m_pending += text;
        // Text is gathered until 64 KiB or more is pending, so every write but the last covers at
        // least one chunk.
        if (m_pending.size() >= kChunk) Flush();
    }
    // True when every byte reached its place.
    bool Close() {
        Flush();
        if (m_file.IsOpen()) {
            // The flush result is combined with m_ok, so a write that failed earlier still makes
            // Close report failure.
            m_ok = m_file.Flush() && m_ok;
            m_file.Close();
        } else {
            m_ok = std::fflush(stdout) == 0 && m_ok;
        }
        return m_ok;
    }
    // A file left half written is removed.
    void Discard() {
        if (!m_path.empty()) plat::DeleteFile(m_path);
    }

private:
    void Flush() {
        // Once a write has failed, later text is dropped unwritten and m_ok stays false.
        if (m_pending.empty() || !m_ok) return;
        m_ok = m_file.IsOpen()
                   ? m_file.Write(m_pending.data(), m_pending.size())
                   : std::fwrite(m_pending.data(), 1, m_pending.size(), stdout) == m_pending.size();
        m_pending.clear();
    }

    std::u16string m_path;
    plat::File m_file;
    std::string m_pending;
    bool m_ok = true;
};

int Export(const quillnet::Args& args) {
    Options o;
    if (const int usage = Parse(args, o)) return usage;
    std::u16string db;
    // If FindAccountBook fails, the command ends with status 1.
    if (!quillnet::FindAccountBook(o.account, db)) return 1;
    std::vector<ExportContact> contacts;
    if (!ReadExportBook(db, o.books, contacts)) {
        std::fprintf(stderr, "quillnet export: cannot read %s\n", plat::Utf16ToUtf8(db).c_str());
        return 1;
    }
    Sink sink;
    if (!sink.Open(o.out)) {
        std::fprintf(stderr, "quillnet export: cannot write %s\n", o.out->c_str());
        return 1;
    }
    {
        // Not over the cards themselves on the terminal.
        quillnet::ProgressBar bar("exporting", contacts.size(),
                                  o.out.has_value() || !plat::StdoutIsTerminal());
        // The CSV header goes before any record; vCard output has no header.
        if (o.csv) sink.Add(CsvHeader());
        for (size_t i = 0; i < contacts.size(); ++i) {
            sink.Add(o.csv ? CsvRecordOf(contacts[i]) : VCardOf(contacts[i]));
            bar.Update(i + 1);
        }
        // A last update to the full count, which also covers an empty book.
        bar.Update(contacts.size());
    }
    if (!sink.Close()) {
        // A failed write removes the partly written file; with standard output there is no path,
        // so nothing is deleted.
        sink.Discard();
        std::fprintf(stderr, "quillnet export: cannot write %s\n",
                     o.out ? o.out->c_str() : "to standard output");
        return 1;
    }
    // The summary is printed only when writing to a file, so standard output carries nothing but
    // the exported data.
    if (o.out) std::printf("exported %zu contacts to %s\n", contacts.size(), o.out->c_str());
    return 0;
}

}  // namespace

// Registered like the other commands, at static initialisation.
QN_COMMAND("export", kExportUsage, Export);
