/*
 * Picks a password source in a fixed order. A PASSWORD argument together with --password-stdin is
 * refused. The argument alone is taken, with a warning. Otherwise the first line of standard input
 * is taken with --password-stdin, or the password is asked for without echo when standard input is
 * a terminal. The messages go to standard error, and ExitStatusOf turns each ending outcome into
 * status 1 or 2.
 */
#include "tools/quillnet/PasswordInput.h"

#include <algorithm>
#include <cstdio>

#include "platform/Console.h"
#include "platform/Text.h"

namespace quillnet {

const char kPasswordStdinOption[] = "--password-stdin";

namespace {

// The first line of standard input without its line end; false when the input
// is empty.
bool ReadStdinLine(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    // `any` is set by any byte, even a bare line end, so an empty first line returns true with an
    // empty `line`. Only end of input before any byte returns false.
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += char(c);
    }
    // One trailing carriage return is dropped, so CRLF line ends give the same password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace

bool TakePasswordStdinOption(Args& args) {
    const size_t before = args.size();
    // Every occurrence is removed, and true is returned if there was at least one.
    args.erase(std::remove(args.begin(), args.end(), kPasswordStdinOption), args.end());
    return args.size() != before;
}

PasswordOutcome ObtainPassword(const char* command, const std::string& account,
                               const PasswordSource& source, bool optional,
                               std::u16string& password) {
    password.clear();
    // This check comes first, so giving both sources is a usage error (status 2) before anything
    // is read.
    if (source.argument && source.fromStdin) {
        std::fprintf(stderr,
                     "quillnet %s: give the password either as an argument or with %s, "
                     "not both\n",
                     command, kPasswordStdinOption);
        return kPasswordUsageError;
    }
    if (source.argument) {
        std::fprintf(stderr,
                     "quillnet %s: warning: a password on the command line is visible to other "
                     "users of this machine in the process list and stays in the shell's "
                     "history; leave it out to be asked for it, or use %s\n",
                     command, kPasswordStdinOption);
        password = plat::Utf8ToUtf16(*source.argument);
        return kPasswordGiven;
    }
    std::string line;
    if (source.fromStdin) {
        // Empty input and an empty first line are both failures, even for an optional password.
        if (!ReadStdinLine(line) || line.empty()) {
            std::fprintf(stderr, "quillnet %s: no password on standard input\n", command);
            return kPasswordFailed;
        }
        password = plat::Utf8ToUtf16(line);
        return kPasswordGiven;
    }
    // With no terminal and no --password-stdin there is no way to ask: an optional password is
    // skipped, and a required one is a usage error.
    if (!plat::StdinIsTerminal()) {
        if (optional) return kPasswordSkipped;
        std::fprintf(stderr,
                     "quillnet %s: no password: run it on a terminal to be asked for it, or "
                     "give it on standard input with %s\n",
                     command, kPasswordStdinOption);
        return kPasswordUsageError;
    }
    const std::string prompt =
        "Password for " + account + (optional ? " (Enter alone skips the login)" : "") + ": ";
    const bool read = plat::ReadLineWithoutEcho(prompt, line);
    // Written even when reading failed, so the next message starts on a new line.
    std::fputc('\n', stderr);  // the Enter that the terminal did not echo
    if (!read) {
        std::fprintf(stderr, "quillnet %s: no password was read\n", command);
        return kPasswordFailed;
    }
    // An empty answer at the prompt skips an optional password but fails a required one with
    // status 1.
    if (line.empty()) {
        if (optional) return kPasswordSkipped;
        std::fprintf(stderr, "quillnet %s: no password was given\n", command);
        return kPasswordFailed;
    }
    password = plat::Utf8ToUtf16(line);
    return kPasswordGiven;
}

}  // namespace quillnet
