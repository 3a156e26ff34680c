/*
 * Reads and parses a book reply on its own thread while the call still reports progress, and hands
 * the result to the callback once. Start launches the reading; Take gives it only for the same
 * path and trimming; the destructor waits so the thread never outlives the object.
 */
#include "monitor/AddressBookSync/ReplyReadAhead.h"

#include <system_error>

#include "monitor/AddressBookSync/ReplyStream.h"

CReplyReadAhead::CReplyReadAhead(std::u16string path, bool trimToBraces)
    : m_path(std::move(path)), m_trimToBraces(trimToBraces) {}

std::unique_ptr<CReplyReadAhead> CReplyReadAhead::Start(const std::u16string& path,
                                                        bool trimToBraces) {
    std::unique_ptr<CReplyReadAhead> ahead(new CReplyReadAhead(path, trimToBraces));
    try {
        // The lambda captures copies of path and trimming, not the object; std::async throws
        // system_error when no thread can be started, and Start then returns null.
        ahead->m_reading = std::async(std::launch::async, [path, trimToBraces] {
            Reading reading;
            reading.read = ReadBookReply(path, trimToBraces, reading.reply);
            return reading;
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return ahead;
}

CReplyReadAhead::~CReplyReadAhead() { Wait(); }

void CReplyReadAhead::Wait() const {
    if (m_reading.valid()) m_reading.wait();
}

bool CReplyReadAhead::Take(const std::u16string& path, bool trimToBraces, bool& read,
                           SyncReply& reply) {
    // After a successful get the future is no longer valid, so a second Take returns false.
    if (!m_reading.valid() || path != m_path || trimToBraces != m_trimToBraces) return false;
    // get waits for the reading and rethrows any exception ReadBookReply raised.
    Reading reading = m_reading.get();
    read = reading.read;
    reply = std::move(reading.reply);
    return true;
}
