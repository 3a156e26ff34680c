/*
 * Reads the TLS settings from the ini and hands them to the platform TLS stream, holding the
 * process-wide lock through each handshake.
 */
#include "monitor/Mail/TlsClient.h"

#include "platform/Path.h"
#include "platform/Profile.h"

TlsSettings ReadTlsSettings() {
    std::u16string ini = plat::JoinPath(plat::ProgramFolder(), u"sysconfig.ini");
    TlsSettings s;
    // Any value but 0 keeps verification on, and a missing key reads as 1.
    s.verify = plat::GetPrivateProfileInt(u"common", u"tlsverify", 1, ini) != 0;
    s.caFile = plat::GetPrivateProfileString(u"common", u"cafile", u"", ini);
    return s;
}

std::recursive_mutex& TlsLock() {
    // A function-local static is built once, safely across threads, on first use; because it is
    // recursive, a caller that already holds it can still call Connect.
    static std::recursive_mutex lock;
    return lock;
}

CTlsClient::~CTlsClient() { Close(); }

int CTlsClient::Connect(plat::Socket& socket, std::string_view hostName,
                        const TlsSettings& settings) {
    std::lock_guard<std::recursive_mutex> lock(TlsLock());
    plat::TlsOptions options;
    options.verify = settings.verify;
    options.caFile = settings.caFile;
    return m_stream.Connect(socket, hostName, options);
}

int CTlsClient::Read(void* buffer, int length) { return m_stream.Read(buffer, length); }

bool CTlsClient::Write(const void* data, size_t length) { return m_stream.Write(data, length); }

void CTlsClient::Shutdown() { m_stream.Shutdown(); }

void CTlsClient::Close() { m_stream.Close(); }
