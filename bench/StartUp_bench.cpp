#include <benchmark/benchmark.h>
#include "HostProcessEnvironment.h"
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace
{
    // One whole process of our test host: it loads the plug-in library (VSTPluginMain), opens an
    // instance (effOpen), closes it (effClose) and unloads the library. No display, and a profile of
    // its own: fresh each run (a first start), or the one the runs before left (as a host finds it
    // when it scans or loads a project).
    double runHostOnce (const char* plugin, const juce::File& home, bool freshProfile)
    {
        if (freshProfile)
            home.deleteRecursively();
        home.createDirectory();

        HostProcessEnvironment envp (home, false);

        char mode[] = "--open-close";
        char* argv[] = { const_cast<char*> (OMBREL_HOST_PATH), const_cast<char*> (plugin), mode, nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        const bool ran = posix_spawn (&pid, argv[0], &actions, nullptr, argv, envp.get()) == 0
                         && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        const auto end = std::chrono::steady_clock::now();
        posix_spawn_file_actions_destroy (&actions);
        return ran ? std::chrono::duration<double, std::milli> (end - start).count() : -1.0;
    }
}

// Start and close of the whole process with the product against the same with a plug-in of the same
// framework and flags that has no code of its own, alternating, in the same run. Argument: 0 a fresh
// profile each run (a first start), 1 the profile of the runs before.
static void BM_ProcessStartAndCloseAgainstMinimalPlugin (benchmark::State& state)
{
    const bool fresh = state.range (0) == 0;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ombrel-startup-bench");
    home.deleteRecursively();
    if (! fresh && runHostOnce (OMBREL_VST_PATH, home, true) < 0.0)
        state.SkipWithError ("the test host failed");

    std::vector<double> ours, minimal;
    for (auto _ : state)
    {
        const double m = runHostOnce (OMBREL_MINIMAL_VST_PATH, home, fresh);
        const double o = runHostOnce (OMBREL_VST_PATH, home, fresh);
        if (m < 0.0 || o < 0.0)
        {
            state.SkipWithError ("the test host failed");
            break;
        }
        minimal.push_back (m);
        ours.push_back (o);
    }
    home.deleteRecursively();
    if (! ours.empty())
    {
        // Whole processes on a shared machine now and then take several times as long, the one or the
        // other: the medians compare them, the means are shown beside.
        auto median = [] (std::vector<double> v)
        {
            std::sort (v.begin(), v.end());
            const auto n = v.size();
            return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
        };
        auto mean = [] (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0) / (double) v.size(); };
        state.counters["ours_ms"] = median (ours);
        state.counters["minimal_ms"] = median (minimal);
        state.counters["ratio"] = median (ours) / median (minimal);
        state.counters["ratio_of_means"] = mean (ours) / mean (minimal);
    }
    state.SetLabel (fresh ? "fresh profile" : "profile of the runs before");
}
BENCHMARK (BM_ProcessStartAndCloseAgainstMinimalPlugin)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (41);
