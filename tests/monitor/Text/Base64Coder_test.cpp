/*
 * Tests CBase64Coder against the RFC 4648 vectors and a reference encoder, for text, raw bytes and
 * decoding. Encoded and Plain copy the coder's buffers using their reported lengths, so embedded
 * NULs and a wrong terminator are still caught byte for byte. Other tests cover a coder reused
 * across inputs of very different lengths, padding by remainder, the characters decoding skips,
 * and where decoding stops.
 */
#include "monitor/Text/Base64Coder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "support/ReferenceCodecs.h"

namespace {

using qntest::ReferenceBase64;

std::string Encoded(const CBase64Coder& coder) {
    return std::string(coder.GetEncodedBuffer(), size_t(coder.GetEncodedLength()));
}

std::string Plain(const CBase64Coder& coder) {
    return std::string(reinterpret_cast<const char*>(coder.GetPlainBuffer()),
                       size_t(coder.GetPlainLength()));
}

TEST(Base64Coder, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        CBase64Coder coder;
        // EncodeText also records the plain length, which is checked below against the input's
        // strlen.
        coder.EncodeText(c.plain);
        ASSERT_NE(nullptr, coder.GetEncodedBuffer()) << c.plain;
        EXPECT_STREQ(c.encoded, coder.GetEncodedBuffer()) << c.plain;
        EXPECT_EQ(int(std::strlen(c.encoded)), coder.GetEncodedLength());
        EXPECT_EQ(int(std::strlen(c.plain)), coder.GetPlainLength());
    }
}

TEST(Base64Coder, NullTextLeavesTheCoderAlone) {
    CBase64Coder coder;
    // A null text is ignored: no buffer is made and the length stays 0.
    coder.EncodeText(nullptr);
    EXPECT_EQ(nullptr, coder.GetEncodedBuffer());
    EXPECT_EQ(0, coder.GetEncodedLength());
}

TEST(Base64Coder, LongInputIsOneUnbrokenLine) {
    std::string input(5000, '\0');
    for (size_t i = 0; i < input.size(); ++i) input[i] = char('a' + i % 26);
    CBase64Coder coder;
    coder.EncodeText(input.c_str());
    // 5000 bytes are 1666 full groups with 2 left over, padded into one more group, so 1667 × 4 =
    // 6668 characters.
    ASSERT_EQ(6668, coder.GetEncodedLength());
    EXPECT_EQ(6668u, std::strlen(coder.GetEncodedBuffer()));
    // No line breaks are inserted, however long the output.
    EXPECT_EQ(nullptr, std::strpbrk(coder.GetEncodedBuffer(), "\r\n"));
    EXPECT_EQ(ReferenceBase64(input), coder.GetEncodedBuffer());
}

// One coder reused for inputs of every length, long and short in turn: the
// buffers grow, are cleared on each call, and the text stays NUL-terminated.
TEST(Base64Coder, ReusedCoderMatchesReferenceOnRandomBytes) {
    std::mt19937 rng(4648);
    CBase64Coder coder;
    for (int round = 0; round < 400; ++round) {
        // Odd rounds take fewer than 20 bytes and even rounds up to 8999, so short inputs follow
        // long ones and nothing may carry over from the previous call.
        size_t n = round % 2 ? rng() % 20 : rng() % 9000;
        std::string bytes(n, '\0');
        for (auto& c : bytes) c = char(rng());
        // Random bytes include zeros, which EncodeText could not take.
        coder.EncodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), uint32_t(n));
        ASSERT_EQ(ReferenceBase64(bytes), Encoded(coder)) << "length " << n;
        // The encoded text ends with a NUL exactly at its reported length.
        ASSERT_EQ(size_t(coder.GetEncodedLength()), std::strlen(coder.GetEncodedBuffer()));
        // After encoding, the plain buffer holds the input bytes.
        ASSERT_EQ(bytes, Plain(coder));
    }
}

TEST(Base64Coder, PaddingByRemainder) {
    struct Case {
        std::string bytes;
        const char* encoded;
    } cases[] = {{std::string("\0\0\0", 3), "AAAA"},
                 {std::string("\xff\xff", 2), "//8="},
                 {std::string("\xfb", 1), "+w=="},
                 {std::string("\0", 1), "AA=="}};
    // Three bytes fill one group with no padding, two bytes leave one '=' and one byte leaves two.
    for (const auto& c : cases) {
        CBase64Coder coder;
        coder.EncodeBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                          uint32_t(c.bytes.size()));
        EXPECT_STREQ(c.encoded, coder.GetEncodedBuffer());
    }
}

TEST(Base64Coder, DecodesWhatItEncodesSkippingLineBreaksAndBlanks) {
    std::mt19937 rng(99);
    CBase64Coder encoder, decoder;
    for (int round = 0; round < 200; ++round) {
        size_t n = rng() % 600;
        std::string bytes(n, '\0');
        for (auto& c : bytes) c = char(rng());
        encoder.EncodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), uint32_t(n));
        std::string text = Encoded(encoder);
        // Sprinkle the characters the decoder skips (codes 7 to 13 and blank).
        std::string noisy;
        for (char c : text) {
            noisy.push_back(c);
            // About one character in five is followed by one of the eight skipped characters.
            if (rng() % 5 == 0) noisy.push_back(" \a\b\t\n\v\f\r"[rng() % 8]);
        }
        // The decoder is a separate coder, reused across rounds like the encoder.
        decoder.DecodeText(noisy.c_str());
        ASSERT_EQ(bytes, Plain(decoder)) << "length " << n;
    }
}

TEST(Base64Coder, DecodingStopsAtTheFirstForeignCharacter) {
    struct Case {
        const char* text;
        std::string plain;
    } cases[] = {{"Zm9vYmFy", "foobar"}, {"Zm9v\x06YmFy", "foo"}, {"Zm9=YmFy", "fo"},
                 {"Zm9vY", "foo"},       {"Zm9vYg", "foob"},      {"", ""}};
    // A character outside both the alphabet and the skipped set, such as a low control code or
    // '=', stops decoding. Whole bytes from the characters read so far are kept: "Zm9" gives "fo",
    // "Yg" gives "b" and a lone "Y" gives nothing.
    for (const auto& c : cases) {
        CBase64Coder coder;
        coder.DecodeText(c.text);
        EXPECT_EQ(c.plain, Plain(coder)) << c.text;
    }
}

}  // namespace
