// Writes the chosen recipients into the To, Cc and Bcc fields of another
// program's compose window, found from the anchor window by the rules of each
// client kind, by selection replacement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monitor/Contracts/ComposeTarget.h"
#include "platform/window/Window.h"

struct Recipient {
    std::u16string name;
    std::u16string email;  // one address
};

// What "确定" types into the compose window, field by field.
struct ComposeRecipients {
    std::vector<Recipient> to, cc, bcc;
};

// Names and addresses come from servers and other users, and the mail
// programs split a field's text at ";" or "," and take what stands in angle
// brackets or quotes for an address. A name that holds any of these, "@", or
// a hidden character is not written: its entry goes in as the bare address,
// which is what the book's recipient lists show. An address that holds any of
// them, or a blank, cannot be written as the one address it is shown as, and
// its entry is left out.
bool IsWritableName(std::u16string_view name);
bool IsWritableAddress(std::u16string_view email);

// "name<email>;" per entry ("\"name\"<email>;" for Foxmail 7, the bare
// address when there is no name or the name is not writable), and the bare
// "email;" per entry. Entries whose address is not writable are left out.
std::u16string DisplayText(const std::vector<Recipient>& list, ClientKind kind);
std::u16string AddressText(const std::vector<Recipient>& list);

// What a write did that the user must hear of.
struct WriteReport {
    int leftOut = 0;          // entries whose address is not writable
    int fieldsDiffering = 0;  // fields whose text read back is not what was written
    bool Clean() const { return leftOut == 0 && fieldsDiffering == 0; }
};

// Writes the lists into the target's fields by the rules of its client kind
// (None writes nothing). A field whose list is empty is not touched. Every
// field written is read back and compared; a difference is logged and
// counted in `report`. False when the compose window did not answer a message
// in time: writing stopped there, and the log says which message.
bool WriteRecipients(const ComposeTarget& target, const ComposeRecipients& lists,
                     WriteReport* report = nullptr);
