#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What every test program may use: the message loop, bytes, logs, pipes and a run without root.
namespace testsupport
{
    // A block's bytes, for comparing: two empty juce::MemoryBlocks compared with == hand memcmp a
    // null pointer, which the sanitizer build rejects.
    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block);

    // How long a test waits for something that must happen. Generous, since it is spent only when
    // the thing never comes: a machine running the suite beside other work may take seconds over a
    // step that takes milliseconds when idle.
    inline constexpr int waitBoundMs = 30000;

    // Runs the message loop until cond holds or timeoutMs passes; returns cond's last value.
    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs = waitBoundMs);

    // Delivers pending messages (async updates, change messages, timers) for about ms milliseconds.
    // Only for checking that something does NOT happen: to wait for something, pumpUntil it.
    void pumpFor (int ms);

    // Runs the message loop until no message waits: everything posted so far (change messages, async
    // updates), and whatever those posted in turn, has been delivered. Timers not yet due and what
    // other threads post later are not waited for.
    bool pumpUntilIdle (int timeoutMs = 10000);

    // Root reads and writes every file whatever its permissions. Run as root, this runs the current
    // test again in a child process under the unprivileged uid 65534, from a copy of the program that
    // uid can reach wherever the checkout is, and expects it to pass there (ranUnprivileged: the
    // caller returns); unavailable when this system lets no process drop root or the copy cannot be
    // started (whyUnavailable says which; the caller leaves out what root gets past and says so);
    // otherwise runHere, and the caller runs its body.
    enum class Rerun { runHere, ranUnprivileged, unavailable };
    Rerun rerunUnprivileged (std::string* whyUnavailable = nullptr);

    // Makes a named pipe (FIFO) at the file's place; false where that cannot be done.
    bool makeFifo (const juce::File& file);

    // Keeps a test from hanging on named pipes: when it has not been disarmed (destroyed) within
    // timeoutMs, it opens each pipe for reading and writing again and again, which frees whoever waits
    // to open one, and whoever reads one then finds it at its end. fired() tells the test it had to.
    class FifoWatchdog
    {
    public:
        FifoWatchdog (std::vector<juce::File> fifos, int timeoutMs = 20000);
        ~FifoWatchdog();
        bool fired() const noexcept { return hasFired.load(); }

    private:
        std::vector<juce::File> pipes;
        std::mutex lock;
        std::condition_variable wake;
        bool disarmed = false;
        std::atomic<bool> hasFired { false };
        std::thread thread;
    };

    // Collects what is written to juce::Logger while it lives.
    struct LogLines : juce::Logger
    {
        LogLines()  { juce::Logger::setCurrentLogger (this); }
        ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& m) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (m);
        }
        juce::String all() const
        {
            const juce::ScopedLock sl (lock);
            return lines.joinIntoString ("\n");
        }
        juce::CriticalSection lock;
        juce::StringArray lines;
    };

    // Whether this run must run every test it holds: scripts/test sets OMBREL_CI, and there a test
    // that finds something it needs missing (a display, pointer input, the emulated keyboard) fails
    // instead of passing as skipped.
    bool everyTestMustRun();

    // Counts the change messages of one broadcaster while it lives.
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
        ~ChangeCounter() override { source.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        juce::ChangeBroadcaster& source;
        int count = 0;
    };
}

// Ends the current test for want of what the message names (it streams like GTEST_SKIP's): skipped,
// or failed in a run where every test must run. For test sources, which include gtest.
#define OMBREL_MISSING_PREREQUISITE(message) \
    do { \
        if (testsupport::everyTestMustRun()) \
            GTEST_FAIL() << "missing in a run that must run every test (OMBREL_CI): " << message; \
        else \
            GTEST_SKIP() << message; \
    } while (false)
