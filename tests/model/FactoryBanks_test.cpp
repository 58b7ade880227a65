/*
 * Checks RV8Class's banks against the built-in FactoryRecords. A fresh model has empty banks;
 * loading the factory types lists the expected ids; and program, multi and chain images are
 * cross-checked so that zone programs and program chain fields only name objects that exist.
 * FactoryModel loads three types once into a model shared by the whole suite. loadFactoryBank
 * returns false there, as it does for rejected files, yet the bank still holds the records. Round
 * trips check that writing a loaded bank gives the records byte for byte, and damaged files check
 * the fallback.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "model/FactoryRecords.h"
#include "model/ObjMultiClass.h"
#include "model/ObjectCategories.h"
#include "model/RV8Class.h"

namespace
{
    struct FactoryModel : ::testing::Test
    {
        // This runs once before the whole suite, and every TEST_F reads the same model, so no
        // fixture test may change its banks.
        static void SetUpTestSuite()
        {
            model = std::make_unique<RV8Class>();
            for (int type : { 138, 155, 156 })
                EXPECT_FALSE (model->loadFactoryBank (type));
        }
        static void TearDownTestSuite() { model.reset(); }
        static inline std::unique_ptr<RV8Class> model;

        const ObjectBankStore& programs() { return model->getProgramBank().store; }
        const ObjectBankStore& multis()   { return model->getSetupBank().store; }
        const ObjectBankStore& chains()   { return model->getFxChainBank().store; }
    };

    // Expands inclusive ranges into one flat list in ascending order; for example, {1, 3} and {7,
    // 7} give 1, 2, 3, 7.
    juce::Array<int> ranges (std::initializer_list<std::pair<int, int>> rs)
    {
        juce::Array<int> ids;
        for (auto [a, b] : rs)
            for (int i = a; i <= b; ++i)
                ids.add (i);
        return ids;
    }
}

TEST (ObjectModel, FreshModelHasEmptyBanks)
{
    RV8Class model;
    for (int type : { 103, 112, 133, 138, 149, 155, 156, 158, 163, 164, 168 })
    {
        // Each listed type has a bank, while 151 has none and getBank returns nullptr for it.
        ASSERT_NE (model.getBank (type), nullptr);
        EXPECT_TRUE (model.getBank (type)->store.getIdList (0, 0).isEmpty()) << type;
    }
    EXPECT_EQ (model.getBank (151), nullptr);
    EXPECT_FALSE (model.loadFactoryBank (133));
    EXPECT_TRUE (model.keyMapBank.store.getIdList (0, 0).isEmpty());
    // A 40-byte object put into the key map store still leaves its data size at 0.
    model.keyMapBank.store.replaceObject (1, juce::MemoryBlock (40, true));
    EXPECT_EQ (model.keyMapBank.store.getDataSize(), 0u);
    EXPECT_EQ (model.currentMultiId.load(), 1);
    EXPECT_EQ (model.keyboardMode.load(), 1);
}

TEST_F (FactoryModel, StartUpListsTheDescribedIds)
{
    // With arguments (4, 0) the stores list these ranges, while (0, 0) lists 8192 program ids and
    // 8193 chain ids.
    EXPECT_EQ (programs().getIdList (4, 0), ranges ({ { 1, 41 }, { 100, 699 }, { 1500, 2047 } }));
    EXPECT_EQ (multis().getIdList (4, 0), juce::Array<int> ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 54 }));
    EXPECT_EQ (chains().getIdList (4, 0), ranges ({ { 1, 30 }, { 100, 899 }, { 3000, 4085 }, { 8192, 8192 } }));
    EXPECT_EQ (programs().getIdList (0, 0).size(), 8192);
    EXPECT_EQ (chains().getIdList (0, 0).size(), 8193);
    // Every id is tagged, in order, so every slot can take an image.
    const auto records = programs().getData();
    const std::string_view bytes (static_cast<const char*> (records.getData()), records.getSize());
    // The search key is the first 10 bytes of the type's open tag followed by the id as four
    // zero-padded digits; id 7 is searched as the tag plus "0007".
    const std::string openTag (ObjectBankStore::tagsForType (138)->openTag, 10);
    size_t from = 0;
    for (int id = 1; id <= 8192; ++id)
    {
        // Searching from the previous hit also requires the ids to appear in ascending order, not
        // merely somewhere in the data.
        from = bytes.find (openTag + juce::String (id).paddedLeft ('0', 4).toStdString(), from);
        ASSERT_NE (from, std::string_view::npos) << id;
    }
    // Id 8191 is tagged but holds no object. With (1, 1), programs list nothing and chains list
    // only 8192.
    EXPECT_FALSE (programs().hasObject (8191));
    EXPECT_EQ (programs().getIdList (1, 1).size(), 0);
    EXPECT_EQ (chains().getIdList (1, 1), juce::Array<int> ({ 8192 }));
}

TEST_F (FactoryModel, RecordsCoverWhatThePagesFilterBy)
{
    std::set<int> categories, layerCounts;
    std::set<std::pair<int, int>> subCategories;
    int organ = 0, withVpt = 0, withoutVpt = 0, withAssign = 0;
    // Walks each program image by fixed offsets. The layer count is at byte 60. A section then
    // starts at 250 + 318 per layer, so 3 layers put it at 1204. Byte 3 of that section counts
    // entries of 8 bytes plus the length at their byte 7. After them comes an assignment table of
    // 4 bytes per record that must end exactly at the image's end.
    for (int id : programs().getIdList (4, 0))
    {
        const auto image = programs().getObject (id);
        const auto* b = static_cast<const uint8_t*> (image.getData());
        ASSERT_EQ (juce::String ((const char*) b + 20, 3), "RV8") << id;
        categories.insert (programs().getCategory (id));
        subCategories.insert ({ programs().getCategory (id), programs().getSubCategory (id) });
        const int layers = (int8_t) b[60];
        layerCounts.insert (layers);
        organ += b[157] == 'x';
        const size_t vpt = 250 + 318 * (size_t) layers;
        (b[vpt + 3] > 0 ? withVpt : withoutVpt)++;
        size_t assignAt = vpt + 4;
        for (int e = 0; e < b[vpt + 3]; ++e)
            assignAt += 8 + b[assignAt + 7];
        withAssign += b[assignAt + 3] > 0;
        EXPECT_EQ (assignAt + 4 + 4 * b[assignAt + 3], image.getSize()) << id;
        // Bytes 109, 121 and 133 each start a big-endian chain id. 0 means no chain; any other id
        // must exist in the chain bank.
        for (int chainField : { 109, 121, 133 })
        {
            const int chainId = (b[chainField] << 8) | b[chainField + 1];
            EXPECT_TRUE (chainId == 0 || chains().hasObject (chainId)) << id;
        }
    }
    // Every category from 0 to 14, and each listed number of sub-categories per category, must
    // occur somewhere among the factory programs.
    for (int c = 0; c <= 14; ++c)
        EXPECT_TRUE (categories.count (c)) << c;
    for (auto [c, kinds] : { std::pair (1, 3), std::pair (2, 3), std::pair (3, 3), std::pair (4, 4), std::pair (11, 2),
                             std::pair (12, 2), std::pair (13, 2), std::pair (14, 2) })
        for (int k = 1; k <= kinds; ++k)
            EXPECT_TRUE (subCategories.count ({ c, k })) << c << "/" << k;
    for (int l : { 0, 1, 3, 8 })
        EXPECT_TRUE (layerCounts.count (l)) << l;
    EXPECT_GE (organ, 3);
    EXPECT_GT (withVpt, 0);
    EXPECT_GT (withoutVpt, 0);
    EXPECT_GT (withAssign, 0);

    // Names are compared with their trailing spaces kept.
    EXPECT_EQ (programs().getObjectName (37), "NullSplit Keys     ");
    EXPECT_EQ (programs().getObjectName (38), "Lounge Rhodes     ");
    EXPECT_EQ (programs().getCategoryName (33), "FM");
}

TEST_F (FactoryModel, MultisHaveZonesOfExistingPrograms)
{
    std::set<int> zoneCounts;
    // A multi image is 462 bytes plus 1042 per zone, with the zone count at byte 67, so two zones
    // give 2546 bytes. A zone's program id is the big-endian pair 16 bytes past offset 859 in that
    // zone.
    for (int id : multis().getIdList (4, 0))
    {
        const auto image = multis().getObject (id);
        const auto* b = static_cast<const uint8_t*> (image.getData());
        ASSERT_GE (image.getSize(), 1000u);
        EXPECT_EQ (juce::String ((const char*) b + 20, 3), "RV8");
        const int zones = b[67];
        zoneCounts.insert (zones);
        EXPECT_EQ (image.getSize(), 462u + 1042u * (size_t) zones) << id;
        for (int z = 0; z < zones; ++z)
        {
            const size_t main = 462 + 1042 * (size_t) z + 859;
            EXPECT_TRUE (programs().hasObject ((b[main + 16] << 8) | b[main + 17])) << id << "/" << z;
        }
    }
    for (int n : { 1, 2, 4, 8, 16 })
        EXPECT_TRUE (zoneCounts.count (n)) << n;
}

// The zone settings a multi's zone editor reads: every zone active, the keyboard split in order,
// and the zone's program where its tail settings keep it.
TEST_F (FactoryModel, MultiZoneSettingsReadBackThroughTheCurrentMulti)
{
    ObjMultiClass multi;
    for (int id : multis().getIdList (4, 0))
    {
        // One ObjMultiClass is reused for every id, so loadIntoMulti must replace whatever zones
        // the previous multi left.
        ASSERT_TRUE (model->getSetupBank().loadIntoMulti (id, multi));
        const int zones = multi.getZoneCount();
        const auto image = multis().getObject (id);
        const auto* b = static_cast<const uint8_t*> (image.getData());
        int nextLow = 0;
        for (int z = 0; z < zones; ++z)
        {
            SCOPED_TRACE (testing::Message() << id << "/" << z);
            const size_t main = 462 + 1042 * (size_t) z + 859;
            // Parameter 2 reads 2 in every zone, and 93 gives the zone's program id from the
            // image. Parameters 17 and 18 are the low and high keys, and each low must follow the
            // previous high: highs of 63 and 127 make lows of 0 and 64, ending at 128.
            EXPECT_EQ (multi.getMultiParameter (43, z, 2), 2);
            EXPECT_EQ (multi.getMultiParameter (43, z, 93), (b[main + 16] << 8) | b[main + 17]);
            EXPECT_EQ (multi.getMultiParameter (43, z, 17), nextLow);
            const int high = multi.getMultiParameter (43, z, 18);
            EXPECT_GE (high, nextLow);
            EXPECT_LE (high, 127);
            nextLow = high + 1;
        }
        EXPECT_EQ (nextLow, 128);
    }
}

TEST_F (FactoryModel, ChainsWithAndWithoutControlSegments)
{
    auto& bank = model->getFxChainBank();
    // Chains 26 and 20 have no marker. Chain 8 has one at 24, with two slots before its segment.
    EXPECT_EQ (bank.findSegmentStart (26), -1);
    EXPECT_TRUE (bank.getSegmentBytes (20).isEmpty());     // no marker

    const auto index = bank.indexSegment (8);
    EXPECT_EQ (bank.findSegmentStart (8), 24);
    ASSERT_EQ (index.slotCount, 2);
    EXPECT_EQ (index.slotStarts[0], 374);
    EXPECT_EQ (index.slotValues[0], 290);
    EXPECT_EQ (index.slotValues[1], 297);
    const auto segment = bank.getSegmentBytes (8);
    ASSERT_GE (segment.getSize(), 4u);
    EXPECT_EQ ((uint8_t) segment[3], 4);
    // Segment start plus segment length equals the object size, so the segment runs to the end of
    // the chain image.
    EXPECT_EQ ((int) segment.getSize() + index.segmentStart, chains().getObjectSize (8));
    EXPECT_EQ (bank.getSegmentBytes (6).getSize(), 4u);   // a segment without entries
}

TEST_F (FactoryModel, ProgramCommonAndName)
{
    // The block starts at 5 bytes and must come back as 153: the 133 bytes from offset 25 of
    // program 1's image, then its 20-byte name.
    juce::MemoryBlock block (5, true);
    model->getProgramCommonAndName (1, block);
    ASSERT_EQ (block.getSize(), 153u);
    const auto image = programs().getObject (1);
    EXPECT_EQ (juce::MemoryBlock (block.getData(), 133), juce::MemoryBlock (static_cast<const char*> (image.getData()) + 25, 133));
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()) + 133, 20), "Concert Grand       ");
    // Id 8000 holds no program, so the block is emptied rather than left with program 1's bytes.
    model->getProgramCommonAndName (8000, block);
    EXPECT_TRUE (block.isEmpty());
}

TEST (FactoryBanks, ParseWriteParseIsByteIdentical)
{
    for (int type : { 138, 155, 156 })
    {
        const auto records = FactoryRecords::get (type);
        // Type 156's records hold 8192 entries and the other two 8191, and the well-formed check
        // is given that count.
        const int entries = type == 156 ? 8192 : 8191;
        ASSERT_TRUE (ObjectBankStore::isWellFormedBank (type, records, entries)) << type;

        RV8Class first;
        first.loadFactoryBank (type);
        const auto written = first.getBank (type)->store.getData();
        EXPECT_EQ (written, records);

        RV8Class second;
        EXPECT_TRUE (second.loadFactoryBank (type, written));
        EXPECT_EQ (second.getBank (type)->store.getData(), records);
        // Offsets and sizes must match for ids 0 to entries + 1, which includes the ids just
        // outside the range.
        const auto table = [] (const ObjectBankStore& s, int id) { return std::make_pair (s.getObjectOffset (id), s.getObjectSize (id)); };
        for (int id = 0; id <= entries + 1; ++id)
            ASSERT_EQ (table (second.getBank (type)->store, id), table (first.getBank (type)->store, id)) << id;
    }
    // Type 133 has no factory records.
    EXPECT_TRUE (FactoryRecords::get (133).isEmpty());
}

TEST (FactoryBanks, DamagedBankFilesFallBackToTheRecords)
{
    const auto records = FactoryRecords::get (138);
    juce::MemoryBlock garbage (3 * 1024 * 1024);
    juce::Random (99).fillBitsRandomly (garbage.getData(), garbage.getSize());
    juce::MemoryBlock headed (garbage);
    // The garbage copy that starts with a bank-like header must still be rejected, so the header
    // alone does not make a file acceptable.
    headed.copyFrom ("Prog*Bank>", 0, 10);

    const juce::MemoryBlock files[] = {
        juce::MemoryBlock (records.getData(), records.getSize() / 2),      // truncated
        juce::MemoryBlock (records.getData(), records.getSize() - 1),      // trailer cut
        {},                                                                // empty
        FactoryRecords::get (155),                                         // another bank's file
        garbage,
        headed,
    };
    for (const auto& file : files)
    {
        RV8Class model;
        // In every case the file is rejected and the program bank holds the full records, never a
        // partial load.
        EXPECT_FALSE (model.loadFactoryBank (138, file));
        EXPECT_EQ (model.getProgramBank().store.getData(), records);
    }
}
