/*
 * Masks a password for login.db by XOR with a key taken from the account, and reverses the mask.
 * Both directions derive the same 16-byte key, so unmasking needs only the account and the stored
 * text.
 */
#include "monitor/Account/PasswordMask.h"

#include <algorithm>
#include <string>

#include "monitor/Text/Md5.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMaskBytes = 16;

void AccountKey(std::u16string_view account, uint8_t key[kMaskBytes]) {
    std::string bytes = plat::Utf16ToUtf8(account);
    std::reverse(bytes.begin(), bytes.end());
    Md5Digest(bytes.data(), bytes.size(), key);
}

// 0-9, then 10-35 for the letters of either case, 0 for anything else.
unsigned HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 0;
}

}  // namespace

std::u16string MaskPassword(std::u16string_view account, std::u16string_view password) {
    uint8_t key[kMaskBytes];
    AccountKey(account, key);
    const std::string plain = plat::Utf16ToUtf8(password);
    // A 3-byte password gives a 16-byte buffer: bytes 0-2 hold key XOR password and bytes 3-15 the
    // key alone, 32 hex characters in all; a 20-byte password leaves bytes 16-19 unmasked, 40
    // characters.
    std::string buffer(std::max(plain.size(), kMaskBytes), '\0');
    for (size_t i = 0; i < kMaskBytes; ++i) buffer[i] = char(buffer[i] ^ key[i]);
    for (size_t i = 0; i < plain.size(); ++i) buffer[i] = char(buffer[i] ^ plain[i]);
    std::u16string text;
    text.reserve(buffer.size() * 2);
    for (unsigned char b : buffer) text += plat::Format(u"%02x", b);
    return text;
}

std::u16string UnmaskPassword(std::u16string_view account, std::u16string_view stored) {
    // Shorter texts come back after a round trip through UTF-8.
    if (stored.size() < 2 * kMaskBytes) return plat::Utf8ToUtf16(plat::Utf16ToUtf8(stored));
    std::string bytes(stored.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((HexValue(stored[2 * i]) * 16 + HexValue(stored[2 * i + 1])) & 0xFF);
    uint8_t key[kMaskBytes];
    AccountKey(account, key);
    // XOR with the same key turns the 3-byte example back into the password followed by 13 zero
    // bytes.
    for (size_t i = 0; i < kMaskBytes; ++i) bytes[i] = char(bytes[i] ^ key[i]);
    // The padding zeros end the password.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return plat::Utf8ToUtf16(bytes);
}
