#include "tools/quillnet/CsvWriter.h"

#include <vector>

#include "platform/Text.h"
#include "tools/quillnet/PersonName.h"

namespace {

const char* const kHeader[] = {
    "Name",
    "Family name",
    "Given name",
    "E-mail",
    "Other e-mails",
    "Mobile",
    "Work phone",
    "Work fax",
    "Home phone",
    "Company",
    "Department",
    "Title",
    "Work address",
    "Work postal code",
    "Home address",
    "Home city",
    "Home postal code",
    "Home country",
    "Web page",
    "QQ",
    "MSN",
    "Notes",
    "Group",
    "Book",
};

std::string Record(const std::vector<std::u16string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += CsvField(fields[i]);
    }
    return out + "\r\n";
}

// A spreadsheet takes a cell that starts with one of these for a formula
// (full-width forms included, as Chinese input gives them), which a name
// from the server could use to run commands or send data away.
bool StartsLikeAFormula(std::u16string_view text) {
    return !text.empty() &&
           std::u16string_view(u"=+-@\t\r\uFF1D\uFF0B\uFF0D\uFF20").find(text.front()) !=
               std::u16string_view::npos;
}

}  // namespace

std::string CsvField(std::u16string_view text) {
    std::string utf8 = plat::Utf16ToUtf8(text);
    // The usual guard: an apostrophe in front makes the cell text.
    if (StartsLikeAFormula(text)) utf8.insert(0, 1, '\'');
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CsvHeader() {
    std::vector<std::u16string> fields;
    for (const char* h : kHeader) fields.push_back(plat::Utf8ToUtf16(h));
    return Record(fields);
}

std::string CsvRecordOf(const ExportContact& c) {
    // The first address in its own column, the others after it, joined with
    // ";" as the email field joins them.
    const std::vector<std::u16string> addresses = EmailAddresses(c.email);
    std::u16string first, others;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i == 0)
            first = addresses[i];
        else
            others += (i > 1 ? u";" : u"") + addresses[i];
    }
    const PersonName name = SplitPersonName(c.name);
    return Record(
        {c.name,         name.family,    name.given,    first,
         others,         c.mobile,       c.workPhone,   c.workFax,
         c.homePhone,    c.company,      c.department,  c.title,
         c.workAddress,  c.workPostcode, c.homeAddress, c.homeCity,
         c.homePostcode, c.homeCountry,  c.website,     c.qq,
         c.msn,          c.remark,       c.group,       c.shared ? u"shared" : u"private"});
}
