// The completion callbacks of the three sync requests. Each runs on its call's
// worker thread, reads the reply file, stores a downloaded book under
// "DUVudidiVE.Mutex", tells the monitor window the next step of the chain
// (WM_AB_SYNCEVENT) and frees the call's web data and sync context.
#pragma once

#include <memory>
#include <string>

#include "monitor/AddressBookSync/SyncReply.h"

class CReplyWork;
class CWebCall;

void CallBackSyncCheck(CWebCall* call);
void CallBackSyncShare(CWebCall* call);
void CallBackSyncPersonal(CWebCall* call);

// The calls' m_replyReady: for a call whose callback stores a book, its
// reply, whole in `path`, is read and parsed from now on for the callback to
// take (ReplyReadAhead.h). Null for any other call, and for a cancelled one.
std::unique_ptr<CReplyWork> ReadBookReplyAhead(const CWebCall& call, const std::u16string& path);
