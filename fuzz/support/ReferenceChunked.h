// A chunked body decoded the plain way, all at once, for the targets that hold
// the decoder and the HTTP client against it: hexadecimal size lines of at most
// ten digits (anything after a ";", a blank or a tab ignored), that many bytes
// and a line end ("\r\n" or "\n"), then trailer lines up to an empty one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnfuzz {

struct ChunkedResult {
    enum State { kMore, kDone, kBad } state = kMore;
    std::string body;    // the data bytes up to where the decoding stopped
    bool whole = false;  // the last chunk came
};

inline ChunkedResult DecodeChunkedReference(std::string_view s) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    ChunkedResult r;
    size_t i = 0;
    auto bad = [&] {
        r.state = ChunkedResult::kBad;
        return r;
    };
    // A line end whose first byte was `c`: false for anything else.
    auto lineEnd = [&](char c, bool& more) {
        more = false;
        if (c == '\n') return true;
        if (c != '\r') return false;
        if (i == s.size()) return more = true;
        return s[i++] == '\n';
    };
    for (;;) {
        uint64_t size = 0;
        int digits = 0;
        for (; i < s.size() && hex(s[i]) >= 0; ++i) {
            if (++digits > 10) return bad();
            size = size * 16 + uint64_t(hex(s[i]));
        }
        if (i == s.size()) return r;
        char c = s[i++];
        if (c == ';' || c == ' ' || c == '\t') {
            while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
            if (i == s.size()) return r;
            c = s[i++];
        }
        bool more;
        if (!lineEnd(c, more)) return bad();
        if (more) return r;
        if (digits == 0) return bad();
        if (size == 0) {
            r.whole = true;
            for (;;) {
                bool empty = true;
                for (; i < s.size() && s[i] != '\n'; ++i)
                    if (s[i] != '\r') empty = false;
                if (i == s.size()) return r;
                ++i;
                if (empty) {
                    r.state = ChunkedResult::kDone;
                    return r;
                }
            }
        }
        size_t n = size_t(std::min<uint64_t>(size, s.size() - i));
        r.body.append(s.substr(i, n));
        i += n;
        if (n < size || i == s.size()) return r;
        c = s[i++];
        if (!lineEnd(c, more)) return bad();
        if (more) return r;
    }
}

}  // namespace qnfuzz
