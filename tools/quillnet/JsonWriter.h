// A JSON document written as it is built, indented two blanks a level, UTF-8
// from UTF-16 texts: what the commands' --json forms print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnet {

class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name of the next member of the open object.
    void Key(std::string_view name);

    void String(std::u16string_view text);
    void Number(long long value);
    void Bool(bool value);
    void Null();

    // The document so far, with a line end after a finished one.
    std::string Text() const;

private:
    void Open(char bracket);
    void Close(char bracket);
    // Separator and indentation before a value; none right after a key.
    void BeforeValue();
    void Indent();

    std::string m_out;
    std::vector<size_t> m_counts;  // values in each open object or array
    bool m_afterKey = false;
};

// A JSON string literal of a UTF-16 text, in UTF-8: quotes, backslashes and
// control characters escaped, everything else as it is.
std::string JsonQuote(std::u16string_view text);

}  // namespace quillnet
