#pragma once

#include <string>
#include <sys/types.h>

// The child's half of a test that needs a second process: this test program again, running one
// disabled test of its own with one environment variable set. The child reports lines on reportFd
// and waits on goFd until the parent says go (or kills it).
namespace testsupport
{
    class ChildTestProcess
    {
    public:
        static constexpr int reportFd = 100, goFd = 101;

        ChildTestProcess() = default;
        ~ChildTestProcess();
        ChildTestProcess (const ChildTestProcess&) = delete;
        ChildTestProcess& operator= (const ChildTestProcess&) = delete;

        // test: "Suite.DISABLED_Name"; variable=value is added to this process's environment.
        bool start (const std::string& test, const std::string& variable, const std::string& value);

        // The next line the child reports (empty when none comes within boundMs).
        std::string readLine (int boundMs);
        bool go();
        // The exit status once it ends; -1 when it was killed, or had to be after boundMs.
        int finish (int boundMs);
        void kill();
        // The child's process id while it runs (-1 before it starts and once it ended).
        pid_t processId() const noexcept   { return pid; }

        // For the child: a line to the parent, and the wait for its go.
        static bool report (const std::string& line);
        static void waitToGo();

    private:
        pid_t pid = -1;
        int fromChild = -1, toChild = -1;
    };

    // The id of a process of this host that has ended (started afresh: no fork of a process with
    // threads); -1 when none could be started.
    pid_t endedProcess();
}
