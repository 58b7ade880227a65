#include <gtest/gtest.h>
#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "support/TestSupport.h"

TEST (DataFolder, WritesCreateTheFolderAndReplaceWhole)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("x.dat");
    EXPECT_EQ (f.getParentDirectory().getFileName(), "Ombrel TZ5");
    EXPECT_EQ (DataFolder::readFileToBlock (f).getSize(), 0u);

    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), f));
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("xy", 2), f));
    EXPECT_EQ (DataFolder::readFileToBlock (f), juce::MemoryBlock ("xy", 2));
    EXPECT_EQ (f.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (DataFolder, FailedWriteKeepsThePreviousFile)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("keep.dat");
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("old", 3), f));
    f.getParentDirectory().setReadOnly (true);
    const bool wrote = DataFolder::writeBlockToFile (juce::MemoryBlock ("new", 3), f);
    f.getParentDirectory().setReadOnly (false);
    if (geteuid() != 0)   // root writes anyway
    {
        EXPECT_FALSE (wrote);
    }
    if (! wrote)
    {
        EXPECT_EQ (DataFolder::readFileToBlock (f), juce::MemoryBlock ("old", 3));
    }
}

TEST (DataFolder, ReadTellsAMissingFileFromOneThatCannotBeRead)
{
    using S = DataFolder::ReadStatus;
    struct Case { const char* what; int size; S expected; };   // size -1: no file
    const Case cases[] = {
        { "no file",           -1, S::absent },
        { "empty",              0, S::read },
        { "at the bound",      10, S::read },
        { "past the bound",    11, S::unreadable },
        { "far past",     1 << 20, S::unreadable },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto f = home.folder().file("r.dat");
        if (c.size >= 0)
        {
            const std::string content ((size_t) c.size, 'r');
            ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock (content.data(), content.size()), f));
        }
        const auto r = DataFolder::readFile (f, 10);
        EXPECT_EQ (r.status, c.expected) << c.what;
        EXPECT_EQ (r.bytes.getSize(), c.expected == S::read ? (size_t) c.size : 0u) << c.what;
    }
}

TEST (DataFolder, AGuardNeverWritesOverAFileItCouldNotRead)
{
    testsupport::TempFolder home;
    DataFileGuard files;
    const auto damaged = home.folder().file("damaged.dat"), good = home.folder().file("good.dat"),
               fresh = home.folder().file("fresh.dat");
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("0123456789ab", 12), damaged));
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("old", 3), good));

    EXPECT_EQ (files.read (damaged, 10).status, DataFolder::ReadStatus::unreadable);
    EXPECT_EQ (files.read (good, 10).status, DataFolder::ReadStatus::read);
    EXPECT_EQ (files.read (fresh, 10).status, DataFolder::ReadStatus::absent);

    EXPECT_FALSE (files.write (juce::MemoryBlock ("new", 3), damaged));
    EXPECT_TRUE (files.isHeld (damaged));
    EXPECT_EQ (DataFolder::readFileToBlock (damaged), juce::MemoryBlock ("0123456789ab", 12));

    EXPECT_TRUE (files.write (juce::MemoryBlock ("new", 3), good));
    EXPECT_EQ (DataFolder::readFileToBlock (good), juce::MemoryBlock ("new", 3));
    EXPECT_TRUE (files.write (juce::MemoryBlock ("new", 3), fresh));
    EXPECT_EQ (DataFolder::readFileToBlock (fresh), juce::MemoryBlock ("new", 3));
}

TEST (DataFolder, ABankFileIsReadAtItsEndsAndTheRestAsItWasWhenOpened)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("bank.dat");
    juce::MemoryBlock original (1000);
    for (size_t i = 0; i < original.getSize(); ++i)
        original[i] = (char) (i * 7);
    ASSERT_TRUE (DataFolder::writeBlockToFile (original, f));

    // Small against the part size: read whole.
    auto small = DataFolder::readBankFile (f, 1 << 20, 600);
    ASSERT_EQ (small.status, DataFolder::ReadStatus::read);
    EXPECT_EQ (small.loaded, 1000u);
    EXPECT_EQ (small.bytes, original);
    EXPECT_EQ (small.rest, nullptr);

    // Read in part; the file replaced whole meanwhile (as every data-folder write does): the rest
    // still comes from the file as it was opened.
    auto part = DataFolder::readBankFile (f, 1 << 20, 100);
    ASSERT_EQ (part.status, DataFolder::ReadStatus::read);
    EXPECT_EQ (part.loaded, 100u);
    EXPECT_EQ (part.tailFrom, 900u);
    EXPECT_EQ (juce::MemoryBlock (part.bytes.begin(), 100), juce::MemoryBlock (original.begin(), 100));
    EXPECT_EQ (juce::MemoryBlock (part.bytes.begin() + 900, 100), juce::MemoryBlock (original.begin() + 900, 100));
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock (1000, true), f));
    ASSERT_NE (part.rest, nullptr);
    ASSERT_TRUE (part.rest->read (100, part.bytes.begin() + 100, 800));
    EXPECT_EQ (part.bytes, original);

    // Changed in place after opening: the rest cannot be read.
    auto changed = DataFolder::readBankFile (f, 1 << 20, 100);
    ASSERT_NE (changed.rest, nullptr);
    {
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.write ("short", 5);
    }
    EXPECT_FALSE (changed.rest->read (100, changed.bytes.begin() + 100, 800));

    // Past the bound, or absent.
    EXPECT_EQ (DataFolder::readBankFile (f, 4, 100).status, DataFolder::ReadStatus::unreadable);
    EXPECT_EQ (DataFolder::readBankFile (home.folder().file ("none.dat"), 1 << 20).status, DataFolder::ReadStatus::absent);
}
