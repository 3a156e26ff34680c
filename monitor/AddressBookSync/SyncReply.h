// A reply file of the web interface as the sync reads it: the envelope's
// members, read from the file in its code and parsed by the JSON reader.
#pragma once

#include <memory>
#include <string>

#include "monitor/Text/JsonValue.h"

class CReplyArrays;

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
