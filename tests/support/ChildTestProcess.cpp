/*
 * Runs one test of this same binary as a child with an extra environment variable, linked by two
 * pipes. The child writes lines with report and blocks in waitToGo until the parent calls go. The
 * parent calls start, readLine, go, then finish, which kills the child on timeout. The destructor
 * closes both pipe ends and kills a child still running.
 */
#include "support/ChildTestProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport
{
ChildTestProcess::~ChildTestProcess()
{
    for (int* fd : { &fromChild, &toChild })
        if (*fd >= 0)
            ::close (std::exchange (*fd, -1));
    if (pid > 0)
        kill();
}

bool ChildTestProcess::start (const std::string& test, const std::string& variable, const std::string& value)
{
    int fromIt[2], toIt[2];
    // O_CLOEXEC keeps these pipes out of other programs; the dup2 actions hand the child its ends
    // without that flag.
    if (::pipe2 (fromIt, O_CLOEXEC) != 0)
        return false;
    if (::pipe2 (toIt, O_CLOEXEC) != 0)
    {
        ::close (fromIt[0]);
        ::close (fromIt[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fromIt[1], reportFd);
    posix_spawn_file_actions_adddup2 (&actions, toIt[0], goFd);

    std::vector<std::string> env { variable + "=" + value };
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back (*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + test,
                disabled = "--gtest_also_run_disabled_tests", brief = "--gtest_brief=1";
    char* argv[] = { self.data(), filter.data(), disabled.data(), brief.data(), nullptr };
    const bool started = ::posix_spawn (&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    ::close (fromIt[1]);
    ::close (toIt[0]);
    fromChild = fromIt[0];
    toChild = toIt[1];
    if (! started)
        pid = -1;
    return started;
}

std::string ChildTestProcess::readLine (int boundMs)
{
    std::string line;
    for (char c = 0; c != '\n';)
    {
        pollfd p { fromChild, POLLIN, 0 };
        // The bound applies per byte, not per line; a timeout, error or end-of-file returns an
        // empty string and drops any partial line.
        if (::poll (&p, 1, boundMs) <= 0 || ::read (fromChild, &c, 1) != 1)
            return {};
        if (c != '\n')
            line += c;
    }
    return line;
}

bool ChildTestProcess::go()
{
    const char c = 'g';
    return ::write (toChild, &c, 1) == 1;
}

int ChildTestProcess::finish (int boundMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (boundMs);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid (pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    {
        // poll with no descriptors only sleeps 10 ms between non-blocking waitpid checks.
        pollfd none {};
        ::poll (&none, 0, 10);
    }
    if (done == 0)
    {
        kill();
        return -1;
    }
    pid = -1;
    // Gives the exit code, or -1 for death by signal or a waitpid error.
    return done > 0 && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Reaps right after SIGKILL so no zombie remains, then marks no child running.
void ChildTestProcess::kill()
{
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    pid = -1;
}

bool ChildTestProcess::report (const std::string& line)
{
    const std::string text = line + "\n";
    return ::write (reportFd, text.data(), text.size()) == (ssize_t) text.size();
}

void ChildTestProcess::waitToGo()
{
    char c = 0;
    // Returns on the 'g' byte or on end-of-file when the parent closes toChild; only interrupted
    // reads are retried.
    while (::read (goFd, &c, 1) < 0 && errno == EINTR) {}
}

// Spawns /bin/true and reaps it, returning the id of an already ended process, or -1 if spawning
// fails.
pid_t endedProcess()
{
    pid_t ended = -1;
    char program[] = "/bin/true";
    char* argv[] = { program, nullptr };
    char* envp[] = { nullptr };
    if (::posix_spawn (&ended, program, nullptr, nullptr, argv, envp) != 0)
        return -1;
    ::waitpid (ended, nullptr, 0);
    return ended;
}
}
