#include <benchmark/benchmark.h>
#include "HostProcessEnvironment.h"
#include <juce_core/juce_core.h>

#include <algorithm>
#include <numeric>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // One process of our test host that opens the plug-in's editor as a DAW does (the size question,
    // the open into a parent window, idle until the first picture is on screen) a number of times and
    // reports each opening's milliseconds. On the current display, with a profile of its own that the
    // runs before left. Empty when the host failed.
    std::vector<double> timeOpenings (const char* plugin, const juce::File& home, int openings)
    {
        home.createDirectory();
        HostProcessEnvironment envp (home, true);

        char mode[] = "--time-editor-open";
        auto count = juce::String (openings);
        char* argv[] = { const_cast<char*> (OMBREL_HOST_PATH), const_cast<char*> (plugin), mode,
                         const_cast<char*> (count.toRawUTF8()), nullptr };

        int out[2];
        if (pipe (out) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const bool spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv, envp.get()) == 0;
        posix_spawn_file_actions_destroy (&actions);
        close (out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; spawned && (n = read (out[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);
        close (out[0]);
        int status = 0;
        if (! spawned || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return {};

        std::vector<double> ms;
        for (auto& line : juce::StringArray::fromLines (juce::String (text)))
            if (line.startsWith ("editor-open-ms "))
                ms.push_back (line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
        return (int) ms.size() == openings ? ms : std::vector<double> {};
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }
}

// Opening the editor as a host does (effEditGetRect, effEditOpen, idle until the first picture) with the
// product against the same with the plug-in of the same framework and flags whose editor only fills
// itself, alternating, in the same run, each in a process of its own. Argument: 0 the first opening of
// a process (the product's splash and the decoding of its artwork included), 1 the opening after it.
static void BM_EditorOpenAgainstMinimalPlugin (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs a display (run under tests/support/with-display.sh)");
        return;
    }
    const auto which = (size_t) state.range (0);
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ombrel-editor-open-bench");
    home.deleteRecursively();
    // The profile a user has once the plug-in ran: its data folder is written at the first close.
    if (timeOpenings (OMBREL_VST_PATH, home, 1).empty())
        state.SkipWithError ("the test host failed");

    std::vector<double> ours, minimal;
    for (auto _ : state)
    {
        const auto m = timeOpenings (OMBREL_MINIMAL_VST_PATH, home, 2);
        const auto o = timeOpenings (OMBREL_VST_PATH, home, 2);
        if (m.empty() || o.empty())
        {
            state.SkipWithError ("the test host failed");
            break;
        }
        minimal.push_back (m[which]);
        ours.push_back (o[which]);
    }
    home.deleteRecursively();
    if (! ours.empty())
    {
        // A shared machine now and then takes several times as long for one process: the medians
        // compare them, the means are shown beside.
        auto mean = [] (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0) / (double) v.size(); };
        state.counters["ours_ms"] = median (ours);
        state.counters["minimal_ms"] = median (minimal);
        state.counters["extra_ms"] = median (ours) - median (minimal);
        state.counters["ratio"] = median (ours) / median (minimal);
        state.counters["ratio_of_means"] = mean (ours) / mean (minimal);
    }
    state.SetLabel (which == 0 ? "first opening" : "opening again");
}
BENCHMARK (BM_EditorOpenAgainstMinimalPlugin)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (21);
