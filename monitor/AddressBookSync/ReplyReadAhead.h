// A book's reply read and parsed while the call that fetched it still reports
// its progress. Once the reply is whole in its file the call posts two more
// progress steps, pausing after each, before its callback runs; reading and
// parsing a large book takes about as long, so it starts then on a thread of
// its own and the callback takes the result instead of reading the file: the
// envelope and the outline of the books, which the store then reads from the
// file as it stores them (ReplyStream.h; a file changed in between is no
// reply). The file is only read: nothing of it is seen before the callback.
//
// The call holds the reading (CWebCall::m_replyWork): a reading that nobody
// takes is waited for and freed with the call's run, never kept for later.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "monitor/AddressBookSync/SyncReply.h"
#include "monitor/AddressBookSync/WebCall.h"

class CReplyReadAhead : public CReplyWork {
public:
    // Starts reading `path` as ReadBookReply would; null when no thread can
    // be had (the callback then reads the file itself).
    static std::unique_ptr<CReplyReadAhead> Start(const std::u16string& path, bool trimToBraces);

    // Waits for the reading: nothing it holds outlives it.
    ~CReplyReadAhead() override;

    // Until the reading is done, or has been taken.
    void Wait() const;

    // The reading, once, when it is of `path` with the same trimming: true
    // with `read` and `reply` as ReadBookReply gave them (its exception is
    // thrown here). False, with nothing taken, for any other file or trimming.
    bool Take(const std::u16string& path, bool trimToBraces, bool& read, SyncReply& reply);

private:
    struct Reading {
        bool read = false;
        SyncReply reply;
    };

    CReplyReadAhead(std::u16string path, bool trimToBraces);

    std::u16string m_path;
    bool m_trimToBraces;
    std::future<Reading> m_reading;
};
