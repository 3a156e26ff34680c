/*
 * Writes JSON text as it is built. m_counts holds one value count per open object or array, and
 * BeforeValue uses it to place commas and indentation. m_afterKey keeps a value on its key's line.
 * Callers must pair each Begin with its End and give a Key before each value in an object, since
 * the writer keeps no record of which kind of container is open.
 */
#include "tools/quillnet/JsonWriter.h"

#include <cstdio>

#include "platform/Text.h"

namespace quillnet {

std::string JsonQuote(std::u16string_view text) {
    const std::string utf8 = plat::Utf16ToUtf8(text);
    std::string out = "\"";
    // Escaping runs over the UTF-8 bytes. Bytes of 0x80 and above are copied unchanged, and
    // multibyte sequences never contain the ASCII bytes matched here.
    for (const char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void JsonWriter::Indent() {
    m_out += '\n';
    // The indentation is two blanks for each open object or array.
    m_out.append(m_counts.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_counts.empty()) return;
    // The post-increment leaves the first value of a container without a comma and gives one to
    // each later value. A value at the top level, outside any container, gets neither a comma nor
    // a line end.
    if (m_counts.back()++ > 0) m_out += ',';
    Indent();
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    m_out += JsonQuote(plat::Utf8ToUtf16(name));
    m_out += ": ";
    m_afterKey = true;
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    m_out += bracket;
    m_counts.push_back(0);
}

void JsonWriter::Close(char bracket) {
    // This reads back(), so it must follow a matching Open. An empty container closes on its own
    // line as "[]" or "{}". Otherwise, the bracket goes on a new line indented for the parent,
    // because the count was already popped.
    const size_t count = m_counts.back();
    m_counts.pop_back();
    if (count > 0) Indent();
    m_out += bracket;
}

void JsonWriter::String(std::u16string_view text) {
    BeforeValue();
    m_out += JsonQuote(text);
}

void JsonWriter::Number(long long value) {
    BeforeValue();
    m_out += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    m_out += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    m_out += "null";
}

// The line end is added only to a finished document.
std::string JsonWriter::Text() const { return m_counts.empty() ? m_out + "\n" : m_out; }

}  // namespace quillnet
