// libFuzzer target for the ini reader and writer: any bytes as an ini file are
// read (sections, keys, values) without harm; then a key is written, and it
// reads back as written while every other key keeps the value it had.
//
// The value written is printable ASCII taken from the input, so that it
// survives the file's code page; the blanks and quotes a read trims are kept
// off its ends.
//
// A file with bytes that neither UTF-8 nor the ANSI code page can hold loses
// them to "?" when it is written back: the other keys are compared only for
// files whose text survives its encoding (reported; fuzz/long-runs.md).
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "fuzz/support/FuzzFolder.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"

namespace {

using qnfuzz::Check;
using Values = std::map<std::pair<std::u16string, std::u16string>, std::u16string>;

const char16_t kMissing[] = u"\x01missing";

// Every key's value by section and key, compared as the reader compares
// names (without regard to case); the first of a repeated name wins.
Values ReadAll(const std::u16string& path) {
    Values values;
    for (const auto& section : plat::GetPrivateProfileSectionNames(path))
        for (const auto& key : plat::GetPrivateProfileKeys(section, path))
            values.emplace(std::make_pair(plat::ToLower(section), plat::ToLower(key)),
                           plat::GetPrivateProfileString(section, key, kMissing, path));
    return values;
}

std::u16string ValueFrom(const uint8_t* data, size_t size) {
    std::u16string value;
    for (size_t i = 0; i < size && value.size() < 24; ++i)
        if (data[i] >= 0x21 && data[i] < 0x7F && data[i] != '"' && data[i] != '\'')
            value += char16_t(data[i]);
        else if (data[i] == ' ' && !value.empty())
            value += u' ';
    while (!value.empty() && value.back() == u' ') value.pop_back();
    return value;
}

// Whether the bytes read back the same after a decoding and an encoding,
// as UTF-8 or else in the ANSI code page.
bool SurvivesItsEncoding(std::string_view bytes) {
    if (plat::Utf16ToUtf8(plat::Utf8ToUtf16(bytes)) == bytes) return true;
    std::u16string text;
    std::string back;
    return plat::MultiByteToWide(plat::CP_GBK, bytes, text) &&
           plat::WideToMultiByte(plat::CP_GBK, text, back) && back == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::u16string path = plat::JoinPath(qnfuzz::ProgramFolderWith({}), u"fuzz.ini");
    Check(plat::WriteFile(path, qnfuzz::Bytes(data, size)));
    Values before = ReadAll(path);
    plat::GetPrivateProfileInt(u"a", u"b", 7, path);

    const std::u16string value = ValueFrom(data + size / 2, size - size / 2);
    Check(plat::WritePrivateProfileString(u"QnFuzz", u"Written", value, path));
    Check(plat::GetPrivateProfileString(u"qnfuzz", u"WRITTEN", kMissing, path) == value);

    Values after = ReadAll(path);
    before.erase({u"qnfuzz", u"written"});
    after.erase({u"qnfuzz", u"written"});
    if (SurvivesItsEncoding(qnfuzz::Bytes(data, size))) Check(after == before);
    return 0;
}
