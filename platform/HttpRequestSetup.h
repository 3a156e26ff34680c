// What a request is told before it goes out (its session options, where it
// goes, its header lines), kept alike by every backend of HttpRequest: the
// setters, Open and AddHeader fill it and check their input here, and the
// backend's transport only reads it. A backend's HttpRequest::Impl derives
// from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/HttpRequest.h"

namespace plat {

// Where a request goes.
struct HttpTarget {
    std::u16string host;  // empty until a request is opened
    uint16_t port = 0;
    bool secure = false;
    std::u16string path;  // with its query; starts with "/"

    bool SameServer(const HttpTarget& other) const;
    // "http://host:port/path" (https for a secure one).
    std::u16string Url() const;
};

struct HttpRequestSetup {
    HttpTimeouts timeouts;
    HttpTlsOptions tls;
    std::function<bool()> abortCheck;

    std::string verb;
    HttpTarget target;
    std::vector<std::u16string> headers;

    // True when the caller's abort check asks to end the request now.
    bool AbortAsked() const { return abortCheck && abortCheck(); }
};

}  // namespace plat
