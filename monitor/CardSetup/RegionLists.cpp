/*
 * Reads the province and city lists from two XML files with a small reader and answers lookups on
 * them. XmlChildren skips declarations and comments to the document element. For each child it
 * then takes the trimmed, unescaped text and one attribute through AttributeOf, converted to
 * UTF-16. ReadRegionLists turns those attribute values into ids, and CitiesOf, ProvinceId and
 * ProvinceOfCity search the lists in file order. CityNamesMatch lets a written city name leave out
 * a city-level ending.
 */
#include "monitor/CardSetup/RegionLists.h"

#include <cstdlib>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

// Encodes a code point in one to four UTF-8 bytes: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
// 0x29). Values of 0x110000 and above add nothing.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Entities of the five predefined names and numeric character references.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t end = s.find(';', i);
        // An "&" with no ";" after it is copied with the rest of the text as it stands.
        if (end == std::string_view::npos) {
            out += s.substr(i);
            break;
        }
        const std::string_view name = s.substr(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (!name.empty() && name[0] == '#') {
            // "#x41" is read in base 16 and "#65" in base 10; both give 0x41.
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const unsigned long code =
                std::strtoul(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
            AppendUtf8(out, code);
        } else {
            // An unknown name is kept as written, ";" included.
            out += s.substr(i, end - i + 1);
        }
        // The loop's ++i then steps past the ";".
        i = end;
    }
    return out;
}

std::string Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

// Past declarations, comments and processing instructions.
size_t SkipMarkup(std::string_view xml, size_t at) {
    // Returns the position of the next "<" that starts an element or an end tag, or the text's
    // size when there is none.
    while (at < xml.size()) {
        at = xml.find('<', at);
        if (at == std::string_view::npos) return xml.size();
        // A comment ends only at "-->", so a ">" inside it does not end it early.
        if (xml.compare(at, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", at);
            at = end == std::string_view::npos ? xml.size() : end + 3;
        } else if (xml.compare(at, 2, "<?") == 0 || xml.compare(at, 2, "<!") == 0) {
            const size_t end = xml.find('>', at);
            at = end == std::string_view::npos ? xml.size() : end + 1;
        } else {
            return at;
        }
    }
    return at;
}

std::string AttributeOf(std::string_view tag, std::string_view attribute) {
    size_t at = 0;
    while ((at = tag.find(attribute, at)) != std::string_view::npos) {
        // The match must follow a blank, so searching "ID" in `c PID="3" ID="5"` skips the "ID"
        // inside "PID" and returns "5".
        const bool start = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' ||
                                      tag[at - 1] == '\n' || tag[at - 1] == '\r');
        size_t p = at + attribute.size();
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
        if (start && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                // The value ends at the same quote that opened it. A value with no closing quote
                // is skipped and the search goes on.
                const size_t end = tag.find(tag[p], p + 1);
                if (end != std::string_view::npos) return Unescape(tag.substr(p + 1, end - p - 1));
            }
        }
        at += attribute.size();
    }
    return {};
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> XmlChildren(std::string_view xml,
                                                                   std::string_view attribute) {
    std::vector<std::pair<std::u16string, std::u16string>> children;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    size_t at = SkipMarkup(xml, 0);  // the document element
    size_t rootEnd = xml.find('>', at);
    // A self-closing document element has no children, so the result stays empty.
    if (rootEnd == std::string_view::npos || xml[rootEnd - 1] == '/') return children;
    at = rootEnd + 1;
    while (true) {
        at = SkipMarkup(xml, at);
        // At this level the first end tag is the document element's own, which ends the list.
        if (at >= xml.size() || xml.compare(at, 2, "</") == 0) break;
        const size_t tagEnd = xml.find('>', at);
        if (tagEnd == std::string_view::npos) break;
        std::string_view tag = xml.substr(at + 1, tagEnd - at - 1);
        const bool empty = !tag.empty() && tag.back() == '/';
        std::string text;
        size_t next = tagEnd + 1;
        if (!empty) {
            // The text runs to the next "</", so each child is read as holding text only. A
            // self-closing child gets empty text.
            const size_t close = xml.find("</", next);
            if (close == std::string_view::npos) break;
            text = Trim(Unescape(xml.substr(next, close - next)));
            const size_t closeEnd = xml.find('>', close);
            next = closeEnd == std::string_view::npos ? xml.size() : closeEnd + 1;
        }
        // A child lacking the attribute is still listed, with an empty value.
        children.emplace_back(plat::Utf8ToUtf16(text),
                              plat::Utf8ToUtf16(AttributeOf(tag, attribute)));
        at = next;
    }
    return children;
}

RegionLists ReadRegionLists(const std::u16string& provincesPath, const std::u16string& citiesPath) {
    RegionLists lists;
    std::string bytes;
    if (plat::ReadFile(provincesPath, bytes))
        for (auto& [name, id] : XmlChildren(bytes, "ID"))
            lists.provinces.push_back({std::atoi(plat::Utf16ToUtf8(id).c_str()), std::move(name)});
    // Emptied so the cities file is read into a fresh buffer.
    bytes.clear();
    if (plat::ReadFile(citiesPath, bytes))
        for (auto& [name, pid] : XmlChildren(bytes, "PID"))
            lists.cities.push_back({std::atoi(plat::Utf16ToUtf8(pid).c_str()), std::move(name)});
    return lists;
}

RegionLists LoadRegionLists() {
    // Both files sit in the folder language/cn/PCD_Data below the program folder.
    const std::u16string folder =
        plat::JoinPath({plat::ProgramFolder(), u"language", u"cn", u"PCD_Data"});
    return ReadRegionLists(plat::JoinPath(folder, u"Provinces.xml"),
                           plat::JoinPath(folder, u"Cities.xml"));
}

std::vector<std::u16string> RegionLists::CitiesOf(int provinceId) const {
    std::vector<std::u16string> names;
    for (const RegionEntry& c : cities)
        if (c.id == provinceId) names.push_back(c.name);
    return names;
}

namespace {

// The endings of a city-level name that people leave out when they write it:
// "南京市" is "南京", "大兴安岭地区" "大兴安岭", "兴安盟" "兴安". Districts and
// counties keep theirs ("朝阳区" is not "朝阳市").
constexpr std::u16string_view kCitySuffixes[] = {u"自治州", u"地区", u"市", u"盟", u"州"};

std::u16string_view WithoutSuffix(std::u16string_view name) {
    // The first matching ending in list order wins, so 自治州 is tried before 州. A name no longer
    // than the ending, such as 市 alone, is kept whole.
    for (std::u16string_view suffix : kCitySuffixes)
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return name.substr(0, name.size() - suffix.size());
    return name;
}

// An autonomous prefecture named with its peoples ("延边朝鲜族自治州") is
// written by its place name alone ("延边", "延边州").
bool IsPrefectureOf(std::u16string_view listed, std::u16string_view stem) {
    // The listed name must be longer than the stem plus the three-character 自治州, start with the
    // stem and have 族 after it. For "延边朝鲜族自治州" (eight characters) and "延边", 8 > 5 and 族 is at
    // index 4.
    return listed.ends_with(u"自治州") && listed.size() > stem.size() + 3 &&
           listed.starts_with(stem) && listed.find(u'族', stem.size()) != std::u16string_view::npos;
}

}  // namespace

bool CityNamesMatch(std::u16string_view listed, std::u16string_view written) {
    if (listed == written) return true;
    if (written.empty()) return false;
    // "杭州" is "杭州市"'s place name as it stands; "延边州" has its ending.
    for (std::u16string_view name : {written, WithoutSuffix(written)}) {
        // A one-character remainder such as the 南 of "南市" is too short to match anything.
        if (name.size() < 2) continue;  // a place name has two characters at least
        const std::u16string_view listedStem = WithoutSuffix(listed);
        // Only a listed name that loses an ending can match this way. "朝阳区" keeps its whole name
        // and needs exact equality.
        if (listedStem != listed && listedStem == name) return true;
        if (IsPrefectureOf(listed, name)) return true;
    }
    return false;
}

std::u16string RegionLists::ProvinceOfCity(std::u16string_view city) const {
    const RegionEntry* found = nullptr;
    // The name as written wins over a name that only matches without its ending.
    for (const RegionEntry& c : cities)
        if (c.name == city) {
            found = &c;
            break;
        }
    if (!found)
        for (const RegionEntry& c : cities)
            if (CityNamesMatch(c.name, city)) {
                found = &c;
                break;
            }
    if (found)
        for (const RegionEntry& p : provinces)
            if (p.id == found->id) return p.name;
    return u"";
}

int RegionLists::ProvinceId(std::u16string_view name) const {
    for (const RegionEntry& p : provinces)
        if (p.name == name) return p.id;
    return -1;
}
