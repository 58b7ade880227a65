/*
 * Tests how the processor turns its arrangement slots into host chunks and back. A bank chunk is a
 * 25-byte header and 64 records of 300 bytes, 19225 bytes in all; a program chunk is a 27-byte
 * header and one record, 327 bytes. Each test builds a processor on a fresh temporary folder and
 * feeds it chunks or files through setStateInformation, setCurrentProgramStateInformation or the
 * state-file helpers. It then reads the result back through the chunk getters, which the helpers
 * below cut into slots. Other tests follow the state and settings files written at shutdown and
 * read at start, including into a folder that cannot be written.
 */
#include <gtest/gtest.h>
#include "model/ParameterTable.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "link/LifecycleTrace.h"
#include "store/SettingsFile.h"
#include "store/BankChunk.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "store/ProgramChunk.h"
#include "store/StateFiles.h"
#include "support/TestFolders.h"

#include <unistd.h>

namespace
{
    // Copies a memory block's bytes into a vector so that chunks can be compared, indexed and
    // sliced with gtest.
    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& b)
    {
        auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    // Both chunk getters go through bytesOf, so the vector returned is a copy that later calls on
    // the processor do not change.
    std::vector<uint8_t> bankChunk (OmbrelAudioProcessor& p)
    {
        juce::MemoryBlock b;
        p.getStateInformation (b);
        return bytesOf (b);
    }

    std::vector<uint8_t> programChunk (OmbrelAudioProcessor& p)
    {
        juce::MemoryBlock b;
        p.getCurrentProgramStateInformation (b);
        return bytesOf (b);
    }

    std::vector<uint8_t> slotOf (const std::vector<uint8_t>& bank, int slot)
    {
        // Slots start after the 25-byte header and are 300 bytes each, so slot 2 spans bytes 625
        // to 924.
        auto start = bank.begin() + 25 + slot * 300;
        return { start, start + 300 };
    }

    std::vector<uint8_t> recordBytes (const ArrangementRecord& r)
    {
        return { r.data(), r.data() + ArrangementRecord::size };
    }

    // A bank chunk header followed by `records` records filled with `fill` and `extra` junk bytes.
    std::vector<uint8_t> makeBank (int records, uint8_t fill, int extra = 0, const char* header = "TZ5_Plugin_Bank",
                                   const char* version = "Version100")
    {
        // Header and version are copied without a terminator, so an empty version gives a 15-byte
        // chunk. Records and extra bytes all take fill, so a slot's bytes show which case they
        // came from.
        std::vector<uint8_t> d (header, header + strlen (header));
        d.insert (d.end(), version, version + strlen (version));
        d.resize (d.size() + (size_t) records * 300 + (size_t) extra, fill);
        return d;
    }
}

TEST (StateChunks, FreshConstructionHoldsTheDefaultBank)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    const auto bank = bankChunk (p);
    // 25 header bytes plus 64 slots of 300 bytes.
    ASSERT_EQ (bank.size(), 19225u);
    EXPECT_EQ (std::string (bank.begin(), bank.begin() + 25), "TZ5_Plugin_BankVersion100");
    EXPECT_EQ (slotOf (bank, 0), recordBytes (ArrangementRecord::makeDefault (0)));
    EXPECT_EQ (slotOf (bank, 1), recordBytes (ArrangementRecord::makeDefault (1)));
    EXPECT_EQ (slotOf (bank, 2), recordBytes (ArrangementRecord::makeDefault (2)));
    // Slots 3 to 63 all hold the same record as slot 63, whose name shows as 24 dashes.
    for (int s = 3; s < 64; ++s)
        EXPECT_EQ (slotOf (bank, s), recordBytes (ArrangementRecord::makeDefault (63))) << s;

    EXPECT_EQ (p.getProgramName (0), "EDM" + juce::String::repeatedString (" ", 21));
    EXPECT_EQ (p.getProgramName (3), juce::String::repeatedString ("-", 24));
    // Index 64 is past the last slot and gives an empty name.
    EXPECT_EQ (p.getProgramName (64), juce::String());

    const auto program = programChunk (p);
    // 27 header bytes plus one 300-byte record. The record's first 24 bytes are the name, found at
    // chunk bytes 27 to 50.
    ASSERT_EQ (program.size(), 327u);
    EXPECT_EQ (std::string (program.begin(), program.begin() + 27), "TZ5PluginSettingsVersion100");
    EXPECT_EQ (std::string (program.begin() + 27, program.begin() + 51), "EDM" + std::string (21, ' '));
}

TEST (StateChunks, BankChunkReaderTable)
{
    const auto defaults = []
    {
        std::vector<uint8_t> slots;
        for (int s = 0; s < 64; ++s)
        {
            const auto r = ArrangementRecord::makeDefault (s);
            slots.insert (slots.end(), r.data(), r.data() + 300);
        }
        return slots;
    }();

    // slotsReplaced counts the leading slots taken from the chunk; every later slot must stay at
    // its default.
    struct Case { const char* what; std::vector<uint8_t> data; int slotsReplaced; };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {}, 0 });
    cases.push_back ({ "14 bytes", std::vector<uint8_t> (14, 'T'), 0 });
    cases.push_back ({ "15, wrong header", makeBank (0, 0, 0, "TZ5_Plugin_Bonk", ""), 0 });
    cases.push_back ({ "25, header only", makeBank (0, 0), 0 });
    cases.push_back ({ "25 + 300", makeBank (1, 0x11), 1 });
    cases.push_back ({ "25 + 299, partial record", makeBank (0, 0x12, 299), 0 });
    // 19000 bytes leave 18975 after the header, which is 63 whole records and 75 spare bytes, so
    // only 63 slots are taken.
    cases.push_back ({ "19000", makeBank (0, 0x13, 19000 - 25), 63 });
    cases.push_back ({ "19225", makeBank (64, 0x14), 64 });
    cases.push_back ({ "19225 + junk", makeBank (64, 0x15, 1234), 64 });
    // 500 records still fill only the 64 slots; the records and bytes beyond them are ignored.
    cases.push_back ({ "huge", makeBank (500, 0x16, 7), 64 });
    // A version text other than Version100 is still accepted, and its 2 records are taken.
    cases.push_back ({ "another version text", makeBank (2, 0x17, 0, "TZ5_Plugin_Bank", "Version999"), 2 });
    // A header of 17 plus 5 bytes followed by 64 records, 19222 bytes in all: refused for its
    // header although its size is close to a bank's.
    cases.push_back ({ "wrong header, full size", makeBank (64, 0x18, 0, "TZ5PluginSettings", "Versi"), 0 });

    for (const auto& c : cases)
    {
        testsupport::TempFolder home;   // each processor writes its bank state file when it goes
        OmbrelAudioProcessor p { home.folder() };
        p.setStateInformation (c.data.data(), (int) c.data.size());
        const auto bank = bankChunk (p);
        // Whatever came in, the chunk given back is always a full 19225-byte bank.
        ASSERT_EQ (bank.size(), 19225u) << c.what;
        for (int s = 0; s < 64; ++s)
        {
            const auto expected = s < c.slotsReplaced
                ? std::vector<uint8_t> (c.data.begin() + 25 + s * 300, c.data.begin() + 25 + (s + 1) * 300)
                : std::vector<uint8_t> (defaults.begin() + s * 300, defaults.begin() + (s + 1) * 300);
            ASSERT_EQ (slotOf (bank, s), expected) << c.what << " slot " << s;
        }
        // Reading a bank, accepted or refused, leaves program 0 selected and slot names at their
        // full 24 characters.
        EXPECT_EQ (p.getCurrentProgram(), 0) << c.what;
        EXPECT_EQ (p.getProgramName (63).length(), 24) << c.what;
    }
}

TEST (StateChunks, ProgramChunkReaderIgnoresShortOrForeignChunks)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    const auto before = programChunk (p);

    auto r = ArrangementRecord::makeDefault (1);
    const auto chunk = bytesOf (ProgramChunk::write (r));
    ASSERT_EQ (chunk.size(), 327u);

    auto wrongHeader = chunk;
    // Byte 3 lies inside the 27-byte header, so this chunk is foreign although its size is right.
    wrongHeader[3] = 'X';
    p.setCurrentProgramStateInformation (wrongHeader.data(), (int) wrongHeader.size());
    // One byte short of 327.
    p.setCurrentProgramStateInformation (chunk.data(), 326);
    p.setCurrentProgramStateInformation (nullptr, 0);
    EXPECT_EQ (programChunk (p), before);

    // A bank chunk is not a program chunk.
    const auto bank = bankChunk (p);
    // The bank header differs from the program header at byte 3, so this chunk is refused even
    // though it is longer than 327 bytes.
    p.setCurrentProgramStateInformation (bank.data(), (int) bank.size());
    EXPECT_EQ (programChunk (p), before);

    // An accepted chunk becomes the current record: its bytes 67.. travel on; no slot changes.
    r.data()[250] = 0x42;
    const auto taken = bytesOf (ProgramChunk::write (r));
    p.setCurrentProgramStateInformation (taken.data(), (int) taken.size());
    const auto after = programChunk (p);
    // Record byte 250 sits at chunk byte 277, after the 27-byte header.
    EXPECT_EQ (after[27 + 250], 0x42);
    EXPECT_EQ (std::string (after.begin() + 27, after.begin() + 30), "EDM");   // named after the current slot
    EXPECT_EQ (slotOf (bankChunk (p), 1), recordBytes (ArrangementRecord::makeDefault (1)));
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (StateChunks, ProgramNamesAndSelection)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    // Renaming a slot also selects it. The name is cut to 24 characters, so the 30-character text
    // keeps only its first 24.
    p.changeProgramName (7, "My Seventh Arrangement Is Long");
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (p.getProgramName (7), "My Seventh Arrangement I");
    // An index past 63 renames nothing and keeps the selection at 7.
    p.changeProgramName (70, "out of range");
    EXPECT_EQ (p.getCurrentProgram(), 7);

    p.setCurrentProgram (2);
    EXPECT_EQ (p.getCurrentProgram(), 2);
    const auto program = programChunk (p);
    EXPECT_EQ (std::string (program.begin() + 27, program.begin() + 31), "Rock");
}

TEST (StateChunks, StateFilesAreWrittenAtShutdownAndReadAtStart)
{
    testsupport::TempFolder home;
    const auto folder = home.folder().folder();
    // The folder does not exist yet; the processor's start is what creates it and its settings
    // file.
    ASSERT_FALSE (folder.exists());
    juce::StringArray steps;
    // The sink collects each lifecycle step's text so that the order of the shutdown steps can be
    // checked.
    LifecycleTrace::setSink ([&] (const juce::String& s) { steps.add (s); });
    {
        OmbrelAudioProcessor p { home.folder() };
        EXPECT_EQ (home.folder().settingsFile().loadFileAsString(),
                   SettingsFile::joinSettingsText (SettingsFile::makeDefaultSettings()));
        // A changed name makes the saved bank differ from the defaults, so the reload below shows
        // that the file was read.
        p.changeProgramName (5, "Kept");
    }
    LifecycleTrace::setSink (nullptr);
    // The processor's state files go before the controller's settings.
    EXPECT_GE (steps.indexOf ("shutdown: state files"), 0);
    EXPECT_GT (steps.indexOf ("shutdown: settings"), steps.indexOf ("shutdown: state files"));
    // One program chunk (27 + 300 bytes) and one bank chunk (25 + 64 × 300 bytes).
    EXPECT_EQ (home.folder().presetFile().getSize(), 327);
    EXPECT_EQ (home.folder().presetBankFile().getSize(), 19225);
    // Nothing changed the settings: the file stays as the start made it, spare entries included.
    EXPECT_EQ (SettingsFile::parseSettingsText (home.folder().settingsFile().loadFileAsString()).size(), 87);

    OmbrelAudioProcessor again { home.folder() };
    EXPECT_EQ (again.getProgramName (5).trimEnd(), "Kept");
    EXPECT_EQ (again.getProgramName (0).trimEnd(), "EDM");
    EXPECT_EQ (again.getController().getSettings().size(), 87);

    // A short or foreign bank state file still leaves the 64 defaults.
    for (const auto& junk : { std::string ("TZ5_Plugin_Bank"), std::string ("garbage garbage garbage garbage"),
                              std::string() })
    {
        // Each junk file replaces the bank file the previous processor wrote, so the name Kept in
        // slot 5 is gone.
        ASSERT_TRUE (SafeWrite::writeBlockToFile ({ junk.data(), junk.size() }, home.folder().presetBankFile()));
        OmbrelAudioProcessor p { home.folder() };
        EXPECT_EQ (bankChunk (p).size(), 19225u);
        EXPECT_EQ (p.getProgramName (5), juce::String::repeatedString ("-", 24));
        EXPECT_EQ (p.getProgramName (1).trimEnd(), "Hip Hop");
    }
}

TEST (StateChunks, ArrangementFilesAreReadAsProgramChunks)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    // An arrangement file's bytes go to the processor as a program chunk.
    const auto loadArrangement = [&p] (const juce::File& f)
    {
        // A missing file yields no value, which is why the first call below reports false.
        const auto bytes = StateFiles::loadProgramStateFile (f);
        if (bytes)
            p.setCurrentProgramStateInformation (bytes->getData(), (int) bytes->getSize());
        return bytes.has_value();
    };
    const auto block = [] (const std::vector<uint8_t>& chunk) { return juce::MemoryBlock (chunk.data(), chunk.size()); };

    const auto file = home.dir().getChildFile ("My Set.tz5arr");
    EXPECT_FALSE (loadArrangement (file));

    ASSERT_TRUE (StateFiles::saveStateFile (block (programChunk (p)), file));
    EXPECT_EQ (file.getSize(), 327);
    EXPECT_TRUE (loadArrangement (file));

    // A bank file handed in as an arrangement file is ignored, not taken as a bank.
    const auto bankFile = home.dir().getChildFile ("x.tz5arr");
    ASSERT_TRUE (StateFiles::saveStateFile (block (bankChunk (p)), bankFile));
    p.changeProgramName (9, "Before");
    const auto before = bankChunk (p);
    // The file reads, so the lambda reports true, but the program chunk reader refuses the bank
    // header and no slot changes.
    EXPECT_TRUE (loadArrangement (bankFile));
    EXPECT_EQ (bankChunk (p), before);
}

TEST (StateChunks, WritesIntoAReadOnlyFolderKeepThePreviousFiles)
{
    testsupport::TempFolder home;
    { OmbrelAudioProcessor first { home.folder() }; first.changeProgramName (4, "First"); }
    const auto folder = home.folder().folder();
    const auto bankBefore = WholeFile::readToBlock (home.folder().presetBankFile());
    const auto settingsBefore = WholeFile::readToBlock (home.folder().settingsFile());

    // Root writes through permissions, so the write runs under an unprivileged identity then.
    const bool asRoot = geteuid() == 0;
    if (asRoot)
    {
        // Opens the whole tree to the unprivileged identity, so that only the 0555 on the state
        // folder can block its writes.
        home.dir().setReadOnly (false, true);
        ::chmod (home.dir().getFullPathName().toRawUTF8(), 0777);
        for (auto f : home.dir().findChildFiles (juce::File::findFilesAndDirectories, true))
            ::chmod (f.getFullPathName().toRawUTF8(), f.isDirectory() ? 0755 : 0644);
    }
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    {
        OmbrelAudioProcessor p { home.folder() };
        p.changeProgramName (4, "Second");
        if (asRoot)
        {
            // The identity switches inside the block, so the processor's shutdown writes at the
            // closing brace run unprivileged.
            ASSERT_EQ (::seteuid (65534), 0);
        }
    }
    if (asRoot)
    {
        // Root is restored before the folder's mode is put back and the files are read.
        ASSERT_EQ (::seteuid (0), 0);
    }
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (WholeFile::readToBlock (home.folder().presetBankFile()), bankBefore);
    EXPECT_EQ (WholeFile::readToBlock (home.folder().settingsFile()), settingsBefore);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 7);   // settings, port file, two state files, three bank files
    // No stray temporary files; the update locks' files (of the bank files the first start wrote) stay.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*") - folder.getNumberOfChildFiles (juce::File::findFiles, ".*.lock"), 0);

    // The state folder still holds the first run's bank, so slot 4 reads First, not Second.
    OmbrelAudioProcessor again { home.folder() };
    EXPECT_EQ (again.getProgramName (4).trimEnd(), "First");
}

TEST (StateChunks, ProgramChunkRoundTripsTheLiveValuesAcrossTheirRanges)
{
    testsupport::TempFolder home;
    // Both processors are built without a folder; values pass from source to target only through
    // the program chunk.
    OmbrelAudioProcessor source, target;
    auto& from = source.getController().getParameterTable();
    auto& to = target.getController().getParameterTable();

    for (int which = 0; which < 3; ++which)
    {
        // Each field across its parameter's whole range, as the host sees it.
        for (const auto& f : ArrangementRecord::fields())
        {
            const int lo = from.minimum (f.parameterIndex), hi = from.maximum (f.parameterIndex);
            // For a range of 0 to 127, the third case gives 63 + 1 = 64, a value inside the range
            // that is neither end.
            from.setValue (f.parameterIndex, which == 0 ? lo : which == 1 ? hi : (lo + hi) / 2 + 1);
        }
        const auto chunk = programChunk (source);
        target.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
        for (const auto& f : ArrangementRecord::fields())
            EXPECT_EQ (to.value (f.parameterIndex), from.value (f.parameterIndex))
                << "case " << which << " entry " << f.parameterIndex;
        // The target gives back the source's chunk byte for byte, so the round trip neither loses
        // nor rewrites anything.
        EXPECT_EQ (programChunk (target), chunk) << "case " << which;
    }
}

TEST (StateChunks, AnArrangementWithMultiAbove127AppliesIt)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    auto record = ArrangementRecord::makeDefault (0);
    // The field at numChannels in the field list is the one that carries the current multi.
    const auto& multi = ArrangementRecord::fields()[ArrangementRecord::numChannels];
    ASSERT_EQ (multi.parameterIndex, ParameterTable::currentMulti);
    // 777 is above 127; the table must show it unchanged once the chunk is read.
    record.setValue (multi, 777);
    const auto chunk = bytesOf (ProgramChunk::write (record));
    p.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
    EXPECT_EQ (p.getController().getParameterTable().value (ParameterTable::currentMulti), 777);
}

TEST (StateChunks, AGarbageRecordIsBroughtIntoRangeWhenApplied)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor p { home.folder() };
    auto& table = p.getController().getParameterTable();

    ArrangementRecord garbage;
    for (int i = 0; i < ArrangementRecord::size; ++i)
        garbage.data()[i] = (uint8_t) (i < 24 ? 0 : 0xFF);
    const auto chunk = bytesOf (ProgramChunk::write (garbage));
    p.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)), 8191);
    EXPECT_EQ (table.value (ParameterTable::currentMulti), 8191);
    EXPECT_EQ (table.value (ParameterTable::playingMode), 1);
    EXPECT_EQ (table.value (ParameterTable::aux1Override), 2048);
    EXPECT_EQ (table.value (ParameterTable::aux1OverrideOn), 1);
    EXPECT_EQ (table.value (ParameterTable::aux1OverrideMod), 255);

    // The built-in empty record's out-of-range bytes are brought into range, not rewritten.
    p.setCurrentProgram (10);
    // Slot 10's built-in record is applied, with its out-of-range bytes brought into range.
    EXPECT_EQ (table.value (ParameterTable::currentMulti), 1);
    EXPECT_EQ (table.value (ParameterTable::aux1Override), 1);
    EXPECT_EQ (table.value (ParameterTable::aux2Override), 2048);
    EXPECT_EQ (slotOf (bankChunk (p), 10), recordBytes (ArrangementRecord::makeDefault (10)));
}
