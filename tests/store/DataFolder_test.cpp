#include <gtest/gtest.h>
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
