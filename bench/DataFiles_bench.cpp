#include <benchmark/benchmark.h>

#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "store/SettingsFile.h"

// Reading the data folder's text files must cost the same per kilobyte at any size: a settings file
// of 1x, 4x and 16x the size a normal session saves (87 entries), loaded from the file, and a port
// file whose names are stored one byte per character (the slowest decoding), each reported as time
// per KB; a plain copy of the same bytes is the baseline of the run.
namespace
{
    juce::String settingsText (int times)
    {
        auto list = SettingsFile::makeDefaultSettings();
        for (int i = 0; i < 32; ++i)
            list.add ("0");
        list.set (6, "1028");
        list.set (7, "730");
        juce::StringArray all;
        for (int i = 0; i < times; ++i)
            all.addArray (list);
        return SettingsFile::joinSettingsText (all);
    }

    juce::MemoryBlock portFileBytes (int times)
    {
        // "Caf\xE9 MIDI Out" with a byte that is not UTF-8, as an older writer stored it.
        juce::MemoryBlock name;
        for (int i = 0; i < times; ++i)
            name.append ("Caf\xE9 MIDI Out 1", 15);
        juce::MemoryBlock file (name);
        file.append ("\x0F", 1);
        file.append (name.getData(), name.getSize());
        file.append ("\x10NONE\x11", 6);
        return file;
    }

    void perKilobyte (benchmark::State& state, size_t bytes)
    {
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes);
        state.counters["KB"] = (double) bytes / 1024.0;
        state.counters["per_KB"] = benchmark::Counter ((double) bytes / 1024.0,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
    }
}

static void BM_SettingsLoad (benchmark::State& state)
{
    const auto text = settingsText ((int) state.range (0));
    const auto file = DataFolder::forCurrentUser().file ("bench_settings.dat");
    SettingsFile::writeSettingsText (text, file);
    for (auto _ : state)
    {
        DataFileGuard files;
        juce::StringArray list;
        uint8_t reset = 0;
        SettingsFile::loadSaveSettings (SettingsFile::load, list, reset, file, files);
        benchmark::DoNotOptimize (list.size());
    }
    perKilobyte (state, (size_t) file.getSize());
}
BENCHMARK (BM_SettingsLoad)->Arg (1)->Arg (4)->Arg (16);

static void BM_SettingsTextParse (benchmark::State& state)
{
    const auto text = settingsText ((int) state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (SettingsFile::parseSettingsText (text).size());
    perKilobyte (state, text.getNumBytesAsUTF8());
}
BENCHMARK (BM_SettingsTextParse)->Arg (1)->Arg (4)->Arg (16);

static void BM_PortFileDecode (benchmark::State& state)
{
    const auto file = portFileBytes ((int) state.range (0) * 16);
    for (auto _ : state)
    {
        PortNameList names;
        benchmark::DoNotOptimize (PortFile::decode (file, names));
    }
    perKilobyte (state, file.getSize());
}
BENCHMARK (BM_PortFileDecode)->Arg (1)->Arg (4)->Arg (16);

static void BM_PlainCopyBaseline (benchmark::State& state)
{
    const auto text = settingsText ((int) state.range (0));
    for (auto _ : state)
    {
        juce::MemoryBlock copy (text.toRawUTF8(), text.getNumBytesAsUTF8());
        benchmark::DoNotOptimize (copy.getData());
    }
    perKilobyte (state, text.getNumBytesAsUTF8());
}
BENCHMARK (BM_PlainCopyBaseline)->Arg (1)->Arg (16);
