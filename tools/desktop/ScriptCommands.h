// The command set of the script interface. Every command prints one line that
// starts with "ok" or "fail:"; the queries (text, rows, windows) print "ok N"
// and then N lines. A script stops at the first failure.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/desktop/DesktopSession.h"
#include "tools/desktop/ScriptParser.h"
#include "tools/desktop/Storyboard.h"
#include "tools/desktop/Targets.h"
#include "tools/desktop/UserInput.h"

namespace qndesk {

class ScriptCommands {
public:
    ScriptCommands(DesktopSession& session, std::function<ProgramThread*()> productThread,
                   std::ostream& out);

    // Milliseconds of pause after each command, so that a person can follow.
    void SetPace(int ms) { m_paceMs = ms; }
    // Each command is printed ("> LINE") before its reply, for a reader.
    void SetEcho(bool on) { m_echo = on; }
    // Where `step CAPTION` puts its pictures; without one, `step` fails.
    void SetStoryboard(Storyboard* board) { m_storyboard = board; }
    // A person typing commands: a failed one prints its "fail:" line and the
    // session goes on (a script file stops at its first failure).
    void SetInteractive(bool on) { m_interactive = on; }
    // Runs the script; 0 when every command succeeded, 1 at the first failure
    // (interactive: 1 at the end when any failed).
    int Run(std::istream& script);
    // One command; false when it failed (its "fail:" line is printed).
    bool Execute(const ScriptLine& line);

    UserInput& Input() { return m_input; }
    // The script said `quit`: the session ends even when a viewer shows it.
    bool QuitAsked() const { return m_quit; }
    Targets& GetTargets() { return m_targets; }

private:
    using Lines = std::vector<std::u16string>;
    bool Ok(const std::string& note = "");
    bool Fail(const std::string& why);
    bool Query(const Lines& lines);

    bool Compose(const ScriptLine& l);
    bool Wait(const ScriptLine& l, bool forGone);
    bool RunFor(const ScriptLine& l);
    bool Click(const ScriptLine& l, int kind);
    bool Menu(const ScriptLine& l);
    bool Type(const ScriptLine& l);
    bool Key(const ScriptLine& l);
    bool Text(const ScriptLine& l);
    bool Rows(const ScriptLine& l);
    bool Windows();
    bool Shot(const ScriptLine& l);
    bool Close(const ScriptLine& l);
    bool Step(const ScriptLine& l);
    static double Seconds(const std::vector<std::string>& words, size_t at, double fallback);

    DesktopSession& m_session;
    std::function<ProgramThread*()> m_productThread;
    Targets m_targets;
    UserInput m_input;
    std::ostream& m_out;
    Storyboard* m_storyboard = nullptr;
    int m_paceMs = 0;
    bool m_quit = false;
    bool m_echo = false;
    bool m_interactive = false;
};

}  // namespace qndesk
