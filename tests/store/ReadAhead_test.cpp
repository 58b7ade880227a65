#include <gtest/gtest.h>
#include "store/ReadAhead.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

TEST (ReadAhead, EachFileReadAheadIsGivenOnceWithinItsBound)
{
    testsupport::TempFolder home;
    const auto a = home.dir().getChildFile ("a.dat"), b = home.dir().getChildFile ("b.dat"), none = home.dir().getChildFile ("none.dat");
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), a));
    ASSERT_TRUE (DataFolder::writeBlockToFile (juce::MemoryBlock ("xyz", 3), b));

    ReadAhead::begin ({ a, b, none }, 1024);
    const auto first = ReadAhead::take (a, 1024);
    ASSERT_TRUE (first);
    EXPECT_EQ (first->status, DataFolder::ReadStatus::read);
    EXPECT_EQ (testsupport::bytesOf (juce::MemoryBlock (first->bytes.data, first->bytes.size)),
               testsupport::bytesOf (juce::MemoryBlock ("abcdef", 6)));
    EXPECT_FALSE (ReadAhead::take (a, 1024)) << "given once";
    EXPECT_FALSE (ReadAhead::take (b, 2)) << "larger than the reader's bound";
    EXPECT_FALSE (ReadAhead::take (none, 1024)) << "not there";
    EXPECT_FALSE (ReadAhead::take (home.dir().getChildFile ("other.dat"), 1024)) << "not asked for";

    // Everything was given: the next reading begins anew.
    ReadAhead::begin ({ a }, 1024);
    EXPECT_TRUE (ReadAhead::take (a, 1024));
    ReadAhead::begin ({ b }, 1024);
    ReadAhead::release();
    EXPECT_FALSE (ReadAhead::take (b, 1024)) << "let go";
}
