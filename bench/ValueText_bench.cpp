/*
 * Times the conversion of parameter values to display text three ways, each iteration covering
 * every parameter once: through ParDes::getValueText over synthetic entries that cycle through
 * display codes, through plain juce::String number conversion of the same values as a floor, and
 * through the processor's own getParameterText. Items processed are counted per parameter, so the
 * three rates compare directly.
 */
#include <benchmark/benchmark.h>

#include "model/ObjectNameSource.h"
#include "model/ParDes.h"
#include "plugin/OmbrelAudioProcessor.h"

#include <vector>

// A host that opens a generic editor asks for the text of every parameter at once: 2314 of them.
// Measured through the processor, through the formatter alone over every display code, and against
// as many plain number-to-text conversions.
namespace
{
    constexpr int numParameters = 2314;

    struct Entry { int code; int value; };

    // Answers every name lookup with the same fixed string, so any name the formatter asks for
    // costs no real lookup.
    class FixedNames : public ObjectNameSource
    {
    public:
        juce::String getObjectName (int, int) const override  { return name; }
        juce::String name { "Concert Grand 2     " };
    };

    // Cycles 2314 entries through 821 codes (0 to 799, then the 21 listed): entry i gets code i
    // mod 821 and value (i * 37) mod 300 minus 20, so values run from -20 to 279; e.g. i = 10
    // gives code 10 and value 370 mod 300 - 20 = 50.
    std::vector<Entry> entriesOverAllCodes()
    {
        std::vector<int> codes;
        for (int c = 0; c < 800; ++c)
            codes.push_back (c);
        for (int c : { 2001, 2100, 2101, 2102, 2150, 2200, 2201, 2300, 2301, 2400, 2401, 2500, 2501,
                       2600, 2601, 2700, 2701, 2800, 2801, 2900, 2901 })
            codes.push_back (c);

        std::vector<Entry> entries;
        for (int i = 0; i < numParameters; ++i)
            entries.push_back ({ codes[(size_t) i % codes.size()], (i * 37) % 300 - 20 });
        return entries;
    }
}

static void BM_ValueTextOfAllParameters (benchmark::State& state)
{
    const auto entries = entriesOverAllCodes();
    FixedNames names;
    for (auto _ : state)
        for (const auto& e : entries)
            benchmark::DoNotOptimize (ParDes::getValueText (e.code, e.value, &names));
    state.SetItemsProcessed (state.iterations() * numParameters);
}
BENCHMARK (BM_ValueTextOfAllParameters);

static void BM_PlainNumberTextOfAllParameters (benchmark::State& state)
{
    const auto entries = entriesOverAllCodes();
    for (auto _ : state)
        for (const auto& e : entries)
            benchmark::DoNotOptimize (juce::String (e.value));
    state.SetItemsProcessed (state.iterations() * numParameters);
}
BENCHMARK (BM_PlainNumberTextOfAllParameters);

static void BM_GetParameterTextOfAllParameters (benchmark::State& state)
{
    OmbrelAudioProcessor processor;
    // Counts from the processor rather than numParameters, so the rate stays per parameter even if
    // the two differ.
    const int n = processor.getNumParameters();
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize (processor.getParameterText (i));
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_GetParameterTextOfAllParameters);
