/*
 * Exercises RV8Class with factory banks loaded. It checks value texts that combine an object
 * number and its name, effect-chain category lists built from the loaded chain bank, and name
 * reads racing with image replacement. Most tests share one model loaded once for the suite; the
 * threaded test builds its own, since it rewrites objects.
 */
#include <gtest/gtest.h>

#include "model/ObjectCategories.h"
#include "model/RV8Class.h"

#include <cstring>

#include <atomic>
#include <thread>

// Object numbers and names as the host and the pages see them, read from the loaded banks.
namespace
{
    // One model per suite, created before the first test and released after the last, so the tests
    // using it must only read from it.
    struct LoadedModel : ::testing::Test
    {
        static void SetUpTestSuite()
        {
            model = std::make_unique<RV8Class>();
            for (int type : { 138, 155, 156 })
                model->loadFactoryBank (type);
        }
        static void TearDownTestSuite() { model.reset(); }
        static inline std::unique_ptr<RV8Class> model;
    };

    // A zeroed image of the given size whose first bytes hold at most 20 characters of name; the
    // names used here are exactly 20 characters, trailing blanks included.
    juce::MemoryBlock namedImage (const char* name, size_t size)
    {
        juce::MemoryBlock image (size, true);
        std::memcpy (image.getData(), name, std::min (std::strlen (name), (size_t) 20));
        return image;
    }
}

TEST_F (LoadedModel, NumbersAndNamesFromEveryLoadedBank)
{
    // The name comes from the loaded bank, so only its start is pinned and the rest is compared
    // through this value.
    const auto program1 = model->getProgramBank().store.getObjectName (1);
    ASSERT_TRUE (program1.startsWith ("Concert Grand"));

    // Codes 2100 and 2102 give number, blank and name; 2101 gives the name alone.
    EXPECT_EQ (model->getValueText (2100, 1), "1 " + program1);
    EXPECT_EQ (model->getValueText (2102, 1), "1 " + program1);
    EXPECT_EQ (model->getValueText (2101, 1), program1);
    EXPECT_EQ (model->getObjectDisplayName (2100, 1), "1 " + program1);
    EXPECT_TRUE (model->getValueText (2200, 17).startsWith ("17 Chorus Delay"));
    EXPECT_TRUE (model->getValueText (2201, 17).startsWith ("Chorus Delay"));
    EXPECT_TRUE (model->getValueText (2800, 1).startsWith ("1 Piano Strings Split"));
    EXPECT_TRUE (model->getValueText (2801, 2).startsWith ("Solo Grand"));

    // Ids without an object, and banks that are never loaded.
    EXPECT_FALSE (model->getProgramBank().store.hasObject (8191));
    // A missing object leaves the number and its blank, or nothing for the name-only code; 0 shows
    // NONE, and 2900 with value 1 is a fixed text.
    EXPECT_EQ (model->getValueText (2100, 8191), "8191 ");
    EXPECT_EQ (model->getValueText (2101, 8191), "");
    EXPECT_EQ (model->getValueText (2300, 5), "5 ");
    EXPECT_EQ (model->getValueText (2701, 5), "");
    EXPECT_EQ (model->getValueText (2900, 1), "Edited Arp");
    EXPECT_EQ (model->getValueText (2100, 0), "NONE");
    EXPECT_EQ (model->getValueText (2100, 99999), "99999 ");
}

TEST_F (LoadedModel, EffectChainsByPresetCategory)
{
    auto& chains = model->getFxChainBank();
    EXPECT_EQ (chains.getFxTypeCode (400), "CDly");
    EXPECT_EQ (chains.getFxTypeCode (17), "    ");

    const auto chorus = chains.getPresetsOfCategory ("Chorus");
    const auto delay = chains.getPresetsOfCategory ("Delay");
    const auto guitar = chains.getPresetsOfCategory ("Guitar");
    // Chain 17 has one CDly slot, which maps to both Chorus and Delay.
    EXPECT_TRUE (chorus.contains (17) && delay.contains (17));      // one CDly slot: both lists
    EXPECT_TRUE (guitar.contains (2));                              // GLvb
    EXPECT_TRUE (chains.getPresetsOfCategory ("Reverb").contains (3000));

    for (int c = 1; c <= 17; ++c)
    {
        const auto ids = chains.getPresetsOfCategory (ObjectCategories::getFxCategoryName (c));
        SCOPED_TRACE (c);
        // Lists may repeat an id, one entry per matching slot, so the check is for non-decreasing
        // order.
        for (int i = 1; i < ids.size(); ++i)
            EXPECT_LE (ids[i - 1], ids[i]);
        EXPECT_FALSE (ids.contains (20));       // no slot marker
        EXPECT_FALSE (ids.contains (26));       // no slots
        EXPECT_FALSE (ids.contains (8192));     // ids from 8120 up are not visited
    }
    EXPECT_TRUE (chains.getPresetsOfCategory ("Echo").isEmpty());
    EXPECT_TRUE (chains.getPresetsOfCategory ("Drums").isEmpty());
}

// The host thread reads the text for object 7 in a loop while the main thread swaps that object
// 300 times between a 400-byte and a 900-byte image. Any text other than one of the two complete
// names counts as a torn read.
TEST (ObjectNameTexts, HostThreadsReadNamesWhileBulkReceiveReplacesThem)
{
    RV8Class model;
    model.loadFactoryBank (138);
    auto& programs = model.getProgramBank().store;

    const auto first = namedImage ("Alpha Program       ", 400);
    const auto second = namedImage ("Beta Program Longer ", 900);
    programs.replaceObject (7, first);

    std::atomic<bool> done { false };
    std::atomic<int> unexpected { 0 }, reads { 0 };
    std::thread host ([&]
    {
        while (! done.load())
        {
            const auto text = model.getValueText (2100, 7);
            if (text != "7 Alpha Program       " && text != "7 Beta Program Longer ")
                ++unexpected;
            ++reads;
        }
    });

    // Replacing an image moves every later image in the block; readers must never see it half done.
    while (reads.load() == 0)
        std::this_thread::yield();
    // Alternating the sizes makes each replacement shift the images after object 7; the wait above
    // ensures the reader is already running.
    for (int i = 0; i < 300; ++i)
        programs.replaceObject (7, i % 2 == 0 ? second : first);
    done = true;
    host.join();

    EXPECT_EQ (unexpected.load(), 0);
    // At least two reads must have happened, so the reader ran alongside the replacements and was
    // not stopped after one pass.
    EXPECT_GT (reads.load(), 1);
}
