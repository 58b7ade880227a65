#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
    bool everyTestMustRun()
    {
        const char* value = std::getenv ("OMBREL_CI");
        return value != nullptr && *value != '\0' && std::strcmp (value, "0") != 0;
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

    bool pumpUntilIdle (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        while (juce::dispatchNextMessageOnSystemQueue (true))
            if (juce::Time::getMillisecondCounter() > end)
                return false;
        return true;
    }

    namespace
    {
        constexpr uid_t nobody = 65534;

        // A copy of this program in a fresh folder of /tmp, readable and executable by everyone: the
        // checkout may sit where the unprivileged user cannot go (root's home folder is mode 0700), and
        // so may TMPDIR. The program needs nothing from the build tree to run. Beside it, a temporary
        // folder of the unprivileged user's own. Removed when it goes.
        struct ProgramCopy
        {
            juce::File folder, program, temp;
            std::string whyNot;

            ProgramCopy()
            {
                const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
                std::string pattern = "/tmp/ombrel-unprivileged-XXXXXX";
                if (mkdtemp (pattern.data()) == nullptr)
                {
                    whyNot = "no folder for a copy of the test program in /tmp: " + std::string (strerror (errno));
                    return;
                }
                folder = juce::File (pattern);
                program = folder.getChildFile (self.getFileName());
                temp = folder.getChildFile ("tmp");
                if (! self.copyFileTo (program) || ! temp.createDirectory()
                    || chmod (program.getFullPathName().toRawUTF8(), 0755) != 0
                    || chown (temp.getFullPathName().toRawUTF8(), nobody, nobody) != 0
                    || chmod (folder.getFullPathName().toRawUTF8(), 0755) != 0)
                    whyNot = "the test program could not be copied to " + folder.getFullPathName().toStdString()
                             + ": " + strerror (errno);
            }

            ~ProgramCopy()
            {
                if (folder != juce::File())
                    folder.deleteRecursively();
            }
        };
    }

    Rerun rerunUnprivileged (std::string* whyUnavailable)
    {
        constexpr int cannotDropRoot = 126;
        if (geteuid() != 0)
            return Rerun::runHere;
        auto unavailable = [whyUnavailable] (const std::string& why)
        {
            if (whyUnavailable != nullptr)
                *whyUnavailable = why;
            return Rerun::unavailable;
        };

        const ProgramCopy copy;
        if (! copy.whyNot.empty())
            return unavailable (copy.whyNot);

        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto filter = std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const auto program = copy.program.getFullPathName().toStdString();
        const auto folder = copy.folder.getFullPathName().toStdString();

        // This environment, with the temporary folder the child can write to.
        std::vector<std::string> environment { "TMPDIR=" + copy.temp.getFullPathName().toStdString() };
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "TMPDIR=", 7) != 0)
                environment.emplace_back (*e);
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        const char* const argv[] = { program.c_str(), filter.c_str(), "--gtest_brief=1", nullptr };

        // The child reports why it could not start the copy through this pipe, which closes unused
        // when the program starts.
        int report[2];
        if (pipe2 (report, O_CLOEXEC) != 0)
            return unavailable ("no pipe to the unprivileged run: " + std::string (strerror (errno)));

        const pid_t child = fork();
        if (child == 0)
        {
            close (report[0]);
            if (setgroups (0, nullptr) != 0 || setgid (nobody) != 0 || setuid (nobody) != 0)
                _exit (cannotDropRoot);
            // The working folder may be out of reach too.
            if (chdir (folder.c_str()) == 0)
                execve (program.c_str(), const_cast<char* const*> (argv), envp.data());
            const int error = errno;
            [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
            _exit (127);
        }
        close (report[1]);
        EXPECT_GT (child, 0) << "fork failed";
        if (child <= 0)
        {
            close (report[0]);
            return Rerun::ranUnprivileged;
        }

        int startError = 0;
        ssize_t got;
        while ((got = read (report[0], &startError, sizeof (startError))) < 0 && errno == EINTR) {}
        close (report[0]);
        if (got == (ssize_t) sizeof (startError))
        {
            waitpid (child, nullptr, 0);
            return unavailable ("uid 65534 cannot run the copy of the test program at " + program + ": "
                                + strerror (startError));
        }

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
            return unavailable ("this system lets no process of the tests drop root");
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            << "the unprivileged run of " << filter << " failed (status " << status << ")";
        return Rerun::ranUnprivileged;
    }
}
