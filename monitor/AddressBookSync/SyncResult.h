// The completion callbacks of the three sync requests. Each runs on its call's
// worker thread, reads the reply file, stores a downloaded book under
// "DUVudidiVE.Mutex", tells the monitor window the next step of the chain
// (WM_AB_SYNCEVENT) and frees the call's web data and sync context.
#pragma once

#include <memory>
#include <string>

#include "monitor/Text/JsonValue.h"

class CReplyArrays;
class CReplyWork;
class CWebCall;

void CallBackSyncCheck(CWebCall* call);
void CallBackSyncShare(CWebCall* call);
void CallBackSyncPersonal(CWebCall* call);

// The calls' m_replyReady: for a call whose callback stores a book, its
// reply, whole in `path`, is read and parsed from now on for the callback to
// take (ReplyReadAhead.h). Null for any other call, and for a cancelled one.
std::unique_ptr<CReplyWork> ReadBookReplyAhead(const CWebCall& call, const std::u16string& path);

// A reply as the callbacks read it: the envelope's members.
struct SyncReply {
    int ret = 0;
    std::u16string msg;
    CJsonValue data;
    // Set when `data` is an outline whose books are read from the file as
    // they are stored (ReplyStream.h).
    std::shared_ptr<CReplyArrays> arrays;
};

// The envelope's members of a parsed reply.
void ReadEnvelope(const CJsonValue& root, SyncReply& reply);

// Reads the reply file (up to a NUL byte, as a C string) from UTF-8 and parses
// it. `trimToBraces` first cuts it from its first "{" to its last "}". False,
// logged, when the file cannot be opened; throws std::invalid_argument when the
// text is no JSON object or array, or when its brackets do not all close in
// order (a reply cut or damaged in transfer is no reply).
bool ReadSyncReply(const std::u16string& path, bool trimToBraces, SyncReply& reply);
