// MD5 and Base64 from the system's own library, as references for the
// program's implementations: OpenSSL on Linux, the CryptoAPI on Windows.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace qntest {

// Two lower-case digits per byte, high nibble first: 0xA5 gives "a5".
inline std::string HexOf(const unsigned char* bytes, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(kHex[bytes[i] >> 4]);
        hex.push_back(kHex[bytes[i] & 15]);
    }
    return hex;
}

// Lower-case hexadecimal MD5 of the bytes; empty when the library failed.
inline std::string ReferenceMd5Hex(const std::string& bytes) {
    // Larger than the 16 bytes of MD5. length receives how many bytes were written.
    unsigned char digest[64];
#ifdef _WIN32
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    DWORD length = sizeof digest;
    // The calls run in order and stop at the first that fails. Whatever handles were made are
    // released below either way.
    bool ok = CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                                   CRYPT_VERIFYCONTEXT) &&
              CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) &&
              CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()),
                            0) &&
              CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0);
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
#else
    unsigned int length = 0;
    // EVP_Digest returns 1 on success.
    bool ok = EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) == 1;
#endif
    return ok ? HexOf(digest, length) : std::string();
}

// Base64 of the bytes in one line, with padding.
inline std::string ReferenceBase64(const std::string& bytes) {
#ifdef _WIN32
    // Empty input gives an empty string without calling the library. "?" marks a library failure.
    if (bytes.empty()) return {};
    DWORD size = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
    // The first call only asks for the size. The second call's reported size is used to trim the
    // buffer.
    if (!CryptBinaryToStringA(data, DWORD(bytes.size()), flags, nullptr, &size)) return "?";
    std::string out(size, '\0');
    if (!CryptBinaryToStringA(data, DWORD(bytes.size()), flags, out.data(), &size)) return "?";
    out.resize(size);
    return out;
#else
    // Four characters per started group of three bytes, plus one for the terminating null that
    // EVP_EncodeBlock writes. For example, 5 bytes give 4 × 2 + 1 = 9, of which n = 8 are kept.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
#endif
}

}  // namespace qntest
