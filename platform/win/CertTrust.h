// The check of a server's certificate chain shared by the TLS stream and the
// HTTP client: the chain against the system's roots (and, when one is named, the
// CA certificates of a PEM file as further roots) and the host name.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinApi.h"
#include <wincrypt.h>

namespace plat::win {

// 0 when the server is trusted, else the system's verdict (CERT_E_..., or the
// last error when the check could not be made), with its text in `why`.
DWORD CheckServerChain(PCCERT_CONTEXT certificate, std::u16string_view host,
                       std::u16string_view caFile, std::u16string& why);

}  // namespace plat::win
