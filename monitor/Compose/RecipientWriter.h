// Writes the chosen recipients into the To, Cc and Bcc fields of another
// program's compose window, found from the anchor window by the rules of each
// client kind, by selection replacement.
#pragma once

#include <string>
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

// "name<email>;" per entry ("\"name\"<email>;" for Foxmail 7, the bare
// address when there is no name), and the bare "email;" per entry.
std::u16string DisplayText(const std::vector<Recipient>& list, ClientKind kind);
std::u16string AddressText(const std::vector<Recipient>& list);

// Writes the lists into the target's fields by the rules of its client kind
// (None writes nothing). A field whose list is empty is not touched. False
// when the compose window did not answer a message in time: writing stopped
// there, and the log says which message.
bool WriteRecipients(const ComposeTarget& target, const ComposeRecipients& lists);
