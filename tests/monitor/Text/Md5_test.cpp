/*
 * Checks the MD5 code against the RFC 1321 test vectors and a reference implementation, both as
 * the Md5Init, Md5Update…, Md5Final sequence and as a one-shot Md5Digest call. Md5Hex is checked
 * to hash the UTF-8 form of UTF-16 text and to return lowercase hex. MakePcode is checked against
 * a hash built from the two hex digests. Md5Final must leave the context all zero bytes.
 */
#include "monitor/Text/Md5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "support/ReferenceCodecs.h"

namespace {

using qntest::ReferenceMd5Hex;

// Gives 32 lowercase hex characters, high nibble first, so raw digests compare with
// ReferenceMd5Hex strings; a byte 0xd4 becomes "d4".
std::string RawToHex(const uint8_t digest[16]) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

std::string RandomBytes(std::mt19937& rng, size_t n) {
    std::string s(n, '\0');
    // Each byte keeps only the low byte of a 32-bit draw.
    for (auto& c : s) c = char(rng());
    return s;
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char16_t* text;
        const char16_t* digest;
    } cases[] = {
        {u"", u"d41d8cd98f00b204e9800998ecf8427e"},
        {u"a", u"0cc175b9c0f1b6a831c399e269772661"},
        {u"abc", u"900150983cd24fb0d6963f7d28e17f72"},
        {u"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
        {u"abcdefghijklmnopqrstuvwxyz", u"c3fcd3d76192e4007dfb496cca67e13b"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         u"d174ab98d277d9f5a5611c2c9f419d9f"},
        {u"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         u"0",
         u"57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.digest, Md5Hex(c.text)) << plat::Utf16ToUtf8(c.text);
}

// Every split of the input into update calls, across block boundaries, gives the
// one-shot digest of the reference implementation.
TEST(Md5, IncrementalMatchesReferenceOnRandomInput) {
    // A fixed seed repeats the same lengths, bytes and splits on every run, so a failure
    // reproduces.
    std::mt19937 rng(1321);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    // Lengths 0 to 200 cover every offset in the first few 64-byte blocks; the extras sit on and
    // beside multiples of 64, plus one large input.
    lengths.insert(lengths.end(), {447, 448, 511, 512, 513, 4095, 4096, 4097, 100000});
    for (size_t n : lengths) {
        std::string bytes = RandomBytes(rng, n);
        Md5Context context;
        Md5Init(context);
        size_t done = 0;
        while (done < n) {
            // Steps run from 0 to 129, so some updates pass no bytes and others span two 64-byte
            // blocks; the min keeps the last step inside n.
            size_t step = std::min<size_t>(n - done, rng() % 130);
            Md5Update(context, bytes.data() + done, step);
            done += step;
        }
        uint8_t digest[16];
        Md5Final(digest, context);
        ASSERT_EQ(ReferenceMd5Hex(bytes), RawToHex(digest)) << "length " << n;

        uint8_t oneShot[16];
        Md5Digest(bytes.data(), n, oneShot);
        ASSERT_EQ(ReferenceMd5Hex(bytes), RawToHex(oneShot)) << "length " << n;
    }
}

TEST(Md5, FinalWipesTheContext) {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, "secret password", 15);
    uint8_t digest[16];
    Md5Final(digest, context);
    // Reads the context as raw bytes, every one of which must be zero after Md5Final.
    const auto* p = reinterpret_cast<const unsigned char*>(&context);
    for (size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(0, p[i]) << "byte " << i;
}

// The sync code signs UTF-8: a CJK character is its three UTF-8 bytes, not its
// UTF-16 code unit and not its GBK code.
TEST(Md5, HexHashesUtf8) {
    EXPECT_EQ(plat::Utf8ToUtf16(ReferenceMd5Hex("\xE4\xB8\xAD")), Md5Hex(u"中"));
    // The other two byte strings are the UTF-16 code unit and the GBK code; each must give a
    // different digest.
    EXPECT_NE(plat::Utf8ToUtf16(ReferenceMd5Hex(std::string("\x2D\x4E", 2))), Md5Hex(u"中"));
    EXPECT_NE(plat::Utf8ToUtf16(ReferenceMd5Hex("\xD6\xD0")), Md5Hex(u"中"));

    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::u16string text;
        for (int i = 0, n = int(rng() % 40); i < n; ++i)
            text.push_back(char16_t(rng() % 3 == 0 ? 0x4E00 + rng() % 0x5000 : 32 + rng() % 95));
        std::u16string hex = Md5Hex(text);
        ASSERT_EQ(plat::Utf8ToUtf16(ReferenceMd5Hex(plat::Utf16ToUtf8(text))), hex);
        for (char16_t c : hex) ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    }
}

TEST(Md5, PcodeHashesTheTwoHexDigestsConcatenated) {
    struct Case {
        const char* account;
        const char* password;
    } cases[] = {
        {"zhang.wei@example.com.cn", "Passw0rd!"}, {"李娜@示例.中国", "密码123"}, {"", ""}};
    for (const auto& c : cases) {
        // Expected value: the MD5 of the account's hex digest followed by the password's, all over
        // UTF-8; the empty pair hashes two empty-input digests.
        std::string expected = ReferenceMd5Hex(ReferenceMd5Hex(c.account) + ReferenceMd5Hex(c.password));
        EXPECT_EQ(plat::Utf8ToUtf16(expected),
                  MakePcode(plat::Utf8ToUtf16(c.account), plat::Utf8ToUtf16(c.password)))
            << c.account;
    }
    // Order matters: account first.
    EXPECT_NE(MakePcode(u"a@b.c", u"x"), MakePcode(u"x", u"a@b.c"));
}

}  // namespace
