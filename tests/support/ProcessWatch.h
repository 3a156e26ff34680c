// For tests whose subject watches the machine's whole process table, as the
// service does: the processes that go by a watched name and are not the
// test's own. The suites run in a PID namespace of their own where one can be
// had (scripts/test.sh), and there are none. Where none can be had, another
// user's mail program is as real to the service as the test's own, and a test
// that finds one cannot tell its subject's answer to it from the answer to
// its own stand-ins.
#pragma once

#include <string>
#include <vector>

#include "platform/ProcessTable.h"
#include "platform/Text.h"

namespace qntest {

// Running processes that go by one of `names` (no case, under any of their
// names) and whose program does not lie below `ownFolder`. A process whose
// program cannot be read (another user's) is never below it.
inline std::vector<plat::ProcessEntry> StrangerProcesses(const std::vector<std::u16string>& names,
                                                         const std::u16string& ownFolder) {
    std::vector<plat::ProcessEntry> all, strangers;
    if (!plat::RealProcesses().Snapshot(all)) return strangers;
    for (const auto& p : all) {
        if (!p.exePath.empty() && p.exePath.rfind(ownFolder, 0) == 0) continue;
        for (const auto& name : names)
            if (p.HasName(name)) {
                strangers.push_back(p);
                break;
            }
    }
    return strangers;
}

// "pid 123 OUTLOOK.EXE (/usr/bin/sleep) of bob", one per line.
inline std::string DescribeProcesses(const std::vector<plat::ProcessEntry>& processes) {
    std::string text;
    for (const auto& p : processes)
        text += "pid " + std::to_string(p.pid) + " " + plat::Utf16ToUtf8(p.exeName) + " (" +
                plat::Utf16ToUtf8(p.exePath.empty() ? p.argName : p.exePath) + ") of " +
                plat::Utf16ToUtf8(p.user) + "\n";
    return text;
}

}  // namespace qntest
