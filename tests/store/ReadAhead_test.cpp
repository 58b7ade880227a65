/*
 * These tests cover a reading that loads a list of files ahead of time, each up to a byte bound,
 * and then hands each file's bytes out on request. A file is handed out once, and only when its
 * size fits the bound the taker passes. Files that are absent or were never asked for give
 * nothing, and release() drops whatever was not taken. Work passed to begin() runs after the
 * reads, and a take never waits for that work to finish.
 */
#include <gtest/gtest.h>
#include "store/ReadAhead.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <chrono>
#include <future>
#include <stdexcept>

TEST (ReadAhead, EachFileReadAheadIsGivenOnceWithinItsBound)
{
    testsupport::TempFolder home;
    const auto a = home.dir().getChildFile ("a.dat"), b = home.dir().getChildFile ("b.dat"), none = home.dir().getChildFile ("none.dat");
    // a is 6 bytes and b is 3, so both fit the bound of 1024 used below. none.dat is never
    // written.
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), a));
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("xyz", 3), b));

    ReadAhead::begin ({ a, b, none }, 1024);
    const auto first = ReadAhead::take (a, 1024);
    ASSERT_TRUE (first);
    EXPECT_EQ (first->status, WholeFile::ReadStatus::read);
    EXPECT_EQ (testsupport::bytesOf (juce::MemoryBlock (first->bytes.data, first->bytes.size)),
               testsupport::bytesOf (juce::MemoryBlock ("abcdef", 6)));
    EXPECT_FALSE (ReadAhead::take (a, 1024)) << "given once";
    // b's 3 bytes are more than the bound of 2 this taker accepts, so nothing is given even though
    // b was read.
    EXPECT_FALSE (ReadAhead::take (b, 2)) << "larger than the reader's bound";
    EXPECT_FALSE (ReadAhead::take (none, 1024)) << "not there";
    EXPECT_FALSE (ReadAhead::take (home.dir().getChildFile ("other.dat"), 1024)) << "not asked for";

    // Everything was given: the next reading begins anew.
    ReadAhead::begin ({ a }, 1024);
    EXPECT_TRUE (ReadAhead::take (a, 1024));
    ReadAhead::begin ({ b }, 1024);
    // b was read but not taken. After release() its bytes are gone.
    ReadAhead::release();
    EXPECT_FALSE (ReadAhead::take (b, 1024)) << "let go";
}

// Work handed to the reading runs on its thread once the files are read, and no one taking a file
// waits for it.
TEST (ReadAhead, WorkAfterTheReadsHoldsUpNoTake)
{
    testsupport::TempFolder home;
    const auto a = home.dir().getChildFile ("a.dat");
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), a));

    // started shows the work has begun, which means the reads are done. mayEnd holds the work
    // until the take has been tried, and ended shows the work ran to its end.
    std::promise<void> mayEnd, started, ended;
    auto mayEndFuture = mayEnd.get_future().share();
    auto startedFuture = started.get_future(), endedFuture = ended.get_future();
    ReadAhead::begin ({ a }, 1024, [&]
    {
        started.set_value();
        mayEndFuture.wait();
        ended.set_value();
    });
    // Waiting here means the take below is tried while the work is still running.
    ASSERT_EQ (startedFuture.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    // The take runs on its own thread so that a take which blocks shows up as a 10-second timeout
    // instead of hanging the test.
    auto taking = std::async (std::launch::async, [&] { return ReadAhead::take (a, 1024).has_value(); });
    const bool tookWithoutWaiting = taking.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    // This is set before the assertion below, so the work can end even when the assertion fails.
    // Otherwise the reading thread would stay blocked on mayEndFuture.
    mayEnd.set_value();
    ASSERT_TRUE (tookWithoutWaiting) << "the take waited for the work after the reads";
    EXPECT_TRUE (taking.get()) << "the file read ahead is given";
    EXPECT_EQ (endedFuture.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    // Work that fails costs the reading nothing.
    ReadAhead::begin ({ a }, 1024, [] { throw std::runtime_error ("no"); });
    EXPECT_TRUE (ReadAhead::take (a, 1024));
    ReadAhead::release();
}
