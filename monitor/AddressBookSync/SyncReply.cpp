#include "monitor/AddressBookSync/SyncReply.h"

#include <cstring>
#include <string_view>

#include "monitor/AddressBookSync/ReplyText.h"
#include "monitor/Files/FileCook.h"
#include "monitor/Files/Log.h"
#include "platform/File.h"

namespace {

// How many bytes of a word whose bits are only the bytes' top bits have theirs set.
inline size_t HighBits(uint64_t word) {
    return size_t(((word >> 7) * 0x0101010101010101ull) >> 56);
}

// The UTF-16 length of well-formed UTF-8: one unit for every byte that is not
// a continuation byte, and one more for each four-byte lead. Eight bytes at a
// time; a malformed text is counted wrong, which the conversion then notices.
size_t CountUtf16Units(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t units = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t continuation = w & ~(w << 1) & kHigh;
        const uint64_t fourByteLead = w & (w << 1) & (w << 2) & (w << 3) & kHigh;
        units += 8 - HighBits(continuation) + HighBits(fourByteLead);
    }
    for (; i < n; ++i) units += ((p[i] & 0xC0) != 0x80) + (p[i] >= 0xF0);
    return units;
}

// Converts the file into `text`, sized `units` beforehand; false when the
// file did not fill exactly that many.
bool ConvertInto(CFileCook& file, int64_t length, size_t units, std::u16string& text) {
    file.Seek(0, plat::File::kBegin);
    text.clear();
    text.resize(units);
    size_t written = 0;
    bool fits = true;
    ReadText(file, length, [&](std::string_view bytes) {
        // The file may have grown in between: never past the counted size.
        const size_t room = units - written;
        if (bytes.size() > room && DecodeUtf8(bytes, nullptr) > room) {
            fits = false;
            return;
        }
        written += DecodeUtf8(bytes, text.data() + written);
    });
    text.resize(written);
    return fits && written == units;
}

// A reply is read in chunks, counted and converted into a text of its exact
// size: the whole file and a growing text are never held together. The count
// assumes well-formed UTF-8; a reply that is not is counted again exactly
// and converted once more.
bool ReadReplyText(const std::u16string& path, std::u16string& text) {
    CFileCook file(kDiskFullNotice);
    if (!file.Open(path, plat::File::kRead)) {
        WRITE_LOGF(u"file open: %s %s\r\n", path, LastErrorText());
        return false;
    }
    const int64_t length = file.GetLength();
    size_t units = 0;
    ReadText(file, length, [&](std::string_view bytes) { units += CountUtf16Units(bytes); });
    if (!ConvertInto(file, length, units, text)) {
        text = std::u16string();
        units = 0;
        file.Seek(0, plat::File::kBegin);
        ReadText(file, length,
                 [&](std::string_view bytes) { units += DecodeUtf8(bytes, nullptr); });
        ConvertInto(file, length, units, text);
    }
    file.Close();
    return true;
}

// From the first "{" to the last "}" (byte-wise the same on UTF-8: neither
// occurs inside a sequence). Without any "}" only the first character stays.
void TrimToBraces(std::u16string& text) {
    if (!text.empty() && text.front() != u'{') {
        size_t open = text.find(u'{');
        if (open != std::u16string::npos) text.erase(0, open);
    }
    size_t close = text.rfind(u'}');
    if (close == std::u16string::npos)
        text.resize(std::min<size_t>(text.size(), 1));
    else if (close + 1 < text.size())
        text.resize(close + 1);
}

}  // namespace

bool ReadSyncReply(const std::u16string& path, bool trimToBraces, SyncReply& reply) {
    std::u16string text;
    if (!ReadReplyText(path, text)) return false;
    if (trimToBraces) TrimToBraces(text);
    ReadEnvelope(CJsonValue::ParseWhole(std::move(text)), reply);
    return true;
}

void ReadEnvelope(const CJsonValue& root, SyncReply& reply) {
    for (const CJsonValue& member : root.Members()) {
        std::u16string_view name = member.Name();
        if (name == u"ret")
            reply.ret = member.AsInt();
        else if (name == u"msg")
            reply.msg = member.AsString();
        else if (name == u"data")
            reply.data = member;
    }
}

