// A command's password without the command line: asked for on the terminal
// without echo, or read as the first line of standard input with
// --password-stdin. One given as an argument still works, with a warning that
// every user of the machine can read it in the process list.
#pragma once

#include <optional>
#include <string>

#include "tools/quillnet/Command.h"

namespace quillnet {

extern const char kPasswordStdinOption[];  // "--password-stdin"

struct PasswordSource {
    std::optional<std::string> argument;  // the PASSWORD argument, when given
    bool fromStdin = false;               // --password-stdin
};

// Removes --password-stdin from the arguments; true when it was among them.
bool TakePasswordStdinOption(Args& args);

enum PasswordOutcome {
    kPasswordGiven,       // `password` holds it
    kPasswordSkipped,     // an optional password that was not given
    kPasswordFailed,      // exit status 1: nothing to read, or the terminal failed
    kPasswordUsageError,  // exit status 2: both sources, or no way to ask
};

// The password of `account` for `command` (both for the messages, which go to
// standard error). An optional password is skipped when standard input is no
// terminal and --password-stdin was not given, or when the answer at the
// prompt is empty; a required one is then a usage error, respectively a
// failure.
PasswordOutcome ObtainPassword(const char* command, const std::string& account,
                               const PasswordSource& source, bool optional,
                               std::u16string& password);

// The exit status that goes with an outcome that ends the command.
inline int ExitStatusOf(PasswordOutcome outcome) { return outcome == kPasswordUsageError ? 2 : 1; }

}  // namespace quillnet
