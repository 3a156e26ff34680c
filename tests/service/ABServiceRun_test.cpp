// The service's life on the simulated manager: entry point, status reports,
// control handler and the stop routine.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/ServiceFixture.h"

namespace {

using plat::ServiceStatus;

// Holds the worker in its pause until the test lets it go on.
class PauseGate {
public:
    // Counts the pause and wakes any WaitForPause before blocking, so the test learns that the
    // worker has arrived even while the worker stays held. Once Open has run, the predicate is
    // already true, so this and every later pause return at once.
    void Pause() {
        std::unique_lock<std::mutex> l(m_lock);
        ++m_pauses;
        m_changed.notify_all();
        m_changed.wait(l, [&] { return m_open; });
    }
    // Returns as soon as at least one Pause has begun, including one that began before this call.
    void WaitForPause() {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait(l, [&] { return m_pauses > 0; });
    }
    // Opening is one-way: nothing sets m_open back to false. TearDown calls this too, so a test
    // that never opened the gate does not leave the worker blocked.
    void Open() {
        std::lock_guard<std::mutex> l(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_pauses = 0;
    bool m_open = false;
};

class ServiceRunTest : public qntest::ServiceTest {
protected:
    // Replaces the service's pause between passes with the gate. The worker therefore halts after
    // each pass until the test opens it. The uint32_t argument is ignored.
    void SetUp() override {
        ServiceTest::SetUp();
        service.SetPause([this](uint32_t) { gate.Pause(); });
    }
    // The gate is opened before the join so that a worker still held can leave. The joinable check
    // covers tests whose Stop already joined the runner.
    void TearDown() override {
        gate.Open();
        if (runner.joinable()) runner.join();
        ServiceTest::TearDown();
    }
    // Runs the program in service mode, as the manager starts it.
    void Start() {
        // RunMode blocks until the service stops, so it runs on its own thread. exitCode is
        // written there and is read only after the join.
        runner = std::thread([this] { exitCode = service.RunMode(u""); });
        // Start returns only once RUNNING has been reported. A failing ASSERT here ends only this
        // helper, not the calling test.
        ASSERT_TRUE(scm.WaitForState(plat::SERVICE_RUNNING));
    }
    // Asks for a stop and lets the worker leave its pause once the run flag is
    // down, as the end of its sleep would.
    void Stop(uint32_t control) {
        // The control is sent from a separate thread because SendControl may not return until the
        // stop routine has finished. The stop routine waits for the worker, and the worker is
        // still held at the gate.
        std::thread sender([&] { EXPECT_TRUE(scm.SendControl(control)); });
        while (service.RunFlag()) std::this_thread::yield();
        // The gate is opened only after the run flag is down. The worker, on leaving its pause,
        // then sees the flag cleared and ends its loop instead of starting another pass.
        gate.Open();
        sender.join();
        runner.join();
    }
    // Lists the currentState of each reported status, in the order the statuses were reported.
    std::vector<uint32_t> States() const {
        std::vector<uint32_t> states;
        for (const auto& s : scm.Statuses()) states.push_back(s.currentState);
        return states;
    }

    PauseGate gate;
    std::thread runner;
    int exitCode = -1;
};

// Parameterised on the control code, so stop and shutdown go through the same checks.
class StopControlTest : public ServiceRunTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(StopControlTest, RunsThroughItsStatesAndLogsItsWay) {
    table.Add(u"explorer.exe", 1);  // passes that find nothing to do are silent
    Start();
    // Waiting here means one whole pass has run before the stop is asked for.
    gate.WaitForPause();
    Stop(GetParam());

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(scm.DispatchedName(), u"QuillnetM Plugin");
    EXPECT_EQ(States(), (std::vector<uint32_t>{plat::SERVICE_START_PENDING, plat::SERVICE_RUNNING,
                                               plat::SERVICE_STOP_PENDING, plat::SERVICE_STOPPED}));
    for (const ServiceStatus& s : scm.Statuses()) {
        EXPECT_EQ(s.serviceType, plat::SERVICE_WIN32_OWN_PROCESS);
        EXPECT_EQ(s.win32ExitCode, 0u);
        EXPECT_EQ(s.checkPoint, 0u);
        EXPECT_EQ(s.waitHint, 0u);
        // A START_PENDING report accepts no controls. Every later report, STOPPED included,
        // accepts both stop and shutdown.
        uint32_t accepted = s.currentState == plat::SERVICE_START_PENDING
                                ? 0u
                                : plat::SERVICE_ACCEPT_STOP | plat::SERVICE_ACCEPT_SHUTDOWN;
        EXPECT_EQ(s.controlsAccepted, accepted) << s.currentState;
    }
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{
                  "RegisterServiceCtrlHandler success\r\n", "CreateEvent success\r\n",
                  "WTSGetActiveConsoleSessionId:-1\r\n", "ABService ServiceProc Exit\r\n",
                  "ABService TerminateService Exist\r\n", "ABService Exit\r\n"}));
}

INSTANTIATE_TEST_SUITE_P(StopAndShutdown, StopControlTest,
                         ::testing::Values(plat::SERVICE_CONTROL_STOP,
                                           plat::SERVICE_CONTROL_SHUTDOWN));

// A process source whose snapshot waits until the test lets it return.
class HeldSnapshot : public plat::ProcessSource {
public:
    bool Snapshot(std::vector<plat::ProcessEntry>& out) override {
        std::unique_lock<std::mutex> l(m_lock);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait(l, [&] { return m_open; });
        m_inside = false;
        ++m_finished;
        out.clear();
        return true;
    }
    void WaitUntilInside() {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait(l, [&] { return m_inside; });
    }
    void Open() {
        std::lock_guard<std::mutex> l(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool Inside() {
        std::lock_guard<std::mutex> l(m_lock);
        return m_inside;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_inside = false, m_open = false;
    int m_finished = 0;
};

TEST_F(ServiceRunTest, StoppedIsReportedOnlyAfterTheWorkerLeftItsLoop) {
    HeldSnapshot held;
    plat::SetProcessSource(&held);
    gate.Open();  // no pause between passes: the pass is what holds the worker
    // Both flags start at the failing value, so a STOPPED report that never arrives fails both
    // expectations.
    bool passRunningAtStopped = true, workerGoneAtStopped = false;
    // Records, at the moment STOPPED is reported, whether the pass is still inside the snapshot
    // and whether the worker's exit line has already been logged.
    scm.OnStatus([&](const ServiceStatus& s) {
        if (s.currentState != plat::SERVICE_STOPPED) return;
        passRunningAtStopped = held.Inside();
        workerGoneAtStopped = LogCount("ABService ServiceProc Exit\r\n") == 1;
    });
    Start();
    held.WaitUntilInside();

    std::thread sender([&] { EXPECT_TRUE(scm.SendControl(plat::SERVICE_CONTROL_STOP)); });
    while (service.RunFlag()) std::this_thread::yield();
    // The stop routine now waits for the worker, which is still in its pass.
    EXPECT_TRUE(held.Inside());
    // Letting the snapshot return ends the pass. The worker then finds the run flag down and
    // leaves its loop, which lets the stop routine go on to report STOPPED.
    held.Open();
    sender.join();
    runner.join();

    EXPECT_FALSE(passRunningAtStopped);
    EXPECT_TRUE(workerGoneAtStopped);
    auto texts = LogTexts();
    auto exitAt = std::find(texts.begin(), texts.end(), "ABService ServiceProc Exit\r\n");
    auto stopAt = std::find(texts.begin(), texts.end(), "ABService TerminateService Exist\r\n");
    ASSERT_NE(exitAt, texts.end());
    // The worker's exit line must come before the stop routine's line.
    EXPECT_LT(exitAt, stopAt);
    // Points the process source back at the fixture's table.
    plat::SetProcessSource(&table);
}

// Because exactly one event is expected, only the user-defined code writes one; interrogate only
// reports the state again. The event source must be closed again afterwards.
TEST_F(ServiceRunTest, InterrogateAndUnknownCodesReportTheStateAgain) {
    Start();
    ASSERT_TRUE(scm.SendControl(plat::SERVICE_CONTROL_INTERROGATE));
    ASSERT_TRUE(scm.SendControl(200));  // a user-defined code
    EXPECT_EQ(States(), (std::vector<uint32_t>{plat::SERVICE_START_PENDING, plat::SERVICE_RUNNING,
                                               plat::SERVICE_RUNNING, plat::SERVICE_RUNNING}));
    auto recorded = events.Events();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].source, u"QuillnetM Plugin");
    EXPECT_EQ(recorded[0].type, plat::EVENTLOG_INFORMATION_TYPE);
    EXPECT_EQ(recorded[0].category, 0);
    EXPECT_EQ(recorded[0].eventId, 0u);
    EXPECT_EQ(recorded[0].strings, std::vector<std::u16string>{u"Bad service request"});
    EXPECT_EQ(events.OpenSources(), 0);
    Stop(plat::SERVICE_CONTROL_STOP);
}

TEST_F(ServiceRunTest, FailedStopPendingReportStopsOnceAndLogsOnce) {
    // Makes the STOP_PENDING status report fail with code 6.
    scm.SetFailure(plat::SimServiceManager::kSetStatus, 6, plat::SERVICE_STOP_PENDING);
    Start();
    Stop(plat::SERVICE_CONTROL_STOP);
    // The failed report is logged once, the stop still runs to its end with each exit line written
    // once, and STOPPED is still the last state reported.
    EXPECT_EQ(LogCount("SetServiceStatus fail \r\n"), 1u);
    EXPECT_EQ(LogCount("ABService ServiceProc Exit\r\n"), 1u);
    EXPECT_EQ(LogCount("ABService TerminateService Exist\r\n"), 1u);
    EXPECT_EQ(LogCount("ABService Exit\r\n"), 1u);
    EXPECT_EQ(States().back(), plat::SERVICE_STOPPED);
}

TEST_F(ServiceRunTest, HandlerRegistrationFailureEndsTheEntryPoint) {
    // When registration fails with code 5, RunMode returns 0 without reporting any status. The
    // failure line, with that code, is the only log text.
    scm.SetFailure(plat::SimServiceManager::kRegisterHandler, 5);
    EXPECT_EQ(service.RunMode(u""), 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"RegisterServiceCtrlHandler fail:5\r\n"});
    EXPECT_TRUE(scm.Statuses().empty());
}

}  // namespace
