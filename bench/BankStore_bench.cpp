/*
 * Times the program-bank store of the model: loading the three factory banks from built-in records
 * or from bank files in the user's data folder, reading those files alone, loading and parsing a 4
 * MB random block, listing ids and replacing one object in a full bank. The file benchmarks call
 * writeBankFiles before their timed loop, so writing files is never timed. Each loading iteration
 * builds a fresh RV8Class and passes the store's data size to DoNotOptimize so the load is not
 * optimised away.
 */
#include <benchmark/benchmark.h>

#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "model/FactoryRecords.h"
#include "model/RV8Class.h"

namespace
{
    const int bankTypes[] = { 138, 155, 156 };

    juce::File benchBankFile (int type)
    {
        return DataFolder::forCurrentUser().file ("bench_bank_" + juce::String (type) + ".dat");
    }

    // Writes a bank only when its file is absent, so a file left by an earlier run is reused as it
    // stands.
    void writeBankFiles()
    {
        for (int type : bankTypes)
            if (! benchBankFile (type).existsAsFile())
                SafeWrite::writeBlockToFile (FactoryRecords::get (type), benchBankFile (type));
    }
}

// Start-up: the three banks from the built-in records.
static void BM_LoadBanksFromRecords (benchmark::State& state)
{
    for (auto _ : state)
    {
        RV8Class model;
        for (int type : bankTypes)
            model.loadFactoryBank (type);
        benchmark::DoNotOptimize (model.getProgramBank().store.getDataSize());
    }
}
BENCHMARK (BM_LoadBanksFromRecords)->Unit (benchmark::kMillisecond);

// Start-up: the three banks from bank files in the data folder.
static void BM_LoadBanksFromFiles (benchmark::State& state)
{
    writeBankFiles();
    for (auto _ : state)
    {
        RV8Class model;
        for (int type : bankTypes)
            model.loadFactoryBank (type, WholeFile::readToBlock (benchBankFile (type)));
        benchmark::DoNotOptimize (model.getProgramBank().store.getDataSize());
    }
}
BENCHMARK (BM_LoadBanksFromFiles)->Unit (benchmark::kMillisecond);

// Reference: only reading the same three files.
static void BM_ReadBankFilesOnly (benchmark::State& state)
{
    writeBankFiles();
    for (auto _ : state)
        for (int type : bankTypes)
            benchmark::DoNotOptimize (WholeFile::readToBlock (benchBankFile (type)).getSize());
}
BENCHMARK (BM_ReadBankFilesOnly)->Unit (benchmark::kMillisecond);

// A damaged bank file of 4 MB: found wanting, then the records are parsed.
static void BM_LoadBankFromGarbageFile (benchmark::State& state)
{
    // The fixed seed 3 gives the same 4 MB of bytes every run, and the first 10 bytes are
    // overwritten with the text "Prog*Bank>".
    juce::MemoryBlock garbage (4 * 1024 * 1024);
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());
    garbage.copyFrom ("Prog*Bank>", 0, 10);
    for (auto _ : state)
    {
        RV8Class model;
        model.loadFactoryBank (138, garbage);
        benchmark::DoNotOptimize (model.getProgramBank().store.getDataSize());
    }
}
BENCHMARK (BM_LoadBankFromGarbageFile)->Unit (benchmark::kMillisecond);

// The whole 4 MB garbage block handed straight to the parser (every id searched).
static void BM_ParseGarbageBlock (benchmark::State& state)
{
    juce::MemoryBlock garbage (4 * 1024 * 1024);
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());
    ObjectBankStore store;
    for (auto _ : state)
        store.parseFactoryBank (138, garbage, 8191);
}
BENCHMARK (BM_ParseGarbageBlock)->Unit (benchmark::kMillisecond);

static void BM_GetIdListFullBank (benchmark::State& state)
{
    RV8Class model;
    model.loadFactoryBank (138);
    const auto& store = model.getProgramBank().store;
    // The benchmark argument picks the filter; only filter 2 passes 1 as the second argument, the
    // others pass 0.
    const int filter = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (store.getIdList (filter, filter == 2 ? 1 : 0).size());
}
BENCHMARK (BM_GetIdListFullBank)->Arg (0)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);

// Bulk receive stores each object this way: replace one in the middle of the full bank.
static void BM_ReplaceInMiddleOfFullBank (benchmark::State& state)
{
    RV8Class model;
    model.loadFactoryBank (138);
    auto& store = model.getProgramBank().store;
    // Both blocks are zero-filled, but their sizes differ by 300 bytes and they alternate, so no
    // two consecutive replacements store the same size.
    juce::MemoryBlock a (1500, true), b (1800, true);
    bool flip = false;
    for (auto _ : state)
    {
        // The flag flips before the test, so the first iteration stores the 1500-byte block.
        store.replaceObject (1000, (flip = ! flip) ? a : b);
        benchmark::DoNotOptimize (store.getDataSize());
    }
}
BENCHMARK (BM_ReplaceInMiddleOfFullBank)->Unit (benchmark::kMicrosecond);
