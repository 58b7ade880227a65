#include <benchmark/benchmark.h>
#include "HostProcessEnvironment.h"
#include <juce_core/juce_core.h>

#include <algorithm>
#include <numeric>
#include <vector>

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

        const auto text = runHostForOutput ({ OMBREL_HOST_PATH, plugin, "--time-editor-open", juce::String (openings) }, envp);
        if (! text)
            return {};

        std::vector<double> ms;
        for (auto& line : juce::StringArray::fromLines (juce::String (*text)))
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
