#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace juce
{
    // The framework's own one-step message dispatch (what a host's idle call drives).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
    TempHome::TempHome()
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        folder = juce::File::createTempFile ("home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    TempHome::~TempHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File TempHome::dataFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5");
    }

    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return block.isEmpty() ? std::vector<uint8_t>() : std::vector<uint8_t> (p, p + block.getSize());
    }

    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! cond())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return cond();
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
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
