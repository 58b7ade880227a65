#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "link/DataFolder.h"
#include "link/PortFile.h"
#include "link/SettingsFile.h"
#include "support/TestSupport.h"

// MIDI clock from the host's transport to the emulated keyboard, through the built plug-in. The
// plug-in must have been loaded with the emulated keyboard enabled and a transcript file named
// (OMBREL_EMULATED_KEYBOARD, OMBREL_EMULATOR_TRANSCRIPT): CTest runs this suite on its own that way.
namespace
{
    struct Line { double ms; std::vector<uint8_t> bytes; };

    std::vector<Line> readTranscript (const juce::File& f)
    {
        std::vector<Line> lines;
        juce::StringArray text;
        f.readLines (text);
        for (const auto& l : text)
        {
            if (l.isEmpty())
                continue;
            Line line;
            line.ms = l.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
            juce::MemoryBlock bytes;
            bytes.loadFromHexString (l.fromFirstOccurrenceOf (" ", false, false));
            line.bytes.assign ((const uint8_t*) bytes.getData(), (const uint8_t*) bytes.getData() + bytes.getSize());
            lines.push_back (line);
        }
        return lines;
    }
}

TEST (HostClock, PlayingTransportDrivesTheKeyboardsClockAndStoppingSendsStop)
{
    const auto transcriptPath = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
    if (transcriptPath.isEmpty() || juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
        GTEST_SKIP() << "runs only with the emulated keyboard enabled";
    const juce::File transcript (transcriptPath);
    transcript.deleteFile();

    testsupport::TempHome home;
    auto settings = SettingsFile::makeDefaultSettings();
    settings.set (43, "1");   // MIDI clock to the keyboard
    SettingsFile::writeSettingsText (SettingsFile::joinSettingsText (settings), DataFolder::settingsFile());
    const juce::String port ("TZ5 Emulated Keyboard");
    DataFolder::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::portFile());

    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open (48000.0, 480);
    host.resume();

    // Blocks of 10 ms paced against the clock as a host's audio callback is, on absolute deadlines.
    std::vector<float> in (480, 0.0f), outL, outR;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int blocksRun = 0;
    auto runBlocks = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            host.process (in, in, outL, outR);
            ++blocksRun;
            const auto deadline = start + 10.0 * blocksRun;
            while (juce::Time::getMillisecondCounterHiRes() < deadline)
                juce::Thread::sleep (1);
        }
    };

    host.transport.tempo = 120.0;          // 1000 samples, about 20.8 ms, per clock
    runBlocks (4);                         // stopped: stop and song position once
    host.transport.playing = true;
    runBlocks (100);                       // one second of playing
    host.transport.playing = false;
    runBlocks (4);
    host.suspend();

    // Everything has left once the transcript holds the second stop and its song position.
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        int stops = 0;
        const auto lines = readTranscript (transcript);
        for (const auto& l : lines)
            stops += l.bytes == std::vector<uint8_t> { 0xFC } ? 1 : 0;
        return stops == 2 && lines.back().bytes.size() == 3 && lines.back().bytes[0] == 0xF2;
    }, 5000));
    host.close();

    const auto lines = readTranscript (transcript);
    std::vector<double> clockTimes;
    int continues = 0, stops = 0;
    for (const auto& l : lines)
    {
        if (l.bytes == std::vector<uint8_t> { 0xF8 })  clockTimes.push_back (l.ms);
        if (l.bytes == std::vector<uint8_t> { 0xFB })  ++continues;
        if (l.bytes == std::vector<uint8_t> { 0xFC })  ++stops;
    }
    EXPECT_EQ (continues, 1);
    EXPECT_EQ (stops, 2);   // the first stopped block, then the stop after playing
    // One second at 120 bpm: 48 clocks (one every 1000 samples of 48000).
    ASSERT_GE (clockTimes.size(), 47u);
    ASSERT_LE (clockTimes.size(), 49u);

    // The stamps are the times the plug-in asked for; over the second they are spaced as the tempo
    // gives (20.83 ms), whatever the scheduling of single blocks.
    for (size_t i = 1; i < clockTimes.size(); ++i)
        EXPECT_GE (clockTimes[i], clockTimes[i - 1]);
    const double meanSpacing = (clockTimes.back() - clockTimes.front()) / (double) (clockTimes.size() - 1);
    EXPECT_NEAR (meanSpacing, 1000.0 / 48.0, 1.5);
}
