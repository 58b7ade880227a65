/*
 * Tests ObjectBankStore, which indexes a bank block of tagged object records and serves each
 * object by id: its start, size, bytes, name and category, plus id lists by filter. Banks come
 * from makeBankBlock or are written by hand, and are loaded in three ways: parseFactoryBank gives
 * the store a block of its own, parseKeptBank reads bytes held elsewhere in place until the first
 * edit, and parseBankFile starts from a first part and pulls the rest through a PendingBytes
 * source. Most tests compare a lazily indexed store, read in various orders, from many threads or
 * from a partial file, against one indexed all at once, and check that replacing or removing an
 * image moves later starts by its size change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <tuple>

#include "model/ObjectBankStore.h"
#include "model/ObjectCategories.h"
#include "support/BankBlocks.h"
#include "support/TestSupport.h"

using testsupport::makeBankBlock;
using testsupport::makeImage;

using testsupport::bytes;

namespace
{
    // Bank type codes passed to the store; type 151 is used further down as one that has no bank.
    constexpr int program = 138, multi = 155, chain = 156, keyMap = 133;

    // The rest of a bank file, from memory; optionally failing, as a file changed meanwhile does.
    struct BytesFrom : ObjectBankStore::PendingBytes
    {
        // Holds the full bank; when fail is set, every read fails.
        explicit BytesFrom (juce::MemoryBlock b, bool fail = false) : block (std::move (b)), fails (fail) {}
        // Counts each call and fails when asked to or when the range runs past the block, so a
        // store that reads beyond the file sees a failure instead of bytes.
        bool read (size_t offset, void* destination, size_t count) override
        {
            ++reads;
            if (fails || offset + count > block.getSize())
                return false;
            std::memcpy (destination, static_cast<const char*> (block.getData()) + offset, count);
            return true;
        }
        juce::MemoryBlock block;
        bool fails;
        // Lets a test check that a start-up never touched the rest of the file.
        int reads = 0;
    };

    // A block of the bank's size with only its first bytes copied; the rest is garbage until read.
    juce::MemoryBlock partOf (const juce::MemoryBlock& bank, size_t loaded)
    {
        juce::MemoryBlock part (bank.getSize());
        // Filling with 0xEE makes any byte used before it is read show up as wrong data in
        // comparisons.
        std::memset (part.getData(), 0xEE, part.getSize());
        std::memcpy (part.getData(), bank.getData(), std::min (loaded, bank.getSize()));
        return part;
    }

    // A program bank whose records run from highestId down to 1.
    juce::MemoryBlock descendingProgramBank (int highestId)
    {
        // Each record is the open tag, a four-digit id, the data tag, a 30-byte image, and both
        // closing tags with the id again, written from highestId down to 1.
        juce::MemoryOutputStream out;
        out.write ("Prog*Bank>", 10);
        for (int id = highestId; id >= 1; --id)
            out << "Prog*Dat*>" << juce::String (id).paddedLeft ('0', 4) << "Prog_Dat*>" << makeImage (30)
                << "<Prog_Dat*" << "<Prog*Dat*" << juce::String (id).paddedLeft ('0', 4);
        out.write ("<Prog*Bank", 10);
        return out.getMemoryBlock();
    }

    // A program bank with maximum entries 10 (ids 1..11 tagged): images at 2 (60 bytes) and 5
    // (100 bytes), empty slots elsewhere. Held as a block of the store's own, or kept elsewhere and
    // read in place (true).
    struct SmallBank : ::testing::TestWithParam<bool>
    {
        ObjectBankStore store;
        juce::MemoryBlock image2 = makeImage (60, "Two", 2), image5 = makeImage (100, "Five", 5);

        void SetUp() override
        {
            auto block = makeBankBlock (program, { { 2, image2 }, { 5, image5 } }, 11);
            // The parameter picks the loading path, so every SmallBank test runs against both an
            // owned block and kept bytes.
            if (GetParam())
                store.parseKeptBank (program, KeptBytes::of (std::move (block)), 10);
            else
                store.parseFactoryBank (program, std::move (block), 10);
        }
    };
}

TEST_P (SmallBank, EmptySlotTakesAnImageBetweenItsTagsAndMovesLaterStarts)
{
    EXPECT_EQ (store.getObjectSize (3), 0);
    EXPECT_FALSE (store.hasObject (3));
    EXPECT_TRUE (store.getObject (3).isEmpty());
    EXPECT_EQ (store.getObjectOffset (3), -1);

    // Each id's start where it holds an image (-1 where none) and its size.
    const auto table = [this] (int id) { return std::make_pair (store.getObjectOffset (id), store.getObjectSize (id)); };
    std::vector<std::pair<int, int>> before;
    for (int id = 0; id <= 11; ++id)
        before.push_back (table (id));

    const auto image = makeImage (30, "Three", 3);
    store.replaceObject (3, image);
    EXPECT_EQ (store.getObjectSize (3), 30);
    EXPECT_EQ (store.getObject (3), image);
    // Inserting 30 bytes at id 3 shifts every later image by 30 and leaves earlier ones alone: if
    // id 5 started at s it now starts at s + 30, while empty ids stay at -1.
    for (int id = 0; id <= 11; ++id)
    {
        const auto [start, size] = before[(size_t) id];
        if (id != 3)
            EXPECT_EQ (table (id), std::make_pair (start == -1 ? -1 : start + (id > 3 ? 30 : 0), size)) << id;
    }
    EXPECT_EQ (store.getObject (5), image5);
    EXPECT_EQ (store.getObject (2), image2);

    // A bigger image replaces, a smaller one shrinks, and the neighbours stay intact.
    store.replaceObject (3, makeImage (300, "Three", 4));
    EXPECT_EQ (store.getObjectSize (3), 300);
    store.replaceObject (3, image);
    EXPECT_EQ (store.getObject (3), image);
    EXPECT_EQ (store.getObject (5), image5);
    EXPECT_EQ (store.getObjectOffset (5), before[5].first + 30);
}

// Runs each SmallBank test with false (own block) and true (kept bytes).
INSTANTIATE_TEST_SUITE_P (OwnOrKept, SmallBank, ::testing::Bool());

TEST (ObjectBankStore, AKeptBankIsReadInPlaceUntilItsFirstEdit)
{
    const auto image2 = makeImage (60, "Two", 2);
    const auto block = makeBankBlock (program, { { 2, image2 } }, 11);
    auto kept = KeptBytes::of (block);
    // The weak pointer observes when the store lets go of the kept bytes without keeping them
    // alive itself.
    const std::weak_ptr<const void> keeper = kept.keeper;
    const auto* inPlace = kept.data;
    ObjectBankStore store;
    store.parseKeptBank (program, std::move (kept), 10);
    EXPECT_EQ (store.getObject (2), image2);
    // readBytes must hand over the kept pointer itself and the full size, showing no copy was made
    // before an edit.
    store.readBytes ([&] (const void* data, size_t size) { EXPECT_EQ (data, inPlace); EXPECT_EQ (size, block.getSize()); });
    EXPECT_FALSE (keeper.expired()) << "held while the bank reads it";

    // The first edit makes the bank's own copy: the kept bytes are let go, never written.
    EXPECT_TRUE (store.replaceObject (3, makeImage (30, "Three", 3)));
    EXPECT_TRUE (keeper.expired());
    EXPECT_EQ (store.getObject (2), image2);
    EXPECT_EQ (store.getObjectSize (3), 30);

    // Releasing the bank, or filling it anew, lets go of what it kept.
    for (const bool release : { true, false })
    {
        auto again = KeptBytes::of (block);
        const std::weak_ptr<const void> held = again.keeper;
        store.parseKeptBank (program, std::move (again), 10);
        if (release)
            store.release();
        else
            store.parseFactoryBank (program, block, 10);
        EXPECT_TRUE (held.expired()) << release;
    }
}

TEST (ObjectBankStore, SizeThresholdsOfObjectCopyAndName)
{
    struct Case { int size; bool exists; bool copies; bool named; };
    // The sizes mark the thresholds: up to 20 bytes there is no object; 21 to 23 exist but
    // getObject returns nothing; from 24 the bytes are copied; from 25 the name is read, padded to
    // 20 characters.
    const Case cases[] = { { 0, false, false, false }, { 20, false, false, false }, { 21, true, false, false },
                           { 23, true, false, false }, { 24, true, true, false }, { 25, true, true, true } };
    for (const auto& c : cases)
    {
        ObjectBankStore store;
        store.parseFactoryBank (multi, makeBankBlock (multi, { { 1, makeImage (c.size, "Named Multi") } }, 3), 2);
        EXPECT_EQ (store.getObjectSize (1), c.size);
        EXPECT_EQ (store.hasObject (1), c.exists) << c.size;
        EXPECT_EQ (store.getObjectOffset (1) != -1, c.exists) << c.size;
        EXPECT_EQ ((int) store.getObject (1).getSize(), c.copies ? c.size : 0) << c.size;
        EXPECT_EQ (store.getObjectName (1), c.named ? "Named Multi         " : "") << c.size;
    }
}

TEST (ObjectBankStore, ReadByteNeedsFiftyBytesOfSpan)
{
    // Programs carry 48 tag bytes between images, key maps 28: the span reaches 50 at 2 and 22
    // image bytes.
    struct Case { int type; int imageSize; uint8_t expected; };
    // The tag bytes count toward the span: a program needs 48 + 2 and a key map 28 + 22 to reach
    // 50, so one byte fewer reads 0.
    const Case cases[] = { { program, 1, 0 }, { program, 2, 'X' }, { keyMap, 21, 0 }, { keyMap, 22, 'X' } };
    for (const auto& c : cases)
    {
        auto image = makeImage (c.imageSize);
        static_cast<char*> (image.getData())[0] = 'X';
        ObjectBankStore store;
        store.parseFactoryBank (c.type, makeBankBlock (c.type, { { 1, image } }, 3), 2);
        EXPECT_EQ (store.readByte (1, 0), c.expected) << c.type << " " << c.imageSize;
    }

    ObjectBankStore store;
    store.parseFactoryBank (program, makeBankBlock (program, { { 1, makeImage (60) } }, 3), 2);
    // Offsets far past the end, negative offsets and ids out of range all read 0.
    EXPECT_EQ (store.readByte (1, 1 << 30), 0);
    EXPECT_EQ (store.readByte (1, -1000), 0);
    EXPECT_EQ (store.readByte (-5, 0), 0);
    EXPECT_EQ (store.readByte (99, 0), 0);
}

TEST (ObjectBankStore, ObjectNameDropsZeroAndHighBytesAndKeepsBlanks)
{
    auto image = makeImage (40, "A\0B");
    auto* b = static_cast<uint8_t*> (image.getData());
    // Of the 20 name bytes, the zero at 1 and the high bytes at 3 and 4 are dropped and the blanks
    // kept, leaving 17 characters.
    b[1] = 0; b[3] = 0xE9; b[4] = 0x80; b[5] = 'C';
    ObjectBankStore store;
    store.parseFactoryBank (program, makeBankBlock (program, { { 1, image } }, 3), 2);
    EXPECT_EQ (store.getObjectName (1), "A C" + juce::String::repeatedString (" ", 14));
}

TEST_P (SmallBank, MaxIdNeverHoldsAnObjectButIsListed)
{
    // Tags run to 11 while only 10 entries are valid, so 11 is the max id: it is listed but never
    // holds an image.
    EXPECT_EQ (store.getMaxId(), 11);
    EXPECT_FALSE (store.hasObject (11));
    EXPECT_EQ (store.getIdList (0, 0).getLast(), 11);
    // Without a successor its end is unknown: it takes no image, so none can pile up in the file.
    const auto size = store.getDataSize();
    EXPECT_FALSE (store.replaceObject (11, makeImage (40)));
    EXPECT_EQ (store.getDataSize(), size);
}

TEST_P (SmallBank, RemoveThenReplace)
{
    store.removeObject (5);
    EXPECT_TRUE (store.getObject (5).isEmpty());
    EXPECT_FALSE (store.hasObject (5));
    store.removeObject (5);    // nothing left to remove
    EXPECT_TRUE (store.replaceObject (5, image2));    // its slot stayed
    EXPECT_EQ (store.getObject (5), image2);
    EXPECT_EQ (store.getObject (2), image2);

    const auto header = bytes ({ 1, 2, 3 });
    // A 3-byte header before the 100-byte image gives a size of 103, and the first 3 bytes read
    // back as the header.
    store.replaceObjectWithHeader (4, image5, header);
    EXPECT_EQ (store.getObjectSize (4), 103);
    EXPECT_EQ (store.getObjectBytes (4, 0, 3), header);
}

TEST (ObjectBankStore, CategoryNameOnlyForPrograms)
{
    auto image = makeImage (200);
    static_cast<uint8_t*> (image.getData())[30] = 14;
    static_cast<uint8_t*> (image.getData())[26] = 14;
    // Byte 30 set to 14 names the category FM only in a program bank; the other types give no
    // name.
    for (int type : { program, multi, chain, keyMap })
    {
        ObjectBankStore store;
        store.parseFactoryBank (type, makeBankBlock (type, { { 1, image } }, 3), 2);
        EXPECT_EQ (store.getCategoryName (1), type == program ? "FM" : "") << type;
    }
    ObjectBankStore store;
    image = makeImage (200);
    // A category byte of 0xFF reads as -1 and is named "-1"; the 23-byte image in id 2 gets no
    // category name.
    static_cast<uint8_t*> (image.getData())[30] = 0xFF;
    store.parseFactoryBank (program, makeBankBlock (program, { { 1, image }, { 2, makeImage (23) } }, 3), 2);
    EXPECT_EQ (store.getCategory (1), -1);
    EXPECT_EQ (store.getCategoryName (1), "-1");
    EXPECT_EQ (store.getCategoryName (2), "");
}

// The tags follow a short image at once: a category or sub-category byte past its end is none (0),
// for the reads, the category's name and the list by category alike.
TEST (ObjectBankStore, CategoryBytesAreReadOnlyInsideTheImage)
{
    struct Case { int size; int category, subCategory; };
    // Category comes from byte 30 and sub-category from byte 31, so a 31-byte image has the first
    // and a 32-byte image has both.
    const Case cases[] = { { 25, 0, 0 }, { 30, 0, 0 }, { 31, 14, 0 }, { 32, 14, 3 } };
    for (const auto& c : cases)
    {
        auto image = makeImage (c.size);
        auto* bytes = static_cast<uint8_t*> (image.getData());
        for (int at : { 30, 31 })
            if (at < c.size)
                bytes[at] = at == 30 ? 14 : 3;
        ObjectBankStore store;
        store.parseFactoryBank (program, makeBankBlock (program, { { 1, image } }, 3), 2);
        EXPECT_EQ (store.getCategory (1), c.category) << c.size;
        EXPECT_EQ (store.getSubCategory (1), c.subCategory) << c.size;
        EXPECT_EQ (store.getCategoryName (1), ObjectCategories::getProgramCategoryName (c.category)) << c.size;
        // Filter 2 lists by category, and an image whose category byte lies past its end is listed
        // under 0.
        EXPECT_TRUE (store.getIdList (2, c.category).contains (1)) << c.size;
    }
}

TEST (ObjectBankStore, IdListsForEveryFilter)
{
    auto withCategory = [] (int category, int seed)
    {
        auto image = makeImage (80, "Cat", seed);
        static_cast<uint8_t*> (image.getData())[30] = (uint8_t) category;
        return image;
    };
    ObjectBankStore store;
    // Images sit at ids 2, 7, 4095 and 4097, around 4096, with 4100 entries and tags up to 4101.
    store.parseFactoryBank (program, makeBankBlock (program, { { 2, withCategory (3, 1) }, { 7, withCategory (5, 2) },
                                                               { 4095, withCategory (3, 3) }, { 4097, withCategory (3, 4) } },
                                                    4101), 4100);
    ASSERT_EQ (store.getMaxId(), 4101);

    auto range = [] (int first, int last) { juce::Array<int> a; for (int i = first; i <= last; ++i) a.add (i); return a; };
    auto list = [] (std::initializer_list<int> ids) { return juce::Array<int> (ids); };

    struct Case { int filter, arg; juce::Array<int> expected; };
    // Filter 0 lists every id from 1 to 4101 whatever its argument; filter 1 with argument 0 or 1
    // splits the image ids at 4096, and with 100 gives 4096 to 4101; filter 2 selects by category;
    // filter 4 gives all image ids; filters 3, 5 and -1 give nothing.
    const Case cases[] = {
        { 0, 0, range (1, 4101) }, { 0, 77, range (1, 4101) },
        { 1, 0, list ({ 2, 7, 4095 }) }, { 1, 1, list ({ 4097 }) }, { 1, 100, range (4096, 4101) }, { 1, 2, {} },
        { 2, 3, list ({ 2, 4095, 4097 }) }, { 2, 5, list ({ 7 }) }, { 2, 9, {} },
        { 3, 0, {} }, { 4, 0, list ({ 2, 7, 4095, 4097 }) }, { 5, 0, {} }, { -1, 0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (store.getIdList (c.filter, c.arg), c.expected) << c.filter << "/" << c.arg;

    // Category 0 also lists every id without a real image, id 0 included.
    const auto zero = store.getIdList (2, 0);
    // Ids 0 to 4100 number 4101, less the 4 holding images; max id 4101 is not among them.
    EXPECT_EQ (zero.size(), 4101 - 4);
    EXPECT_EQ (zero.getFirst(), 0);
    EXPECT_EQ (zero.getLast(), 4100);

    ObjectBankStore empty;
    for (int filter = 0; filter < 5; ++filter)
        EXPECT_TRUE (empty.getIdList (filter, 0).isEmpty());
}

TEST (ObjectBankStore, ParserSearchesEachIdFromThePreviousMatch)
{
    // A missing record leaves its id without a start and its predecessor without an end.
    ObjectBankStore store;
    // The trailing argument leaves one id's record out of the block; per the comment above, id 4
    // then has no end and id 5 no start, so neither takes an image.
    store.parseFactoryBank (program, makeBankBlock (program, { { 4, makeImage (40) }, { 6, makeImage (40) } }, 9, 5), 8);
    EXPECT_FALSE (store.hasObject (4));
    EXPECT_TRUE (store.hasObject (6));
    EXPECT_FALSE (store.replaceObject (5, makeImage (40)));

    // Records in descending order: id 1 is found near the end, nothing after it.
    store.parseFactoryBank (program, descendingProgramBank (3), 2);
    EXPECT_FALSE (store.replaceObject (2, makeImage (40)));
    EXPECT_FALSE (store.replaceObject (3, makeImage (40)));

    // Tags closer together than the closing tags allow give the id no end: it takes no image, so
    // none can pile up.
    juce::MemoryOutputStream tight;
    // The tag of id 2 follows the tag of id 1 immediately, leaving no room for id 1's closing
    // tags.
    tight << "Prog*Bank>Prog*Dat*>0001Prog_Dat*>Prog*Dat*>0002Prog_Dat*>" << makeImage (40) << "<Prog_Dat*<Prog*Dat*0002";
    store.parseFactoryBank (program, tight.getMemoryBlock(), 8);
    const auto tightSize = store.getDataSize();
    EXPECT_FALSE (store.replaceObject (1, makeImage (40)));
    EXPECT_EQ (store.getDataSize(), tightSize);

    // Id 7 is searched as the tag text followed by 0007, not 7.
    juce::MemoryOutputStream loose;
    // A 14-byte decoy with an unpadded 7 comes first; the real id 7 tag starts at 14, and its
    // 10-byte tag, 4-digit id and 10-byte data tag put the image at 14 + 24 = 38.
    loose << "Prog*Dat*>7   ";
    for (int id : { 7, 8 })
        loose << "Prog*Dat*>000" << id << "Prog_Dat*>" << makeImage (40) << "<Prog_Dat*<Prog*Dat*000" << id;
    store.parseFactoryBank (program, loose.getMemoryBlock(), 8);
    EXPECT_EQ (store.getObjectOffset (7), 14 + 24);
}

TEST (ObjectBankStore, TableReadInAnyOrderOrFromManyThreadsIsTheTableOfOnePass)
{
    // The table is filled as far as it is read; whichever order and whichever threads read it, it
    // must give the starts and sizes that indexing the whole block at once gives.
    auto withRepeat = [] {
        auto block = makeBankBlock (program, { { 3, makeImage (40) }, { 4, makeImage (40) } }, 9);
        // The first 200 bytes, cutting a record short, are followed by the whole block again, so
        // ids 1 and up appear twice.
        juce::MemoryBlock joined (block.getData(), 200);
        joined.append (block.getData(), block.getSize());    // ids 1.. again after a cut record
        return joined;
    };
    auto truncated = [] {
        auto block = makeBankBlock (program, { { 2, makeImage (60) } }, 9);
        // Cutting the last 30 bytes removes the closing tags at the end.
        block.setSize (block.getSize() - 30);
        return block;
    };
    struct Case { const char* name; int type; juce::MemoryBlock block; int entries; };
    const Case cases[] {
        { "whole", program, makeBankBlock (program, { { 2, makeImage (60) }, { 7, makeImage (90) } }, 9), 8 },
        { "missing id", program, makeBankBlock (program, { { 4, makeImage (40) }, { 6, makeImage (40) } }, 9, 5), 8 },
        { "descending", program, descendingProgramBank (6), 5 },
        { "repeated ids", program, withRepeat(), 8 },
        { "cut short", program, truncated(), 8 },
        { "bounded last chain", chain, makeBankBlock (chain, { { 5, makeImage (70) } }, 5), 5 },
        { "no tags", multi, juce::MemoryBlock (500, true), 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ObjectBankStore whole;
        whole.parseFactoryBank (c.type, c.block, c.entries);
        const int maxId = whole.getMaxId();
        (void) whole.getObjectOffset (maxId);    // the last ids index everything at once
        auto table = [&] (const ObjectBankStore& s, int id) { return std::make_pair (s.getObjectOffset (id), s.getObjectSize (id)); };

        juce::Random random (c.entries);
        std::vector<int> shuffled;
        // Ids from -1 to maxId + 1 include ones just out of range on both sides.
        for (int id = -1; id <= maxId + 1; ++id)
            shuffled.push_back (id);
        std::vector<int> ascending = shuffled;
        std::vector<int> reversed (shuffled.rbegin(), shuffled.rend());
        // A Fisher–Yates shuffle seeded with the entry count, so each case's order repeats from
        // run to run.
        for (size_t i = shuffled.size(); i > 1; --i)
            std::swap (shuffled[i - 1], shuffled[(size_t) random.nextInt ((int) i)]);

        for (const auto* order : { &ascending, &reversed, &shuffled })
        {
            ObjectBankStore lazy;
            lazy.parseFactoryBank (c.type, c.block, c.entries);
            for (int id : *order)
                ASSERT_EQ (table (lazy, id), table (whole, id)) << "id " << id;

            // A bank file of which only a first part is read, the rest read when first needed.
            for (size_t loaded : { (size_t) 0, (size_t) 37, c.block.getSize() / 3 })
            {
                ObjectBankStore inPart;
                inPart.parseBankFile (c.type, partOf (c.block, loaded), loaded, std::make_unique<BytesFrom> (c.block), c.entries);
                for (int id : *order)
                    ASSERT_EQ (std::make_tuple (table (inPart, id), testsupport::bytesOf (inPart.getObject (id)), inPart.readByte (id, 60)),
                               std::make_tuple (table (whole, id), testsupport::bytesOf (whole.getObject (id)), whole.readByte (id, 60)))
                        << "id " << id << ", " << loaded << " bytes read first";
                // Once every id has been read, the store's data must be the whole bank, with no
                // 0xEE filler left.
                EXPECT_EQ (testsupport::bytesOf (inPart.getData()), testsupport::bytesOf (c.block));
            }
        }

        ObjectBankStore shared;
        shared.parseFactoryBank (c.type, c.block, c.entries);
        std::atomic<int> wrong { 0 };
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
            readers.emplace_back ([&, t] {
                // Even threads walk up from 1 and odd threads walk down from maxId, so lazy
                // indexing runs from both ends at once.
                for (int id = t % 2 == 0 ? 1 : maxId; id >= 1 && id <= maxId; id += t % 2 == 0 ? 1 : -1)
                    if (table (shared, id) != table (whole, id))
                        ++wrong;
            });
        for (auto& r : readers)
            r.join();
        EXPECT_EQ (wrong.load(), 0);
    }
}

TEST (ObjectBankStore, TheFirstObjectsOfABankFileNeedOnlyItsFirstPart)
{
    std::map<int, juce::MemoryBlock> images;
    for (int id = 1; id <= 20; ++id)
        images[id] = makeImage (100, "Obj " + juce::String (id), id);
    const auto bank = makeBankBlock (program, images, 21);
    auto rest = std::make_unique<BytesFrom> (bank);
    const auto& source = *rest;
    ObjectBankStore store;
    // Only the first 700 bytes are given at start; ids 1 to 3 fall inside them, while id 18 must
    // be read from the source.
    store.parseBankFile (program, partOf (bank, 700), 700, std::move (rest), 20);

    EXPECT_EQ (store.getObject (1), images[1]);
    EXPECT_EQ (store.getObjectName (3), "Obj 3               ");
    EXPECT_EQ (source.reads, 0) << "a start-up's reads stay in the first part";
    EXPECT_EQ (store.getObject (18), images[18]);
    EXPECT_EQ (store.getObject (2), images[2]);
    EXPECT_EQ (store.getData(), bank);
}

TEST (ObjectBankStore, ABankFileWhoseRestCannotBeReadKeepsWhatWasRead)
{
    // The file changed in place after its first part was read: the rest reads as zeros, so the first
    // objects stay and the others are gone; nothing is read outside the block.
    std::map<int, juce::MemoryBlock> images;
    for (int id = 1; id <= 20; ++id)
        images[id] = makeImage (100, "Obj " + juce::String (id), id);
    const auto bank = makeBankBlock (program, images, 21);
    const size_t loaded = 500;
    ObjectBankStore store;
    // The source always fails, standing in for a file changed after its first 500 bytes were read.
    store.parseBankFile (program, partOf (bank, loaded), loaded, std::make_unique<BytesFrom> (bank, true), 20);

    EXPECT_EQ (store.getObjectName (1), "Obj 1               ");
    EXPECT_FALSE (store.hasObject (15));
    EXPECT_EQ (store.getObjectName (1), "Obj 1               ") << "what was read stays";
    // The block keeps the bank's full size; the first 500 bytes match the file and every later
    // byte must be zero.
    EXPECT_EQ (store.getDataSize(), bank.getSize());
    const auto data = store.getData();
    EXPECT_EQ (juce::MemoryBlock (data.getData(), loaded), juce::MemoryBlock (bank.getData(), loaded));
    for (size_t i = loaded; i < data.getSize(); ++i)
        ASSERT_EQ (data[i], 0) << i;
}

TEST (ObjectBankStore, TypesWithoutBankAndGarbageLeaveNoObjects)
{
    ObjectBankStore store;
    // A program bank handed over as type 151 leaves no data, lists no ids and refuses images.
    store.parseFactoryBank (151, makeBankBlock (program, { { 1, makeImage (40) } }, 3), 2);
    EXPECT_EQ (store.getDataSize(), 0u);
    EXPECT_TRUE (store.getIdList (0, 0).isEmpty());
    EXPECT_FALSE (store.replaceObject (1, makeImage (40)));
    EXPECT_EQ (store.getDataSize(), 0u);

    juce::Random rng (7);
    juce::MemoryBlock garbage (100000);
    rng.fillBitsRandomly (garbage.getData(), garbage.getSize());
    // Random bytes give no images, but filter 0 still lists 8192 ids, the 8191 entries plus one.
    store.parseFactoryBank (program, garbage, 8191);
    EXPECT_EQ (store.getIdList (4, 0).size(), 0);
    EXPECT_EQ (store.getIdList (0, 0).size(), 8192);

    // Negative entries still give a max id of 1.
    store.parseFactoryBank (program, {}, -3);
    EXPECT_EQ (store.getMaxId(), 1);
}

TEST (ObjectBankStore, LastEffectChainIsBoundedByItsClosingTags)
{
    // Effect chains look for one id past the last valid one, which is never present.
    const auto original = makeImage (70, "Last Chain", 9);
    ObjectBankStore store;
    store.parseFactoryBank (chain, makeBankBlock (chain, { { 5, original } }, 5), 5);
    // The max id is one past the 5 entries and is never found, so it takes no image.
    EXPECT_EQ (store.getMaxId(), 6);
    EXPECT_FALSE (store.replaceObject (6, makeImage (40)));
    EXPECT_EQ (store.getObject (5), original);
    EXPECT_EQ (store.getObjectName (5), "Last Chain          ");

    const auto sizeBefore = store.getDataSize();
    const auto replacement = makeImage (90, "New Chain", 3);
    for (int i = 0; i < 3; ++i)
        store.replaceObject (5, replacement);
    // Three replacements of 90 bytes over 70 grow the data by 20 only once, and the block still
    // ends with the closing tags.
    EXPECT_EQ (store.getDataSize(), sizeBefore + 20);
    EXPECT_EQ (store.getObject (5), replacement);
    const auto data = store.getData();
    EXPECT_EQ (juce::String (static_cast<const char*> (data.getData()) + data.getSize() - 34, 34),
               "<FX*-*Data<FX***Data0005<FX***Bank");

    store.removeObject (5);
    // Removing drops the 70 image bytes; putting the original back rebuilds the block exactly.
    EXPECT_EQ (store.getDataSize(), sizeBefore - 70);
    store.replaceObject (5, original);
    EXPECT_EQ (store.getData(), makeBankBlock (chain, { { 5, original } }, 5));
}

TEST (ObjectBankStore, WellFormedBankNeedsHeaderTrailerAndLastTag)
{
    const auto good = makeBankBlock (program, { { 1, makeImage (40) } }, 9);
    const auto cut = [&] (size_t n) { return juce::MemoryBlock (good.getData(), n); };
    // Tagged up to 9, the block passes with 8 or 9 entries but not 10; a wrong type, one missing
    // last byte, an empty block or type 151 all fail.
    EXPECT_TRUE (ObjectBankStore::isWellFormedBank (program, good, 8));
    EXPECT_TRUE (ObjectBankStore::isWellFormedBank (program, good, 9));
    EXPECT_FALSE (ObjectBankStore::isWellFormedBank (program, good, 10));
    EXPECT_FALSE (ObjectBankStore::isWellFormedBank (multi, good, 8));
    EXPECT_FALSE (ObjectBankStore::isWellFormedBank (program, cut (good.getSize() - 1), 8));
    EXPECT_FALSE (ObjectBankStore::isWellFormedBank (program, {}, 8));
    EXPECT_FALSE (ObjectBankStore::isWellFormedBank (151, good, 8));
}

TEST (ObjectBankStore, ReadersOnOtherThreadsWhileImagesAreReplaced)
{
    ObjectBankStore store;
    std::map<int, juce::MemoryBlock> images;
    for (int id = 1; id < 200; id += 2)
        images[id] = makeImage (100, "Obj " + juce::String (id), id);
    store.parseFactoryBank (program, makeBankBlock (program, images, 201), 200);

    std::atomic<bool> stop { false };
    std::atomic<int> badNames { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back ([&] {
            while (! stop)
                for (int id = 1; id < 200; id += 2)
                    if (! store.getObjectName (id).startsWith ("Obj ") || store.getIdList (4, 0).size() != 100)
                        ++badNames;
        });
    for (int round = 0; round < 200; ++round)
        for (int id = 1; id < 200; id += 40)
            store.replaceObject (id, makeImage (50 + round, "Obj " + juce::String (id), round));
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ (badNames.load(), 0);
}

TEST (EncodeObjectName, NameBlock)
{
    struct Case { juce::String name; std::vector<int> first; };
    // In these cases bytes from 20 to 127 are kept and others become 32; the name fills 16 bytes
    // padded with blanks, followed by two zero bytes.
    const Case cases[] = {
        { "abc", { 'a', 'b', 'c', 32, 32 } },
        { juce::String::charToString (19) + "x" + juce::String::charToString (20), { 32, 'x', 20, 32 } },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc2\x80" "e"), { 32, 't', 32, 'e', 32 } },    // 233 and 128
        { juce::String::charToString (127) + juce::String::charToString (159), { 127, 32 } },
        { "A Very Long Program Name", { 'A', ' ', 'V' } },
        { "", { 32, 32 } },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        encodeObjectName (c.name, block);
        ASSERT_EQ (block.getSize(), 18u);
        const auto* b = static_cast<const uint8_t*> (block.getData());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ (b[i], c.first[i]) << c.name << " @" << i;
        EXPECT_EQ (b[16], 0);
        EXPECT_EQ (b[17], 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_LT (b[i], 128);
    }

    juce::MemoryBlock block;
    encodeObjectName ("A Very Long Program Name", block);
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()), 16), "A Very Long Prog");
    // Encoding reuses the block: the shorter name overwrites the longer one completely, blanks
    // included.
    encodeObjectName ("abc", block);
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()), 16), "abc             ");
}
