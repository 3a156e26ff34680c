// The other end of a connection, played by the fuzz target: a listener on the
// loopback interface whose thread answers every connection with the input's
// bytes, then closes its sending side and reads what the client sends until
// the client closes. The client code under test connects to it as to a server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/support/FuzzFolder.h"
#include "platform/Socket.h"

namespace qnfuzz {

class FuzzPeer {
public:
    FuzzPeer() {
        Check(m_listener.ListenLoopback(0));
        m_thread = std::thread([this] { Serve(); });
    }
    // Lives as long as the run; the thread ends with the process.
    ~FuzzPeer() { m_thread.detach(); }

    uint16_t Port() const { return m_listener.LocalPort(); }

    // What the next connections are answered with.
    void SetReply(std::string_view bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply.assign(bytes);
    }

private:
    void Serve() {
        for (;;) {
            plat::Socket s = m_listener.Accept();
            if (!s.IsOpen()) continue;
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_reply;
            }
            s.SetSendTimeout(2000);
            s.SetReceiveTimeout(2000);
            s.SendAll(reply.data(), reply.size());
            s.ShutdownSend();
            char sink[4096];
            while (s.Recv(sink, sizeof sink) > 0) {
            }
        }
    }

    plat::Socket m_listener;
    std::mutex m_mutex;
    std::string m_reply;
    std::thread m_thread;
};

}  // namespace qnfuzz
