#include <gtest/gtest.h>

#include "model/ParameterTable.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "store/WholeFile.h"
#include "support/Fixtures.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <map>

// What an instance gives hosts and leaves in its data folder, against the files it gave when the
// fixtures were made (tests/fixtures, tools/fixturegen). See tests/store/StoredFormats_test.cpp for
// the formats read field by field.

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    using testsupport::bytesOf;

    std::vector<juce::StringArray> listingLines()
    {
        const auto listing = fixtures::bytes ("host-parameters.tsv");
        juce::StringArray lines;
        lines.addLines (juce::String::fromUTF8 ((const char*) listing.data(), (int) listing.size()));
        lines.removeEmptyStrings (false);
        std::vector<juce::StringArray> rows;
        for (const auto& line : lines)
            rows.push_back (juce::StringArray::fromTokens (line, "\t", {}));
        return rows;
    }
}

// Hosts keep automation by parameter index: every index keeps its name and a new instance's value.
TEST (InstanceFormats, HostParameterListing)
{
    const auto rows = listingLines();
    ASSERT_EQ (rows.size(), 1u + ParameterTable::numEntries);
    EXPECT_EQ (rows[0].joinIntoString ("|"), "index|name|default text");
    // The layout: 16 entries for each channel, 128 controllers for each channel, the global entries.
    const std::map<int, juce::String> known {
        { 0, "RFU Ch.1|NONE" }, { 1, "Insert Out Ch.1|ON" }, { 2, "FX Alloc Ch.1|OFF" }, { 9, "Pan Ch.1|L: 24" },
        { 11, "Program Ch.1|1 Concert Grand       " }, { 16, "RFU Ch.2|NONE" }, { 256, "MIDI 0 Ch.1|0" },
        { 2303, "MIDI 127 Ch.16|0" }, { ParameterTable::currentMulti, "RFU Multi|1 Piano Strings Split " }, { ParameterTable::playingMode, "Playing Mode|PROGRAM" },
        { ParameterTable::aux1OverrideOn, "AUX 1 Ovr On/Off|OFF" }, { ParameterTable::multiHigh, "Multi Bank No|Bank 1" }, { ParameterTable::multiLow, "Multi Prog No|1 Piano Strings Split " },
    };
    for (const auto& [index, text] : known)
        EXPECT_EQ (rows[(size_t) index + 1][1] + "|" + rows[(size_t) index + 1][2], text) << index;

    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    ASSERT_EQ (processor.getNumParameters(), ParameterTable::numEntries);
    int differences = 0;
    for (int i = 0; i < ParameterTable::numEntries; ++i)
    {
        const auto& row = rows[(size_t) i + 1];
        ASSERT_EQ (row.size(), 3) << "line " << i + 2;
        EXPECT_EQ (row[0].getIntValue(), i);
        if (row[1] != processor.getParameterName (i) || row[2] != processor.getParameterText (i))
            if (++differences <= 10)
                ADD_FAILURE() << "parameter " << i << ": \"" << processor.getParameterName (i) << "\" = \""
                              << processor.getParameterText (i) << "\", listed as \"" << row[1] << "\" = \"" << row[2] << "\"";
    }
    EXPECT_EQ (differences, 0);
}

// A host hands the chunks it saved to a new instance, which gives the same bytes back.
TEST (InstanceFormats, ChunksAHostSavedLoadBackAsTheyWere)
{
    const auto bank = fixtures::bytes ("bank.chunk");
    const auto program = fixtures::bytes ("program.chunk");

    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    processor.setStateInformation (bank.data(), (int) bank.size());
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (bytesOf (saved), bank);
    EXPECT_EQ (processor.getProgramName (0), "Opening Set" + juce::String::repeatedString (" ", 13));
    EXPECT_EQ (processor.getProgramName (5), "Stored Rock" + juce::String::repeatedString (" ", 13));

    // The program chunk was saved with "Rock" (slot 3) current.
    processor.setCurrentProgram (2);
    processor.setCurrentProgramStateInformation (program.data(), (int) program.size());
    EXPECT_EQ (processor.getController().getParameterTable().value (ParameterTable::rowIndex (2, ParameterTable::rowProgram)), 612);
    EXPECT_EQ (processor.getController().getParameterTable().value (ParameterTable::currentMulti), 7);
    processor.getCurrentProgramStateInformation (saved);
    EXPECT_EQ (bytesOf (saved), program);
}

// A first start and a stop leave the settings file and the three bank files as the fixtures hold them.
TEST (InstanceFormats, AFirstStartWritesTheFilesOfTheFixtures)
{
    testsupport::TempFolder home;
    { OmbrelAudioProcessor processor { home.folder() }; }
    const auto& folder = home.folder();
    EXPECT_EQ (bytesOf (WholeFile::readToBlock (folder.settingsFile())), fixtures::bytes ("settings.dat"));

    struct Bank { juce::File file; const char* fixture; size_t size; };
    const Bank banks[] { { folder.programDataFile(), "program-bank", 1541186 },
                         { folder.setupDataFile(), "multi-bank", 475770 },
                         { folder.fxChainDataFile(), "chain-bank", 1199418 } };
    for (const auto& b : banks)
    {
        SCOPED_TRACE (b.fixture);
        const auto written = bytesOf (WholeFile::readToBlock (b.file));
        ASSERT_EQ (written.size(), b.size);
        const auto ends = fixtures::bankEndBytes;
        EXPECT_EQ (std::vector<uint8_t> (written.begin(), written.begin() + (long) ends),
                   fixtures::bytes ((std::string (b.fixture) + ".head").c_str()));
        EXPECT_EQ (std::vector<uint8_t> (written.end() - (long) ends, written.end()),
                   fixtures::bytes ((std::string (b.fixture) + ".tail").c_str()));
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
