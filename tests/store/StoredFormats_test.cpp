#include <gtest/gtest.h>

#include "model/ObjectBankStore.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"
#include "store/ArrangementLibrary.h"
#include "store/BankChunk.h"
#include "store/PortFile.h"
#include "store/ProgramChunk.h"
#include "store/SettingsFile.h"
#include "store/VstPresetFiles.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"

#include <map>

// Files as this program saved them (tests/fixtures, made once by tools/fixturegen): each is read back
// field by field and written again byte for byte. A failure here is a change of a stored format, which
// hosts' projects, users' files and other instances rely on: change a fixture only on purpose.
//
// The session behind them: a new instance, "Rock" (slot 3) selected, channel 3's program moved to 612
// and the current multi to 7 by automation, the host's program chunk saved; that arrangement stored in
// slot 6 as "Stored Rock", slot 1 renamed "Opening Set", the bank chunk saved.

namespace
{
    using testsupport::bytesOf;

    juce::String padded (const juce::String& name)
    {
        return name.paddedRight (' ', ArrangementRecord::nameLength);
    }

    int channelProgram (const ArrangementRecord& r, int channel)
    {
        return r.getStoredValue (ArrangementRecord::fields()[(size_t) channel]);
    }

    int currentMulti (const ArrangementRecord& r)
    {
        return r.getStoredValue (ArrangementRecord::fields()[ArrangementRecord::numChannels]);
    }

    constexpr int rockPrograms[] { 8, 54, 847, 821, 825, 145, 713, 92, 47, 869, 932, 943, 990, 409, 257, 573 };

    // The arrangement of the program chunk: "Rock" with channel 3 on 612 and multi 7.
    void expectSavedRock (const ArrangementRecord& r, const juce::String& name)
    {
        EXPECT_EQ (r.getName(), padded (name));
        for (int ch = 0; ch < ArrangementRecord::numChannels; ++ch)
            EXPECT_EQ (channelProgram (r, ch), ch == 2 ? 612 : rockPrograms[ch]) << "channel " << ch + 1;
        EXPECT_EQ (currentMulti (r), 7);
        EXPECT_EQ (r.getStoredValue (ArrangementRecord::fields()[ArrangementRecord::numChannels + 1]), 1) << "playing mode";
    }
}

TEST (StoredFormats, ProgramChunkAsAHostSavesIt)
{
    const auto chunk = fixtures::bytes ("program.chunk");
    ASSERT_EQ (chunk.size(), 327u);
    EXPECT_EQ (fixtures::text (chunk, 0, 17), "TZ5PluginSettings");
    EXPECT_EQ (fixtures::text (chunk, 17, 10), "Version100");

    const auto record = ProgramChunk::read (chunk.data(), chunk.size());
    ASSERT_TRUE (record.has_value());
    expectSavedRock (*record, "Rock");
    EXPECT_EQ (bytesOf (ProgramChunk::write (*record)), chunk);
}

TEST (StoredFormats, BankChunkAsAHostSavesIt)
{
    const auto chunk = fixtures::bytes ("bank.chunk");
    ASSERT_EQ (chunk.size(), 19225u);
    EXPECT_EQ (fixtures::text (chunk, 0, 15), "TZ5_Plugin_Bank");
    EXPECT_EQ (fixtures::text (chunk, 15, 10), "Version100");

    PlugBank bank;
    ASSERT_EQ (BankChunk::read (bank, chunk.data(), chunk.size()), 64);
    EXPECT_EQ (bank.getRecordName (0), padded ("Opening Set"));
    EXPECT_EQ (bank.getRecordName (1), padded ("Hip Hop"));
    EXPECT_EQ (bank.getRecordName (2), padded ("Rock"));
    expectSavedRock (bank.getRecord (5), "Stored Rock");
    for (int slot : { 3, 4, 6, 63 })
        EXPECT_EQ (bank.getRecord (slot), ArrangementRecord::makeDefault (slot)) << slot;
    // Renaming rewrote the name only.
    auto opening = ArrangementRecord::makeDefault (0);
    opening.setName ("Opening Set");
    EXPECT_EQ (bank.getRecord (0), opening);
    EXPECT_EQ (bank.getRecord (2), ArrangementRecord::makeDefault (2));

    EXPECT_EQ (bytesOf (BankChunk::write (bank)), chunk);
}

TEST (StoredFormats, VstProgramAndBankFiles)
{
    const auto programChunk = fixtures::bytes ("program.chunk");
    const auto fxp = fixtures::bytes ("program.fxp");
    ASSERT_EQ (fxp.size(), 387u);
    EXPECT_EQ (fixtures::text (fxp, 0, 4), "CcnK");
    EXPECT_EQ (fixtures::bigEndian (fxp, 4), 379u);
    EXPECT_EQ (fixtures::text (fxp, 8, 4), "FPCh");
    EXPECT_EQ (fixtures::bigEndian (fxp, 12), 1u);
    EXPECT_EQ (fixtures::text (fxp, 16, 4), "ZTZ5");
    EXPECT_EQ (fixtures::bigEndian (fxp, 20), 100u);
    EXPECT_EQ (fixtures::bigEndian (fxp, 24), 2314u);
    EXPECT_EQ (fixtures::text (fxp, 28, 28), "Rock" + std::string (19, ' ') + std::string (5, '\0')) << "the name's first 23 characters";
    EXPECT_EQ (fixtures::bigEndian (fxp, 56), 327u);
    EXPECT_EQ (std::vector<uint8_t> (fxp.begin() + 60, fxp.end()), programChunk);
    const auto record = VstPresetFiles::readProgram (fxp.data(), fxp.size());
    ASSERT_TRUE (record.has_value());
    expectSavedRock (*record, "Rock");
    EXPECT_EQ (bytesOf (VstPresetFiles::writeProgram (*record)), fxp);

    const auto bankChunk = fixtures::bytes ("bank.chunk");
    const auto fxb = fixtures::bytes ("bank.fxb");
    ASSERT_EQ (fxb.size(), 19385u);
    EXPECT_EQ (fixtures::text (fxb, 0, 4), "CcnK");
    EXPECT_EQ (fixtures::bigEndian (fxb, 4), 19377u);
    EXPECT_EQ (fixtures::text (fxb, 8, 4), "FBCh");
    EXPECT_EQ (fixtures::bigEndian (fxb, 12), 1u);
    EXPECT_EQ (fixtures::text (fxb, 16, 4), "ZTZ5");
    EXPECT_EQ (fixtures::bigEndian (fxb, 20), 100u);
    EXPECT_EQ (fixtures::bigEndian (fxb, 24), 64u);
    EXPECT_EQ (std::vector<uint8_t> (fxb.begin() + 28, fxb.begin() + 156), std::vector<uint8_t> (128, 0));
    EXPECT_EQ (fixtures::bigEndian (fxb, 156), 19225u);
    EXPECT_EQ (std::vector<uint8_t> (fxb.begin() + 160, fxb.end()), bankChunk);
    const auto chunk = VstPresetFiles::readBankChunk (fxb.data(), fxb.size());
    ASSERT_TRUE (chunk.has_value());
    EXPECT_EQ (bytesOf (*chunk), bankChunk);
    EXPECT_EQ (bytesOf (VstPresetFiles::writeBank (*chunk)), fxb);
}

TEST (StoredFormats, SettingsFile)
{
    const auto file = fixtures::bytes ("settings.dat");
    const auto text = SettingsFile::settingsTextFrom ({ file.data(), file.size() });
    ASSERT_TRUE (text.startsWith ("^|1.1.0 - 0 3 7|^^|-1|^"));
    const auto entries = SettingsFile::parseSettingsText (text);

    // The 55 entries of the file and the controller's 32 more, each as a start and a stop leave it.
    ASSERT_EQ (entries.size(), SettingsFile::numEntries + 32);
    const std::map<int, juce::String> expected {
        { 0, "1.1.0 - 0 3 7" }, { 1, "-1" }, { 3, "-1" }, { 4, "100" }, { 5, "0" }, { 6, "" }, { 7, "" },
        { 8, "1" }, { 9, "0" }, { 10, "333" }, { 17, "402" }, { 18, "0" }, { 42, "1" }, { 47, "1" },
        { 54, "0" }, { 86, "0" },
    };
    for (const auto& [index, value] : expected)
        EXPECT_EQ (entries[index], value) << "entry " << index;

    EXPECT_EQ (bytesOf (SettingsFile::settingsBytes (SettingsFile::joinSettingsText (entries))), file);
}

TEST (StoredFormats, PortFile)
{
    const auto file = fixtures::bytes ("ports.dat");
    const std::string port ("TZ5 Emulated Keyboard");
    EXPECT_EQ (std::string (file.begin(), file.end()), port + '\x0F' + port + '\x10' + "NONE" + '\x11');

    PortNameList names { "?", "?", "?" };
    ASSERT_TRUE (PortFile::decode ({ file.data(), file.size() }, names));
    EXPECT_EQ (names[0], juce::String (port));
    EXPECT_EQ (names[1], juce::String (port));
    EXPECT_EQ (bytesOf (PortFile::encode ({ port, port, "NONE" })), file);
}

TEST (StoredFormats, ArrangementLibraryFile)
{
    const auto file = fixtures::bytes ("library.tz5arrlib");
    ASSERT_EQ (TenByteNumber::read (file.data(), file.size(), 0), 4);

    ArrangementLibrary library;
    ASSERT_EQ (library.parse (file.data(), file.size()), ArrangementLibrary::ReadResult::replaced);
    ASSERT_EQ (library.size(), 4);
    const char* names[] { "EDM", "Hip Hop", "Rock", "Stored Rock" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (library.getName (i), names[i]);
        EXPECT_EQ (library.getItem (i).getSize(), 627u) << "a 300-byte name field, then a program chunk";
        const auto data = library.getData (i);
        const auto record = ProgramChunk::read (data.getData(), data.getSize());
        ASSERT_TRUE (record.has_value()) << i;
        if (i < 3)
        {
            EXPECT_EQ (*record, ArrangementRecord::makeDefault (i));
        }
    }
    EXPECT_EQ (bytesOf (library.getData (3)), fixtures::bytes ("program.chunk"));
    EXPECT_EQ (bytesOf (library.serialise()), file);

    // The built-in library with the saved arrangement added gives the same file.
    ArrangementLibrary made;
    made.loadDefault();
    const auto chunk = fixtures::bytes ("program.chunk");
    made.addItem ("Stored Rock", { chunk.data(), chunk.size() });
    EXPECT_EQ (bytesOf (made.serialise()), file);
}

// The bank files hold the keyboard's objects between starts; the fixtures keep the first and the last
// 2048 bytes of each as a first start writes them. A start reads a bank file by its ends first: with
// the middle unknown (zeros here) the ends alone must make a bank file the model takes.
TEST (StoredFormats, BankFileEnds)
{
    struct Bank { const char* fixture; int type; size_t size; const char* firstName; };
    const Bank banks[] {
        { "program-bank", 138, 1541186, "Concert Grand" },
        { "multi-bank",   155, 475770,  "Piano Strings Split" },
        { "chain-bank",   156, 1199418, "Concert Hall" },
    };
    for (const auto& b : banks)
    {
        SCOPED_TRACE (b.fixture);
        const auto head = fixtures::bytes ((std::string (b.fixture) + ".head").c_str());
        const auto tail = fixtures::bytes ((std::string (b.fixture) + ".tail").c_str());
        ASSERT_EQ (head.size(), fixtures::bankEndBytes);
        ASSERT_EQ (tail.size(), fixtures::bankEndBytes);
        const auto* tags = ObjectBankStore::tagsForType (b.type);
        ASSERT_NE (tags, nullptr);
        EXPECT_EQ (fixtures::text (head, 0, 10), tags->header);
        EXPECT_EQ (fixtures::text (tail, tail.size() - 10, 10), tags->trailer);

        juce::MemoryBlock whole (b.size, true);
        whole.copyFrom (head.data(), 0, head.size());
        whole.copyFrom (tail.data(), (int) (b.size - tail.size()), tail.size());
        RV8Class model;
        EXPECT_TRUE (model.loadFactoryBankFile (b.type, whole, head.size(), b.size - tail.size(), nullptr));

        // The first object's tags and name, as the head holds them.
        EXPECT_EQ (fixtures::text (head, 10, 14), std::string (tags->openTag) + "0001");
        EXPECT_EQ (fixtures::text (head, 24, 10), tags->subTag);
        EXPECT_EQ (juce::String (fixtures::text (head, 34, 20)).trimEnd(), b.firstName);
    }
}
