/*
 * Checks how arrangement records and the plug bank behave, by their bytes and by the parameter
 * values they report. The built-in records are checked byte by byte, and name writing is checked
 * for padding, cutting and byte cleanup. The bank is checked in both directions: applying a record
 * reports a value for each field through a callback, and building a record turns live values back
 * into bytes while keeping the tail of the current record. Overlaying slot bytes takes only whole
 * 300-byte records and never more than 64 of them.
 */
#include <gtest/gtest.h>
#include "store/PlugBank.h"

#include <map>
#include "model/ParameterTable.h"

namespace
{
    // Searches the field table in order and returns the first field that drives the given
    // parameter. If no field matches, it throws std::out_of_range, and gtest then fails the test
    // as an uncaught exception.
    const ArrangementRecord::Field& fieldFor (int parameterIndex)
    {
        for (const auto& f : ArrangementRecord::fields())
            if (f.parameterIndex == parameterIndex)
                return f;
        throw std::out_of_range ("no field");
    }

    // Collects each (index, value) pair the bank reports while applying the record. A later report
    // for the same index overwrites the earlier one, so the map's size counts distinct parameters.
    std::map<int, int> applied (PlugBank& bank, const ArrangementRecord& r)
    {
        std::map<int, int> values;
        bank.applyRecord (r, [&] (int index, int value) { values[index] = value; });
        return values;
    }
}

TEST (ArrangementRecord, BuiltInRecordsHoldTheirBytes)
{
    const auto edm = ArrangementRecord::makeDefault (0);
    EXPECT_EQ (edm.getName(), "EDM" + juce::String::repeatedString (" ", 21));
    EXPECT_EQ (edm.getStoredValue (ArrangementRecord::fields()[2]), 847);
    EXPECT_EQ (edm.data()[24], 0);
    EXPECT_EQ (edm.data()[25], 36);
    const uint8_t edmGlobals[] = { 0x00, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (edm.data() + 56, edmGlobals, sizeof (edmGlobals)), 0);
    EXPECT_EQ (edm.data()[279], 248);
    EXPECT_EQ (edm.data()[295], 1);
    EXPECT_EQ (edm.data()[299], 0);

    const auto hipHop = ArrangementRecord::makeDefault (1);
    const auto rock = ArrangementRecord::makeDefault (2);
    EXPECT_EQ (hipHop.getName().trimEnd(), "Hip Hop");
    EXPECT_EQ (hipHop.getStoredValue (ArrangementRecord::fields()[15]), 931);
    EXPECT_EQ (rock.getName().trimEnd(), "Rock");
    EXPECT_EQ (rock.getStoredValue (ArrangementRecord::fields()[0]), 8);
    // Only the name and channel 0's program tell Rock from EDM.
    int differing = 0;
    // Compares every byte of the whole record, not just the fields, so any stray difference in the
    // tail would also be counted.
    for (int i = 0; i < ArrangementRecord::size; ++i)
        differing += rock.data()[i] != edm.data()[i];
    EXPECT_EQ (differing, 4 + 1);   // "Rock" vs "EDM " and the low byte of program 8 vs 36

    const auto empty = ArrangementRecord::makeDefault (3);
    EXPECT_EQ (empty.getName(), juce::String::repeatedString ("-", 24));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ (empty.getStoredValue (ArrangementRecord::fields()[(size_t) n]), 1);
    const uint8_t emptyGlobals[] = { 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0x40 };
    EXPECT_EQ (std::memcmp (empty.data() + 56, emptyGlobals, sizeof (emptyGlobals)), 0);
    EXPECT_EQ (empty.data()[212], 49);
    EXPECT_EQ (ArrangementRecord::makeDefault (63), empty);
}

TEST (ArrangementRecord, NameRules)
{
    ArrangementRecord r;
    // An empty name is padded with spaces to the fixed 24 bytes, and a 30-character name keeps
    // only its first 24.
    r.setName ("");
    EXPECT_EQ (r.getName(), juce::String::repeatedString (" ", 24));

    r.setName ("abcdefghijklmnopqrstuvwxyz1234");
    EXPECT_EQ (r.getName(), "abcdefghijklmnopqrstuvwx");

    // The name "café!" stores its non-ASCII letter (code 233) as one space at byte 3, so '!' stays
    // at byte 4 and the name does not grow.
    r.setName (juce::String ("caf") + juce::String::charToString ((juce::juce_wchar) 233) + "!");
    EXPECT_EQ (r.data()[3], ' ');
    EXPECT_EQ (r.data()[4], '!');

    // A NUL or other control byte from a foreign record neither cuts nor shortens the name.
    r.setName ("Live Set");
    r.data()[1] = 0;
    r.data()[6] = 7;
    // Bytes 1 and 6 of "Live Set" ('i' and 'e') are read back as spaces, and the name keeps all 24
    // characters.
    EXPECT_EQ (r.getName(), "L ve S t" + juce::String::repeatedString (" ", 16));
    EXPECT_EQ (r.getName().length(), 24);
}

TEST (PlugBank, ApplyBringsEveryFieldIntoRangeAndKeepsTheBytes)
{
    PlugBank bank;
    const auto empty = ArrangementRecord::makeDefault (10);
    auto values = applied (bank, empty);
    // The empty record reports 24 distinct parameters, each one once.
    ASSERT_EQ (values.size(), 24u);
    EXPECT_EQ (values[ParameterTable::currentMulti], 1);       // multi 0
    EXPECT_EQ (values[ParameterTable::playingMode], 1);       // mode 0
    EXPECT_EQ (values[ParameterTable::aux1Override], 1);       // AUX 1 override 0
    EXPECT_EQ (values[ParameterTable::aux2Override], 2048);    // AUX 2 override 7F 00
    EXPECT_EQ (values[ParameterTable::aux2OverrideMod], 64);
    EXPECT_EQ (values[ParameterTable::rowIndex (15, ParameterTable::rowProgram)], 1);
    EXPECT_EQ (bank.getCurrentRecord(), empty);

    // Byte 0 is zeroed and bytes 24 to 66 are all 0xFF. The reported values are brought into
    // range, while the bank keeps the raw bytes unchanged as its current record.
    ArrangementRecord garbage;
    garbage.data()[0] = 0;
    for (int i = 24; i < 67; ++i)
        garbage.data()[i] = 0xFF;
    values = applied (bank, garbage);
    EXPECT_EQ (values[11], 8191);
    EXPECT_EQ (values[ParameterTable::currentMulti], 8191);  // the whole multi range of parameter 2304
    EXPECT_EQ (values[ParameterTable::playingMode], 1);      // mode 255 is not a mode
    EXPECT_EQ (values[ParameterTable::aux1OverrideOn], 1);
    EXPECT_EQ (values[ParameterTable::aux1OverrideMod], 255);
    EXPECT_EQ (bank.getCurrentRecord(), garbage);

    // With byte 58 set to 2, the playing mode is passed through as 2 instead of falling back to 1.
    garbage.data()[58] = 2;
    EXPECT_EQ (applied (bank, garbage)[ParameterTable::playingMode], 2);
}

TEST (PlugBank, BuildRecordRoundTripsEveryFieldRange)
{
    // For each field: its minimum, its maximum and a value between.
    for (int which = 0; which < 3; ++which)
    {
        PlugBank bank;
        std::map<int, int> live;
        for (const auto& f : ArrangementRecord::fields())
            live[f.parameterIndex] = which == 0 ? f.minimum : which == 1 ? f.maximum : (f.minimum + f.maximum) / 2;

        const auto built = bank.buildRecord ([&] (int i) { return live[i]; }, "Round", 5);
        EXPECT_EQ (built.getName().trimEnd(), "Round");
        // Bytes 67.. come from slot 5 (the empty record), the current record keeps the result.
        EXPECT_EQ (std::memcmp (built.data() + 67, ArrangementRecord::makeDefault (5).data() + 67, 233), 0);
        EXPECT_EQ (bank.getCurrentRecord(), built);

        // A second, fresh bank applying the built record must report exactly the live values, so
        // each field survives the round trip.
        PlugBank other;
        EXPECT_EQ (applied (other, built), live) << "case " << which;
    }
}

TEST (PlugBank, BuildRecordCarriesTheCurrentRecordsTail)
{
    PlugBank bank;
    auto r = ArrangementRecord::makeDefault (0);
    r.data()[200] = 0x5A;
    // No callback is given, yet the record still becomes the current one, and its byte 200 is
    // carried into the next build.
    bank.applyRecord (r, nullptr);
    const auto built = bank.buildRecord ([] (int) { return 0; }, {}, 7);
    EXPECT_EQ (built.data()[200], 0x5A);
    EXPECT_EQ (built.getName(), juce::String::repeatedString (" ", 24));
    EXPECT_EQ (built.getStoredValue (fieldFor (ParameterTable::currentMulti)), 0);   // a missing value counts as 0
}

TEST (PlugBank, SlotsStaySixtyFourWhateverIsOverlaid)
{
    PlugBank bank;
    // The buffer holds 300 × 70 + 17 = 21017 bytes. Only whole 300-byte records count: 299 bytes
    // give 0 records, 599 give 1, and the full buffer gives 70, capped at 64. That makes 64 × 300
    // = 19200 slot bytes.
    std::vector<uint8_t> data ((size_t) 300 * 70 + 17, 0xAB);
    EXPECT_EQ (bank.overlaySlots (data.data(), 299), 0);
    EXPECT_EQ (bank.getRecord (0), ArrangementRecord::makeDefault (0));
    EXPECT_EQ (bank.overlaySlots (data.data(), 599), 1);
    EXPECT_EQ (bank.getRecord (0).data()[299], 0xAB);
    EXPECT_EQ (bank.getRecord (1), ArrangementRecord::makeDefault (1));   // no partial splice
    EXPECT_EQ (bank.overlaySlots (data.data(), data.size()), 64);
    EXPECT_EQ (bank.getSlotBytes().getSize(), 19200u);

    bank.resetToDefaults();
    EXPECT_EQ (bank.getRecord (3), ArrangementRecord::makeDefault (3));
    // Slot 64 lies past the last slot, so its name comes back empty, and a negative slot is
    // ignored when setting a name.
    EXPECT_EQ (bank.getRecordName (64), juce::String());
    bank.setRecordName (-1, "x");   // ignored, no crash
    bank.setRecordName (7, "Seven");
    EXPECT_EQ (bank.getRecordName (7).trimEnd(), "Seven");
    EXPECT_EQ (bank.getNameBytes (7).getSize(), 23u);
}
