// A whole sign-in against mailsim on loopback: discovery from the SMTP greeting,
// the POP3 login over TLS with the certificate checked, the saved login, the
// last-login record and the account folder. It should take well under a second.
#include <benchmark/benchmark.h>

#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Account/SignInCheck.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "tests/support/Mailsim.h"
#include "tests/support/TestFolder.h"

namespace {

// Every override does nothing, so the check runs with no window to close, no controls to toggle
// and no status text shown.
struct QuietView : CSignInView {
    void CloseServerSettings() override {}
    void EnableControls(bool) override {}
    void ShowStatus(std::u16string_view, std::u16string_view) override {}
};

// Drops the sign-in values and the login to save, and only counts SyncPersonal calls; that count
// is reported at the end as the "syncs" counter.
struct CountingTarget : CSignInTarget {
    int syncs = 0;
    void SetSignInValues(const SignInValues&) override {}
    void SaveLoginOnceAccepted(const LoginToSave&) override {}
    void SyncPersonal() override { ++syncs; }
};

void BM_SignInOverTls(benchmark::State& state) {
    // The simulator holds one account whose address and password are the ones Run is given in the
    // timed loop.
    qntest::Mailsim sim({"--account", "wang@quillnet.test=Secret-42"});
    if (!sim.Ok()) {
        state.SkipWithError("mailsim did not start");
        return;
    }
    qntest::TestFolder folder;
    const std::u16string bin = plat::Utf8ToUtf16(QN_PROGRAM_DIR);
    for (const char16_t* name : {u"login.db", u"Address.db"})
        plat::CopyFile(plat::JoinPath(bin, name), folder.Join(name), false);
    plat::CreateDirectory(folder.Join(u"conf"));
    plat::CreateDirectory(folder.Join(u"account"));
    const std::u16string ini = plat::JoinPath({folder.Path(), u"conf", u"server.ini"});
    auto set = [&ini](const char16_t* key, const std::u16string& value) {
        plat::WritePrivateProfileString(u"SRVSET", key, value, ini);
    };
    set(u"SmtpHost", u"127.0.0.1");
    set(u"SmtpPort", plat::Format(u"%d", sim.Port("smtp")));
    set(u"PopHost", u"localhost");
    set(u"PopPort", plat::Format(u"%d", sim.Port("pop3s")));
    // The simulator's CA file goes into the common section of sysconfig.ini, so the POP3
    // certificate is checked against it.
    plat::WritePrivateProfileString(u"common", u"cafile", plat::Utf8ToUtf16(sim.CaFile()),
                                    folder.Join(u"sysconfig.ini"));

    QuietView view;
    CountingTarget target;
    int failures = 0;
    // Each iteration builds a fresh CSignInCheck over the same view and target. A result other
    // than kSignInStarted is only counted, so timing goes on, and any count marks the whole run as
    // errored afterwards.
    for (auto _ : state) {
        CSignInCheck check(view, target);
        if (check.Run({u"wang@quillnet.test", u"Secret-42", true, false}) != kSignInStarted)
            ++failures;
    }
    if (failures) state.SkipWithError("a sign-in failed");
    state.counters["syncs"] = target.syncs;
}
// Results are in milliseconds, and the benchmark runs for at least 2 seconds.
BENCHMARK(BM_SignInOverTls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
