// The folder of one account below the program folder, account\ACCOUNT, which
// holds its Address.db. The account names the folder, in lower case: Windows
// takes "ZS@corp.test" and "zs@corp.test" for the same folder, and so does
// every system here, lest two logins share a book on one and not the other.
// An account that could name anything else is refused.
#pragma once

#include <string>
#include <string_view>

// False for an account with a path separator, "..", a control character, one
// of <>:"|?*, a trailing dot or blank, or a device name (CON, NUL, COM1...)
// before its first dot: as a folder name it could reach outside "account", be
// cut short, or be changed or refused by Windows, whichever system runs.
// False too for one with "&", "=", "%", "+" or "#": the web requests carry the
// account unencoded (the service reads them so), and these would add or
// change their parameters.
bool IsSafeAccountName(std::u16string_view account);
// Program folder + account\account (lower case); empty for an account that is
// not safe.
std::u16string AccountFolderPath(std::u16string_view account);
// The account's Address.db in that folder; empty for an account that is not
// safe. Every reader and writer of an account's book takes its path here.
std::u16string AccountDbPath(std::u16string_view account);
// Makes the folder (one level) when it is not one, and copies the program
// folder's Address.db into it when it holds none. False when the folder is
// missing afterwards.
bool PrepareAccountFolder(std::u16string_view account);
// Removes the folder with everything in it and logs the outcome; an unsafe
// account removes nothing.
bool DeleteAccountFolder(std::u16string_view account);
