#include "platform/win/CertTrust.h"

#include <cstdio>
#include <cstring>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/win/WinString.h"

namespace plat::win {

namespace {

// Builds the chain with `engine` (0: the system's) and checks it as a server's.
DWORD VerifyWith(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, const std::wstring& host) {
    CERT_CHAIN_PARA params = {};
    params.cbSize = sizeof params;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!::CertGetCertificateChain(engine, certificate, nullptr, certificate->hCertStore, &params,
                                   0, nullptr, &chain))
        return ::GetLastError();
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof status;
    BOOL checked = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status);
    DWORD result = checked ? status.dwError : ::GetLastError();
    if (!checked && result == 0) result = DWORD(TRUST_E_FAIL);
    // Fail closed: a policy check that could not run, or a chain the engine
    // itself marks as not trusted, is never taken for a trusted server.
    constexpr DWORD kUntrusted = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                                 CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_NOT_TIME_VALID |
                                 CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_CYCLIC;
    if (result == 0 && (chain->TrustStatus.dwErrorStatus & kUntrusted))
        result = DWORD(CERT_E_UNTRUSTEDROOT);
    ::CertFreeCertificateChain(chain);
    return result;
}

// The certificates of a PEM file in a store of their own; null when none.
HCERTSTORE LoadPem(std::u16string_view path) {
    std::string text;
    if (!ReadFile(path, text)) return nullptr;
    HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (!store) return nullptr;
    const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    int added = 0;
    for (size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
        size_t stop = text.find(end, at);
        if (stop == std::string::npos) break;
        std::string pem = text.substr(at, stop + end.size() - at);
        at = stop + end.size();
        DWORD size = 0;
        if (!::CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER,
                                    nullptr, &size, nullptr, nullptr))
            continue;
        std::string der(size, '\0');
        ::CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER,
                               reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
        if (::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                               reinterpret_cast<const BYTE*>(der.data()), size,
                                               CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
            ++added;
    }
    if (added == 0) {
        ::CertCloseStore(store, 0);
        return nullptr;
    }
    return store;
}

std::u16string TextOf(DWORD code) {
    std::u16string text;
    if (!SystemErrorMessage(code, text)) {
        char buf[32];
        snprintf(buf, sizeof buf, "error 0x%08lX", static_cast<unsigned long>(code));
        return std::u16string(buf, buf + strlen(buf));
    }
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    return text;
}

}  // namespace

DWORD CheckServerChain(PCCERT_CONTEXT certificate, std::u16string_view host,
                       std::u16string_view caFile, std::u16string& why) {
    std::wstring name = Wide(host);
    DWORD verdict = VerifyWith(nullptr, certificate, name);
    if (verdict != 0 && !caFile.empty() &&
        (verdict == DWORD(CERT_E_UNTRUSTEDROOT) || verdict == DWORD(CERT_E_CHAINING))) {
        // The file's CAs as the only roots of a second chain: an addition to the
        // system's roots, which the first chain already tried.
        HCERTSTORE roots = LoadPem(caFile);
        if (!roots) {
            why = u"cafile not loaded: " + std::u16string(caFile);
            return ERROR_FILE_NOT_FOUND;
        }
        CERT_CHAIN_ENGINE_CONFIG config = {};
        // The structure as Windows 7 knows it (built for that version): every
        // later version, and Wine, takes that size with an exclusive root.
        config.cbSize = sizeof config;
        config.hExclusiveRoot = roots;
        HCERTCHAINENGINE engine = nullptr;
        if (::CertCreateCertificateChainEngine(&config, &engine)) {
            verdict = VerifyWith(engine, certificate, name);
            ::CertFreeCertificateChainEngine(engine);
        } else {
            verdict = ::GetLastError();
        }
        ::CertCloseStore(roots, 0);
    }
    if (verdict != 0) why = u"server not trusted: " + TextOf(verdict);
    return verdict;
}

}  // namespace plat::win
