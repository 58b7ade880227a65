#include <gtest/gtest.h>
#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "support/TestSupport.h"

TEST (DataFolder, WritesCreateTheFolderAndReplaceWhole)
{
    testsupport::TempHome home;
    const auto f = DataFolder::file ("x.dat");
    EXPECT_EQ (f.getParentDirectory().getFileName(), "Ombrel TZ5");
    EXPECT_EQ (DataFolder::readFileToBlock (f).getSize(), 0u);

    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), f));
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("xy", 2), f));
    EXPECT_EQ (DataFolder::readFileToBlock (f), juce::MemoryBlock ("xy", 2));
    EXPECT_EQ (f.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (DataFolder, FailedWriteKeepsThePreviousFile)
{
    testsupport::TempHome home;
    const auto f = DataFolder::file ("keep.dat");
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("old", 3), f));
    f.getParentDirectory().setReadOnly (true);
    const bool wrote = DataFolder::writeBlockToFile (juce::MemoryBlock ("new", 3), f);
    f.getParentDirectory().setReadOnly (false);
    if (geteuid() != 0)   // root writes anyway
        EXPECT_FALSE (wrote);
    if (! wrote)
        EXPECT_EQ (DataFolder::readFileToBlock (f), juce::MemoryBlock ("old", 3));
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
        testsupport::TempHome home;
        const auto f = DataFolder::file ("r.dat");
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
    testsupport::TempHome home;
    DataFileGuard files;
    const auto damaged = DataFolder::file ("damaged.dat"), good = DataFolder::file ("good.dat"),
               fresh = DataFolder::file ("fresh.dat");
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
