/*
 * Chooses and reads the stored form of a password: sealed with the platform's per-user data
 * protection where it exists, kept as the prefix plus lowercase hex, otherwise the mask.
 * StorePassword picks the form on write, and OpenStoredPassword tells the forms apart with
 * IsSealedPassword and reverses whichever one it finds.
 */
#include "monitor/Account/SavedPassword.h"

#include "monitor/Account/PasswordMask.h"
#include "monitor/Files/Log.h"
#include "platform/DataProtection.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMinSealedText = 32;

std::u16string Hex(const std::string& bytes) {
    std::u16string text;
    text.reserve(kSealedPasswordPrefix.size() + bytes.size() * 2);
    text += kSealedPasswordPrefix;
    for (unsigned char b : bytes) text += plat::Format(u"%02x", b);
    return text;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// False for anything but pairs of lowercase hexadecimal digits.
bool FromHex(std::u16string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.assign(text.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = char(high * 16 + low);
    }
    return true;
}

}  // namespace

bool IsSealedPassword(std::u16string_view stored) {
    // Requires 32 characters as well as the prefix, so a shorter text that starts with the prefix
    // is read as plain.
    return stored.size() >= kMinSealedText && stored.starts_with(kSealedPasswordPrefix);
}

std::u16string StorePassword(std::u16string_view account, std::u16string_view password) {
    if (plat::UserDataProtectionAvailable()) {
        std::string sealed, plain = plat::Utf16ToUtf8(password);
        const bool done = plat::ProtectForUser(plain, plat::Utf16ToUtf8(account), sealed);
        // The plain copy is wiped once sealing has used it, whether or not sealing succeeded.
        std::fill(plain.begin(), plain.end(), '\0');
        if (done) return Hex(sealed);
        WRITE_LOGF(u"password not sealed, err:%d; saved masked\r\n", int(plat::GetLastError()));
    }
    return MaskPassword(account, password);
}

bool OpenStoredPassword(std::u16string_view account, std::u16string_view stored,
                        std::u16string& password) {
    password.clear();
    // Masked and plain values both go through UnmaskPassword, which cannot fail.
    if (!IsSealedPassword(stored)) {
        password = UnmaskPassword(account, stored);
        return true;
    }
    std::string sealed, plain;
    // An odd length or any character outside 0-9 and a-f after the prefix fails before unsealing
    // is tried; the account is the same extra entropy that was used when sealing.
    if (!FromHex(stored.substr(kSealedPasswordPrefix.size()), sealed) ||
        !plat::UnprotectForUser(sealed, plat::Utf16ToUtf8(account), plain)) {
        WRITE_LOGF(u"saved password of %s not opened, err:%d\r\n", account,
                   int(plat::GetLastError()));
        // The password was cleared on entry, so a failure leaves it empty.
        return false;
    }
    password = plat::Utf8ToUtf16(plain);
    std::fill(plain.begin(), plain.end(), '\0');
    return true;
}
