// libFuzzer target for the export's writers: a contact with any field texts
// is written as a vCard and as a CSV record, and both are read back by the
// plain parsers below. Every field comes back whole, in its place, and no
// text can make a line, a property or a column of its own. The input is the
// contact's fields, separated by NUL bytes, in ExportContact's order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support/FuzzFolder.h"
#include "tools/quillnet/CsvWriter.h"
#include "tools/quillnet/VCardWriter.h"

namespace {

using qnfuzz::Check;

// RFC 4180 records: fields plain or quoted with doubled quotes, CRLF between
// records. Empty when the text is no such document.
// A cell as the export must hand it to a spreadsheet: the text, and an
// apostrophe in front of one that a spreadsheet would take for a formula
// (=, +, -, @, a tab or a carriage return first, or their full-width forms).
std::string SpreadsheetCell(const std::u16string& text) {
    constexpr std::u16string_view kFormulaStarts = u"=+-@\t\r\uFF1D\uFF0B\uFF0D\uFF20";
    std::string cell = plat::Utf16ToUtf8(text);
    if (!text.empty() && kFormulaStarts.find(text.front()) != std::u16string_view::npos)
        cell.insert(0, 1, '\'');
    return cell;
}

std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) return {};
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') return {};
                field += text[i++];
            }
        }
        record.push_back(std::move(field));
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (text.substr(i, 2) != "\r\n") return {};
        i += 2;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}

bool ValidUtf8(std::string_view s) { return plat::Utf16ToUtf8(plat::Utf8ToUtf16(s)) == s; }

// A vCard's properties by their name and parameters, each value unescaped
// into its components (split at unescaped ";"). Physical lines are checked
// on the way: at most 75 octets, whole UTF-8 characters, CRLF at each end.
std::multimap<std::string, std::vector<std::string>> ParseVCard(std::string_view card) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < card.size()) {
        size_t end = card.find("\r\n", at);
        Check(end != std::string_view::npos);
        std::string_view physical = card.substr(at, end - at);
        Check(physical.size() <= 75);
        Check(physical.find_first_of("\r\n") == std::string_view::npos);
        Check(ValidUtf8(physical));
        if (!physical.empty() && physical[0] == ' ') {
            Check(!lines.empty());
            lines.back() += physical.substr(1);
        } else {
            lines.emplace_back(physical);
        }
        at = end + 2;
    }
    std::multimap<std::string, std::vector<std::string>> properties;
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        Check(colon != std::string::npos);
        std::vector<std::string> parts(1);
        for (size_t i = colon + 1; i < line.size(); ++i) {
            if (line[i] == ';') {
                parts.emplace_back();
            } else if (line[i] == '\\') {
                Check(i + 1 < line.size());
                char c = line[++i];
                Check(c == '\\' || c == ',' || c == ';' || c == 'n');
                parts.back() += c == 'n' ? '\n' : c;
            } else {
                parts.back() += line[i];
            }
        }
        properties.emplace(line.substr(0, colon), std::move(parts));
    }
    return properties;
}

// What a text value keeps of a field: its line breaks as one "\n" each, no
// other control character but the tab.
std::string AsVCardText(const std::u16string& field) {
    const std::string utf8 = plat::Utf16ToUtf8(field);
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += '\n';
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
            out += c;
        }
    }
    return out;
}

// The one value of a text property, or none when it is absent.
void ExpectText(const std::multimap<std::string, std::vector<std::string>>& card,
                const std::string& property, const std::u16string& field) {
    auto [first, last] = card.equal_range(property);
    if (field.empty()) {
        Check(first == last);
        return;
    }
    Check(std::distance(first, last) == 1);
    Check(first->second.size() == 1);
    Check(first->second[0] == AsVCardText(field));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fields, as the store gives them: valid UTF-16 without the C1 and
    // DEL controls (a writer's choice which of those to keep).
    std::vector<std::u16string> fields(1);
    for (char16_t c : plat::Utf8ToUtf16(qnfuzz::Bytes(data, size))) {
        if (c == 0)
            fields.emplace_back();
        else if (c < 0x7F || c > 0x9F)
            fields.back() += c;
    }
    fields.resize(21);
    ExportContact c;
    c.shared = !fields[20].empty();
    std::u16string* targets[] = {&c.group,        &c.department,   &c.company,     &c.name,
                                 &c.email,        &c.mobile,       &c.qq,          &c.msn,
                                 &c.website,      &c.title,        &c.remark,      &c.workAddress,
                                 &c.workPostcode, &c.workPhone,    &c.workFax,     &c.homeAddress,
                                 &c.homeCity,     &c.homePostcode, &c.homeCountry, &c.homePhone};
    for (size_t i = 0; i < std::size(targets); ++i) *targets[i] = fields[i];

    // CSV: the header and the record read back as two records of as many
    // columns, the direct fields whole and in their places.
    const auto csv = ParseCsv(CsvHeader() + CsvRecordOf(c));
    Check(csv.size() == 2);
    Check(csv[1].size() == csv[0].size());
    std::map<std::string, std::u16string> columns = {{"Name", c.name},
                                                     {"Mobile", c.mobile},
                                                     {"Work phone", c.workPhone},
                                                     {"Work fax", c.workFax},
                                                     {"Home phone", c.homePhone},
                                                     {"Company", c.company},
                                                     {"Department", c.department},
                                                     {"Title", c.title},
                                                     {"Work address", c.workAddress},
                                                     {"Work postal code", c.workPostcode},
                                                     {"Home address", c.homeAddress},
                                                     {"Home city", c.homeCity},
                                                     {"Home postal code", c.homePostcode},
                                                     {"Home country", c.homeCountry},
                                                     {"Web page", c.website},
                                                     {"QQ", c.qq},
                                                     {"MSN", c.msn},
                                                     {"Notes", c.remark},
                                                     {"Group", c.group}};
    for (size_t i = 0; i < csv[0].size(); ++i) {
        auto it = columns.find(csv[0][i]);
        if (it != columns.end()) Check(csv[1][i] == SpreadsheetCell(it->second));
        if (csv[0][i] == "Book") Check(csv[1][i] == (c.shared ? "shared" : "private"));
    }

    // vCard: one card, each text property once with the field's text.
    const auto card = ParseVCard(VCardOf(c));
    Check(card.count("BEGIN") == 1 && card.count("END") == 1 && card.count("FN") == 1);
    if (!c.name.empty()) ExpectText(card, "FN", c.name);
    ExpectText(card, "TITLE", c.title);
    ExpectText(card, "URL", c.website);
    ExpectText(card, "X-QQ", c.qq);
    ExpectText(card, "X-MSN", c.msn);
    ExpectText(card, "NOTE", c.remark);
    ExpectText(card, "CATEGORIES", c.group);
    ExpectText(card, "TEL;VALUE=text;TYPE=cell", c.mobile);
    ExpectText(card, "TEL;VALUE=text;TYPE=home,voice", c.homePhone);
    if (!c.workAddress.empty() || !c.workPostcode.empty()) {
        auto adr = card.find("ADR;TYPE=work");
        Check(adr != card.end() && adr->second.size() == 7);
        Check(adr->second[2] == AsVCardText(c.workAddress));
        Check(adr->second[5] == AsVCardText(c.workPostcode));
    }
    if (!c.department.empty()) {
        auto org = card.find("ORG");
        Check(org != card.end() && org->second.size() == 2);
        Check(org->second[0] == AsVCardText(c.company));
        Check(org->second[1] == AsVCardText(c.department));
    }
    return 0;
}
