/*
 * Tests VstPresetFiles against fixed byte layouts. Program (.fxp) and bank (.fxb) files are
 * written, checked field by field at absolute offsets, and read back to the input. Table-driven
 * cases feed edited, truncated, bare-chunk and empty blocks to the readers to pin which inputs
 * load. The built-in presets are rebuilt from a table of names, sixteen field values and byte
 * overrides. readFile is checked against oversized, missing and directory paths.
 */
#include <gtest/gtest.h>
#include "store/VstPresetFiles.h"

#include "store/BankChunk.h"
#include "store/PlugBank.h"
#include "store/ProgramChunk.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{
    // Reads four bytes at offset as one big-endian value, the byte order of the file headers; four
    // bytes must remain past offset.
    uint32_t bigEndianAt (const juce::MemoryBlock& b, int offset)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData()) + offset;
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3];
    }

    juce::String textAt (const juce::MemoryBlock& b, int offset, int length)
    {
        return juce::String (static_cast<const char*> (b.getData()) + offset, (size_t) length);
    }

    // A bank whose slots all differ, so a shifted or mixed-up record shows.
    void fillDistinct (PlugBank& bank)
    {
        for (int s = 0; s < PlugBank::numSlots; ++s)
        {
            // s % 4 cycles through defaults 0 to 3, and bytes from 67 on become s * 7 + i
            // truncated to 8 bits, so byte 67 holds 74 in slot 1 and 81 in slot 2.
            auto r = ArrangementRecord::makeDefault (s % 4);
            r.setName ("Slot " + juce::String (s));
            for (int i = 67; i < ArrangementRecord::size; ++i)
                r.data()[i] = (uint8_t) (s * 7 + i);
            bank.setRecord (s, r);
        }
    }
}

TEST (VstPresetFiles, ProgramFileLayoutAndRoundTrip)
{
    auto record = ArrangementRecord::makeDefault (2);   // "Rock" and 20 blanks
    record.data()[299] = 0x5a;
    const auto fxp = VstPresetFiles::writeProgram (record);

    // 387 = 56-byte header (seven 4-byte fields plus a 28-byte name) + 4-byte chunk size +
    // 327-byte chunk; the size at 4 counts everything after the first 8 bytes, 387 - 8 = 379.
    ASSERT_EQ (fxp.getSize(), 387u);
    EXPECT_EQ (textAt (fxp, 0, 4), "CcnK");
    EXPECT_EQ (bigEndianAt (fxp, 4), 379u);
    EXPECT_EQ (textAt (fxp, 8, 4), "FPCh");
    EXPECT_EQ (bigEndianAt (fxp, 12), 1u);
    EXPECT_EQ (textAt (fxp, 16, 4), "ZTZ5");
    EXPECT_EQ (bigEndianAt (fxp, 20), 100u);
    EXPECT_EQ (bigEndianAt (fxp, 24), 2314u);
    // Only 23 record bytes go into the 28-byte name field at 28, leaving 51..55 zero.
    EXPECT_EQ (std::memcmp (static_cast<const uint8_t*> (fxp.getData()) + 28, record.data(), 23), 0);
    for (int i = 51; i < 56; ++i)
        EXPECT_EQ (static_cast<const uint8_t*> (fxp.getData())[i], 0) << i;
    // 327 = 17 header letters + 10 version letters + the 300-byte record, which therefore starts
    // at 60 + 27 = 87.
    EXPECT_EQ (bigEndianAt (fxp, 56), 327u);
    EXPECT_EQ (textAt (fxp, 60, 17), "TZ5PluginSettings");
    EXPECT_EQ (textAt (fxp, 77, 10), "Version100");
    EXPECT_EQ (std::memcmp (static_cast<const uint8_t*> (fxp.getData()) + 87, record.data(), 300), 0);

    EXPECT_EQ (VstPresetFiles::readProgram (fxp.getData(), fxp.getSize()), record);

    // A slot named like the chunk's own header text still lands at its fixed place.
    auto tricky = record;
    tricky.setName ("TZ5PluginSettings");
    const auto trickyFile = VstPresetFiles::writeProgram (tricky);
    // The name now also sits at 28 and 87, yet offset 60 must still hold the writer's header text.
    EXPECT_EQ (textAt (trickyFile, 60, 17), "TZ5PluginSettings");
    EXPECT_EQ (VstPresetFiles::readProgram (trickyFile.getData(), trickyFile.getSize()), tricky);
}

TEST (VstPresetFiles, ProgramReaderTakesOursAndRefusesTheRest)
{
    const auto record = ArrangementRecord::makeDefault (1);
    const auto fxp = VstPresetFiles::writeProgram (record);
    const auto chunk = ProgramChunk::write (record);

    // Copies the valid file and overwrites consecutive bytes from offset, so each case breaks one
    // field only.
    const auto edited = [&] (int offset, std::initializer_list<uint8_t> bytes)
    {
        juce::MemoryBlock b (fxp);
        int i = offset;
        for (auto v : bytes)
            static_cast<uint8_t*> (b.getData())[i++] = v;
        return b;
    };

    struct Case { const char* what; juce::MemoryBlock file; bool loads; };
    // A changed fx version and a bare ProgramChunk still load; one byte short, a changed id, FPCh
    // turned into FBCh, chunk size 0x0146 = 326 instead of 327, a damaged header letter, 299 zeros
    // or nothing are refused.
    const Case cases[] = {
        { "as written",                fxp,                            true },
        { "another fx version",        edited (20, { 0, 1, 1, 0 }),    true },
        { "a bare program chunk",      chunk,                          true },
        { "cut by one byte",           juce::MemoryBlock (fxp.getData(), 386), false },
        { "another plug-in's id",      edited (16, { 'A' }),           false },
        { "a bank magic",              edited (8, { 'F', 'B' }),       false },
        { "chunk size 326",            edited (56, { 0, 0, 1, 70 }),   false },
        { "damaged chunk header",      edited (60, { 'X' }),           false },
        { "299 bytes",                 juce::MemoryBlock (299, true),  false },
        { "nothing",                   juce::MemoryBlock(),            false },
    };
    for (const auto& c : cases)
    {
        const auto got = VstPresetFiles::readProgram (c.file.getData(), c.file.getSize());
        EXPECT_EQ (got.has_value(), c.loads) << c.what;
        // Every accepted input, the bare chunk included, must give back the original record.
        if (got)
            EXPECT_EQ (*got, record) << c.what;
    }
}

TEST (VstPresetFiles, BankFileLayoutAndRoundTrip)
{
    PlugBank bank;
    fillDistinct (bank);
    const auto chunk = BankChunk::write (bank);
    const auto fxb = VstPresetFiles::writeBank (chunk);

    // 19385 = 160-byte header (fields up to 28, 128 zeros at 28..155, chunk size at 156) +
    // 19225-byte chunk; 19225 = 25 header bytes + 64 records of 300, so record 0 starts at 185.
    ASSERT_EQ (fxb.getSize(), 19385u);
    EXPECT_EQ (textAt (fxb, 0, 4), "CcnK");
    EXPECT_EQ (bigEndianAt (fxb, 4), 19377u);
    EXPECT_EQ (textAt (fxb, 8, 4), "FBCh");
    EXPECT_EQ (bigEndianAt (fxb, 24), 64u);
    for (int i = 28; i < 156; ++i)
        ASSERT_EQ (static_cast<const uint8_t*> (fxb.getData())[i], 0) << i;
    EXPECT_EQ (bigEndianAt (fxb, 156), 19225u);
    EXPECT_EQ (textAt (fxb, 160, 15), "TZ5_Plugin_Bank");
    EXPECT_EQ (std::memcmp (static_cast<const uint8_t*> (fxb.getData()) + 185, bank.getRecord (0).data(), 300), 0);

    // Loaded into a fresh bank: the same chunk, byte for byte.
    const auto read = VstPresetFiles::readBankChunk (fxb.getData(), fxb.getSize());
    ASSERT_TRUE (read.has_value());
    PlugBank fresh;
    // Rewriting the freshly read bank must reproduce the chunk exactly, so no slot was shifted or
    // altered.
    EXPECT_EQ (BankChunk::read (fresh, read->getData(), read->getSize()), 64);
    EXPECT_EQ (BankChunk::write (fresh), chunk);

    struct Case { const char* what; juce::MemoryBlock file; bool loads; };
    // A bare chunk loads as itself; a chunk cut to 19000 bytes, an fxb one byte short, a program
    // file and nothing are refused.
    const Case cases[] = {
        { "a bare bank chunk",          chunk,                                      true },
        { "19000 bytes, header at 0",   juce::MemoryBlock (chunk.getData(), 19000), false },
        { "an .fxb cut short",          juce::MemoryBlock (fxb.getData(), 19384),   false },
        { "a program file",             VstPresetFiles::writeProgram (bank.getRecord (0)), false },
        { "nothing",                    juce::MemoryBlock(),                        false },
    };
    for (const auto& c : cases)
    {
        const auto got = VstPresetFiles::readBankChunk (c.file.getData(), c.file.getSize());
        EXPECT_EQ (got.has_value(), c.loads) << c.what;
        if (got)
            EXPECT_EQ (*got, chunk) << c.what;
    }

    // A slot named like the bank header is only a name.
    PlugBank tricky;
    fillDistinct (tricky);
    // Record 0 begins 25 bytes after the header text, so that text appears twice near the chunk
    // start.
    tricky.setRecordName (0, "TZ5_Plugin_Bank");
    const auto trickyFile = VstPresetFiles::writeBank (BankChunk::write (tricky));
    EXPECT_EQ (*VstPresetFiles::readBankChunk (trickyFile.getData(), trickyFile.getSize()), BankChunk::write (tricky));
}

TEST (VstPresetFiles, BuiltInPresetsHoldTheDefaultTable)
{
    using Bytes = std::vector<std::pair<int, uint8_t>>;
    // (offset, value) overrides laid over a record holding only the name and sixteen field values.
    const Bytes presetTail { { 130, 127 }, { 133, 64 }, { 146, 2 }, { 149, 45 }, { 151, 49 }, { 271, 108 }, { 273, 101 },
                             { 277, 109 }, { 278, 76 }, { 279, 248 }, { 280, 127 }, { 283, 225 }, { 284, 78 }, { 285, 70 },
                             { 286, 142 }, { 288, 10 }, { 290, 144 }, { 291, 184 }, { 292, 186 }, { 293, 215 }, { 294, 66 },
                             { 295, 1 } };
    const Bytes presetGlobals { { 57, 0x01 }, { 58, 0x01 } };
    const Bytes emptyTail { { 63, 0x7f }, { 66, 0x40 }, { 69, 64 }, { 78, 111 }, { 79, 34 }, { 80, 101 }, { 82, 31 }, { 84, 20 },
                            { 191, 127 }, { 194, 64 }, { 207, 2 }, { 210, 45 }, { 212, 49 } };

    struct Preset { int slot; const char* name; std::array<int, 16> programs; };
    const Preset presets[] = {
        { 0, "EDM",     { 36, 54, 847, 821, 825, 145, 713, 92, 47, 869, 932, 943, 990, 409, 257, 573 } },
        { 1, "Hip Hop", { 45, 858, 611, 608, 503, 286, 713, 820, 498, 869, 910, 23, 867, 105, 274, 931 } },
        { 2, "Rock",    { 8, 54, 847, 821, 825, 145, 713, 92, 47, 869, 932, 943, 990, 409, 257, 573 } },
        { 3, "------------------------", { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    };

    for (const auto& p : presets)
    {
        const auto record = ArrangementRecord::makeDefault (p.slot);
        // The built-in preset as a program file carries the record at 87.
        const auto fxp = VstPresetFiles::writeProgram (record);
        ArrangementRecord expected;
        expected.setName (p.name);
        for (int c = 0; c < 16; ++c)
            expected.setValue (ArrangementRecord::fields()[(size_t) c], p.programs[(size_t) c]);
        // Slots below 3 take presetGlobals then presetTail; slot 3 takes an empty table then
        // emptyTail.
        for (const auto& tail : { p.slot < 3 ? presetGlobals : Bytes {}, p.slot < 3 ? presetTail : emptyTail })
            for (auto [offset, value] : tail)
                expected.data()[offset] = value;

        EXPECT_EQ (std::memcmp (static_cast<const uint8_t*> (fxp.getData()) + 87, expected.data(), 300), 0) << p.name;
        EXPECT_EQ (record, expected) << p.name;
    }
}

TEST (VstPresetFiles, FilesAreReadOnlyUpToTheLimit)
{
    // The temp path becomes a directory holding the test files, removed at the end.
    const auto dir = juce::File::createTempFile ("presets");
    ASSERT_TRUE (dir.createDirectory());
    const auto fxb = dir.getChildFile ("big.fxb");
    {
        juce::FileOutputStream out (fxb);
        const auto bank = VstPresetFiles::writeBank (BankChunk::write (PlugBank()));
        out.write (bank.getData(), bank.getSize());
        out.writeRepeatedByte (0, (size_t) VstPresetFiles::maxFileSize);   // a valid start, then far too much
    }
    // A valid bank plus maxFileSize zero bytes exceeds the limit, so its valid start does not
    // help; a missing path and a directory are refused too.
    EXPECT_FALSE (VstPresetFiles::readFile (fxb).has_value());
    EXPECT_FALSE (VstPresetFiles::readFile (dir.getChildFile ("missing.fxb")).has_value());
    EXPECT_FALSE (VstPresetFiles::readFile (dir).has_value());
    ASSERT_TRUE (fxb.replaceWithData ("CcnK", 4));
    // readFile checks only size: a four-byte file that is no valid preset still comes back whole.
    EXPECT_EQ (VstPresetFiles::readFile (fxb)->getSize(), 4u);
    dir.deleteRecursively();
}
