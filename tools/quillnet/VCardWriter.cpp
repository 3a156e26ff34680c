/*
 * Builds the vCard text of one exported contact. Card collects content lines, each folded by
 * FoldVCardLine as it is added; its Text and Structured methods escape UTF-16 values into UTF-8
 * with EscapeVCardText and leave out empty values. VCardOf calls them in a fixed order from BEGIN
 * to END and then takes the finished text out of the Card.
 */
#include "tools/quillnet/VCardWriter.h"

#include <initializer_list>
#include <vector>

#include "platform/Text.h"
#include "tools/quillnet/PersonName.h"

namespace {

constexpr size_t kLineOctets = 75;

// UTF-8 continuation bytes have the form 10xxxxxx, so a cut placed just before one would split a
// character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

class Card {
public:
    // NAME[;PARAMS]:value with a text value; nothing for an empty one.
    void Text(std::string_view property, std::u16string_view value) {
        if (!value.empty()) Line(property, EscapeVCardText(value));
    }
    // A structured value: its components escaped and joined by ";"; nothing
    // when every component is empty.
    void Structured(std::string_view property, std::initializer_list<std::u16string_view> parts,
                    bool always = false) {
        std::string value;
        bool any = false;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (it != parts.begin()) value += ';';
            value += EscapeVCardText(*it);
            // Escaping an empty component gives an empty string, so emptiness is checked on the
            // input. For example, a work address holding only postcode "100000" gives
            // ";;;;;100000;", and one with every component empty writes no line.
            any = any || !it->empty();
        }
        if (any || always) Line(property, value);
    }
    void Line(std::string_view property, std::string_view value) {
        m_out += FoldVCardLine(std::string(property) + ":" + std::string(value));
    }
    // Moves the text out, so it is called once, after END.
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

}  // namespace

std::string EscapeVCardText(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\r' || c == u'\n') {
            out += u"\\n";
            // A CRLF pair yields a single "\n" because its LF is skipped; a lone CR or LF also
            // becomes "\n".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c >= 0x20 || c == u'\t') {
            out += c;
        }
    }
    // Escaping works on UTF-16 units and converts once at the end, so surrogate pairs pass through
    // untouched.
    return plat::Utf16ToUtf8(out);
}

std::string FoldVCardLine(std::string_view line) {
    std::string out;
    size_t limit = kLineOctets;
    // Example: a 160-octet ASCII line gives 75 octets, then a blank and 74 octets, then a blank
    // and the last 11 octets.
    while (line.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && IsContinuation(line[cut])) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = kLineOctets - 1;  // the blank that starts a continuation counts
    }
    out.append(line);
    out += "\r\n";
    return out;
}

std::string VCardOf(const ExportContact& c) {
    Card card;
    card.Line("BEGIN", "VCARD");
    card.Line("VERSION", "4.0");
    const std::vector<std::u16string> addresses = EmailAddresses(c.email);
    // A card must have a formatted name: the first address stands in for none.
    const std::u16string& shown = c.name.empty() && !addresses.empty() ? addresses[0] : c.name;
    card.Line("FN", EscapeVCardText(shown));
    const PersonName name = SplitPersonName(c.name);
    // Passing true means N is written even for an empty name, as "N:;;;;".
    card.Structured("N", {name.family, name.given, u"", u"", u""}, true);
    for (size_t i = 0; i < addresses.size(); ++i)
        card.Text(i == 0 && addresses.size() > 1 ? "EMAIL;PREF=1" : "EMAIL", addresses[i]);
    card.Text("TEL;VALUE=text;TYPE=cell", c.mobile);
    card.Text("TEL;VALUE=text;TYPE=work,voice", c.workPhone);
    card.Text("TEL;VALUE=text;TYPE=work,fax", c.workFax);
    card.Text("TEL;VALUE=text;TYPE=home,voice", c.homePhone);
    // The department is the organisation's second component, left out when
    // there is none.
    if (c.department.empty())
        card.Text("ORG", c.company);
    else
        card.Structured("ORG", {c.company, c.department});
    card.Text("TITLE", c.title);
    card.Structured("ADR;TYPE=work", {u"", u"", c.workAddress, u"", u"", c.workPostcode, u""});
    card.Structured("ADR;TYPE=home",
                    {u"", u"", c.homeAddress, c.homeCity, u"", c.homePostcode, c.homeCountry});
    card.Text("URL", c.website);
    card.Text("X-QQ", c.qq);
    card.Text("X-MSN", c.msn);
    card.Text("NOTE", c.remark);
    card.Text("CATEGORIES", c.group);
    card.Line("END", "VCARD");
    return card.Take();
}
