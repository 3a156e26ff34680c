/*
 * Builds the text report of a compose window's fields and writes it to a file. FieldReport gives
 * one line for each field whose handle is set, with the field's text escaped by Escaped.
 * WriteFieldReport writes that text to a ".part" file and then moves it onto the target path.
 */
#include "tools/winstandins/FieldReport.h"

#include "platform/File.h"
#include "platform/Text.h"

namespace standin {

namespace {

std::string Escaped(plat::HWND field) {
    std::string out;
    // Working on UTF-8 bytes is enough, because bytes inside multi-byte characters are all 0x80 or
    // above and never match these three.
    for (char c : plat::Utf16ToUtf8(plat::GetWindowText(field))) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string FieldReport(const mailprog::ComposeWindow& c) {
    std::string out;
    const std::pair<const char*, plat::HWND> fields[] = {
        {"To", c.to}, {"Cc", c.cc}, {"Bcc", c.bcc}, {"Subject", c.subjectEdit}, {"Body", c.body}};
    for (const auto& [name, field] : fields)
        if (field) out += std::string(name) + ": " + Escaped(field) + "\n";
    return out;
}

bool WriteFieldReport(const mailprog::ComposeWindow& c, const std::u16string& path) {
    // Written beside and moved in, so that a reader never sees half a report.
    const std::u16string part = path + u".part";
    if (!plat::WriteFile(part, FieldReport(c))) return false;
    // If the move fails, false is returned and the ".part" file is left in place.
    plat::DeleteFile(path);
    return plat::MoveFile(part, path);
}

}  // namespace standin
