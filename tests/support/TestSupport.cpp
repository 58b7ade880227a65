#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace juce
{
    // The framework's own one-step message dispatch (what a host's idle call drives).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
    // The data folder is named as the product's and does not exist yet, as on a first start.
    TempFolder::TempFolder() : parent (juce::File::createTempFile ("ombrel-data")),
                               data (parent.getChildFile ("Ombrel TZ5"))
    {
        parent.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        parent.deleteRecursively();
    }

    UserFolder::UserFolder() : data (DataFolder::forCurrentUser())
    {
        data.folder().deleteRecursively();
    }

    UserFolder::~UserFolder()
    {
        data.folder().deleteRecursively();
    }

    bool makeFifo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    FifoWatchdog::FifoWatchdog (std::vector<juce::File> fifos, int timeoutMs) : pipes (std::move (fifos))
    {
        thread = std::thread ([this, timeoutMs]
        {
            std::unique_lock<std::mutex> l (lock);
            if (wake.wait_for (l, std::chrono::milliseconds (timeoutMs), [this] { return disarmed; }))
                return;
            hasFired = true;
            while (! disarmed)
            {
                for (const auto& p : pipes)
                {
                    // Read and write at once: never blocks, and frees a reader or a writer waiting to open.
                    const int fd = ::open (p.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close (fd);
                }
                wake.wait_for (l, std::chrono::milliseconds (50), [this] { return disarmed; });
            }
        });
    }

    FifoWatchdog::~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            disarmed = true;
        }
        wake.notify_all();
        thread.join();
    }

    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return block.isEmpty() ? std::vector<uint8_t>() : std::vector<uint8_t> (p, p + block.getSize());
    }

    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        if (cond())
            return true;
        for (;;)
        {
            // Everything already queued is delivered before the clock is read, so that a short pump
            // on a loaded machine still hands over what was posted before it started.
            // (A bounded batch: a source that posts without pause cannot hold the pump forever.)
            int dispatched = 0;
            while (dispatched < 10000 && juce::dispatchNextMessageOnSystemQueue (true))
            {
                ++dispatched;
                if (cond())
                    return true;
            }
            if (cond())
                return true;
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (dispatched == 0)
                juce::Thread::sleep (1);
        }
    }

    void pumpFor (int ms)
    {
        pumpUntil ([] { return false; }, ms);
    }

    Rerun rerunUnprivileged()
    {
        constexpr int cannotDropRoot = 126;
        if (geteuid() != 0)
            return Rerun::runHere;

        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto filter = std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();

        const pid_t child = fork();
        if (child == 0)
        {
            constexpr uid_t nobody = 65534;
            if (setgroups (0, nullptr) != 0 || setgid (nobody) != 0 || setuid (nobody) != 0)
                _exit (cannotDropRoot);
            execl (self.c_str(), self.c_str(), filter.c_str(), "--gtest_brief=1", (char*) nullptr);
            _exit (127);
        }
        EXPECT_GT (child, 0) << "fork failed";
        if (child <= 0)
            return Rerun::ranUnprivileged;

        // A bounded wait: a child that hangs is killed and fails the test.
        int status = 0;
        const auto end = juce::Time::getMillisecondCounter() + 300000;
        while (waitpid (child, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                kill (child, SIGKILL);
                waitpid (child, &status, 0);
                ADD_FAILURE() << "the unprivileged run did not end";
                return Rerun::ranUnprivileged;
            }
            juce::Thread::sleep (5);
        }
        if (WIFEXITED (status) && WEXITSTATUS (status) == cannotDropRoot)
            return Rerun::unavailable;
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            << "the unprivileged run of " << filter << " failed (status " << status << ")";
        return Rerun::ranUnprivileged;
    }
}
