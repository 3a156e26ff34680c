// What sockets do the same on every system: sending until all is out, and the
// dotted form of an address. The backends make, connect, send and receive.
#include "platform/Socket.h"

#include "platform/Format.h"

namespace plat {

std::u16string FormatIpv4(Ipv4Address a) {
    return Format(u"%d.%d.%d.%d", (a >> 24) & 255, (a >> 16) & 255, (a >> 8) & 255, a & 255);
}

bool Socket::SendAll(const void* data, size_t length) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        int64_t n = Send(p, length);
        if (n <= 0) return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

}  // namespace plat
