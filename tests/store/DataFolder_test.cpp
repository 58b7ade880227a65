/*
 * Exercises the data folder's file layer. WholeFile reads with a size bound, and SafeWrite
 * replaces a file through a temporary beside it. DataFileGuard refuses writes over files its own
 * read found unreadable, and UpdateLock and FileLinks follow symbolic links. The cases cover
 * bounded and kept reads, disks filling up, pipes and folders in place of files, and copies that
 * ignore later changes to the file. They also cover files kept aside under a new name, writers
 * racing to create one new folder, links of every kind including loops and links into missing
 * folders, and kept permissions. ScopedStoreFaults imposes conditions for its scope, and LogLines
 * captures log output so messages can be checked for paths.
 */
#include <gtest/gtest.h>
#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "store/FileLinks.h"
#include "store/SafeWrite.h"
#include "store/UpdateLock.h"
#include "store/WholeFile.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    // KeptBytes is a raw pointer and size; a size of 0 gives an empty vector without touching the
    // pointer.
    std::vector<uint8_t> bytesOf (const KeptBytes& kept)
    {
        return kept.size == 0 ? std::vector<uint8_t>() : std::vector<uint8_t> (kept.data, kept.data + kept.size);
    }
}

TEST (DataFolder, WritesCreateTheFolderAndReplaceWhole)
{
    testsupport::TempFolder home;
    // The data folder sits inside the temporary directory under the name "Ombrel TZ5"; reading a
    // file that is not yet there gives an empty block.
    const auto f = home.folder().file ("x.dat");
    EXPECT_EQ (f.getParentDirectory().getFileName(), "Ombrel TZ5");
    EXPECT_EQ (WholeFile::readToBlock (f).getSize(), 0u);

    // The first write must create the folder, and the second replaces six bytes with two, leaving
    // no tail of the old contents. Only one file remains afterwards, so the write's temporary is
    // gone.
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("abcdef", 6), f));
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("xy", 2), f));
    EXPECT_EQ (WholeFile::readToBlock (f), juce::MemoryBlock ("xy", 2));
    EXPECT_EQ (f.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (DataFolder, FailedWriteKeepsThePreviousFile)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("keep.dat");
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("old", 3), f));
    // A read-only folder refuses the new entry a replacement needs; the folder is made writable
    // again before any check so it can be cleaned up.
    f.getParentDirectory().setReadOnly (true);
    const bool wrote = SafeWrite::writeBlockToFile (juce::MemoryBlock ("new", 3), f);
    f.getParentDirectory().setReadOnly (false);
    // Permission checks do not stop root, so the write must fail only for other users; the old
    // contents are checked whenever it did fail.
    if (geteuid() != 0)   // root writes anyway
    {
        EXPECT_FALSE (wrote);
    }
    if (! wrote)
    {
        EXPECT_EQ (WholeFile::readToBlock (f), juce::MemoryBlock ("old", 3));
    }
}

TEST (DataFolder, ReadTellsAMissingFileFromOneThatCannotBeRead)
{
    using S = WholeFile::ReadStatus;
    // With a bound of 10, a file of exactly 10 bytes is read, one of 11 is unreadable rather than
    // cut short, and a missing file is absent. Bytes come back only with read.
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
            ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock (content.data(), content.size()), f));
        }
        const auto r = WholeFile::read (f, 10);
        EXPECT_EQ (r.status, c.expected) << c.what;
        EXPECT_EQ (r.bytes.getSize(), c.expected == S::read ? (size_t) c.size : 0u) << c.what;
        // Kept, the same answers; where the system will not copy the file, it is read as before.
        for (const bool refused : { false, true })
        {
            WholeFile::KeptRead kept;
            {
                testsupport::ScopedStoreFaults faults;
                faults.refuseKeptCopies (refused);
                kept = WholeFile::readKept (f, 10);
            }
            EXPECT_EQ (kept.status, c.expected) << c.what << ", kept, refused " << refused;
            EXPECT_EQ (bytesOf (kept.bytes), testsupport::bytesOf (r.bytes)) << c.what << ", kept, refused " << refused;
            EXPECT_EQ (kept.stamp, r.stamp) << c.what << ", kept, refused " << refused;
        }
    }
}

TEST (DataFolder, AGuardNeverWritesOverAFileItCouldNotRead)
{
    testsupport::TempFolder home;
    // The guard remembers the outcome of its own reads; the damaged file holds 12 bytes against a
    // bound of 10, so it reads as unreadable.
    DataFileGuard files;
    const auto damaged = home.folder().file("damaged.dat"), good = home.folder().file("good.dat"),
               fresh = home.folder().file("fresh.dat");
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("0123456789ab", 12), damaged));
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("old", 3), good));

    EXPECT_EQ (files.read (damaged, 10).status, WholeFile::ReadStatus::unreadable);
    EXPECT_EQ (files.read (good, 10).status, WholeFile::ReadStatus::read);
    EXPECT_EQ (files.read (fresh, 10).status, WholeFile::ReadStatus::absent);

    // A write over a file the guard could not read is refused, and the file stays held with its
    // bytes intact; files it read or found absent may be written.
    EXPECT_FALSE (files.write (juce::MemoryBlock ("new", 3), damaged));
    EXPECT_TRUE (files.isHeld (damaged));
    EXPECT_EQ (WholeFile::readToBlock (damaged), juce::MemoryBlock ("0123456789ab", 12));

    EXPECT_TRUE (files.write (juce::MemoryBlock ("new", 3), good));
    EXPECT_EQ (WholeFile::readToBlock (good), juce::MemoryBlock ("new", 3));
    EXPECT_TRUE (files.write (juce::MemoryBlock ("new", 3), fresh));
    EXPECT_EQ (WholeFile::readToBlock (fresh), juce::MemoryBlock ("new", 3));
}

namespace
{
    using testsupport::LogLines;

    juce::StringArray namesIn (const juce::File& folder)
    {
        // Hidden files too: a temporary file left behind would be one.
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        // Sorted so the comparison does not depend on directory order.
        names.sort (false);
        return names;
    }
}

TEST (DataFolder, AWriteThatRunsOutOfSpaceKeepsTheOldFileAndSaysSo)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("keep.dat");
    // Two distinct random blocks, seeded so every run uses the same bytes.
    juce::MemoryBlock old (19225), replacement (19225);
    juce::Random (3).fillBitsRandomly (old.getData(), old.getSize());
    juce::Random (4).fillBitsRandomly (replacement.getData(), replacement.getSize());
    ASSERT_TRUE (SafeWrite::writeBlockToFile (old, f));

    // The disk fills after none, one, a page's worth or all but one of the bytes.
    for (const int64_t room : { 0, 1, 4096, 19224 })
    {
        LogLines log;
        bool wrote = true;
        {
            testsupport::ScopedStoreFaults faults;
            faults.limitWrites (room);
            wrote = SafeWrite::writeBlockToFile (replacement, f);
        }
        EXPECT_FALSE (wrote) << room;
        EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (f)), testsupport::bytesOf (old)) << room;
        EXPECT_EQ (namesIn (f.getParentDirectory()), juce::StringArray ("keep.dat")) << room << ": the temporary file is gone";
        EXPECT_TRUE (log.all().contains (f.getFullPathName())) << room;
    }

    // A new file that does not fit is not left behind at all.
    const auto fresh = home.folder().file ("fresh.dat");
    {
        testsupport::ScopedStoreFaults faults;
        faults.limitWrites (100);
        EXPECT_FALSE (SafeWrite::writeBlockToFile (replacement, fresh));
    }
    EXPECT_FALSE (fresh.exists());

    // With room again the same write goes through.
    EXPECT_TRUE (SafeWrite::writeBlockToFile (replacement, f));
    EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (f)), testsupport::bytesOf (replacement));
}

TEST (DataFolder, OnlyRegularFilesAreReadOrReplaced)
{
    testsupport::TempFolder home;
    const auto fifo = home.folder().file ("pipe.dat");
    const auto folder = home.folder().file ("folder.dat");
    ASSERT_TRUE (testsupport::makeFifo (fifo));
    ASSERT_TRUE (folder.createDirectory());

    // The pipe has no writer: a blocking open would never return.
    testsupport::FifoWatchdog watchdog ({ fifo });
    // A pipe reads as unreadable for read, readKept and compare, while a directory reads as
    // absent, like no file.
    EXPECT_EQ (WholeFile::read (fifo, 100).status, WholeFile::ReadStatus::unreadable);
    EXPECT_EQ (WholeFile::readKept (fifo, 100).status, WholeFile::ReadStatus::unreadable);
    EXPECT_EQ (WholeFile::compare (fifo, "x", 1), WholeFile::Comparison::unreadable);
    EXPECT_EQ (WholeFile::read (folder, 100).status, WholeFile::ReadStatus::absent);
    EXPECT_EQ (WholeFile::readKept (folder, 100).status, WholeFile::ReadStatus::absent);
    EXPECT_EQ (WholeFile::readToBlock (fifo).getSize(), 0u);

    LogLines log;
    // Both writes are refused; afterwards the pipe is still a pipe, the directory still a
    // directory, and the log names the pipe.
    EXPECT_FALSE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("x", 1), fifo));
    EXPECT_FALSE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("x", 1), folder));
    EXPECT_FALSE (watchdog.fired());
    struct stat st {};
    ASSERT_EQ (::stat (fifo.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode)) << "left as it was";
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (log.all().contains (fifo.getFullPathName()));
}

TEST (DataFolder, AFileReadWholeDoesNotFollowLaterChangesAndOneThatIsKeptAsideIsNamed)
{
    testsupport::TempFolder home;
    const auto f = home.folder().file ("bank.dat");
    juce::MemoryBlock original (3 * 1024 * 1024);
    juce::Random (9).fillBitsRandomly (original.getData(), original.getSize());
    ASSERT_TRUE (SafeWrite::writeBlockToFile (original, f));

    auto read = WholeFile::read (f, DataFolder::maxBankFileBytes);
    ASSERT_EQ (read.status, WholeFile::ReadStatus::read);
    // Kept, the bytes are the reader's own too: no view of the file that a change to it could reach.
    auto kept = WholeFile::readKept (f, DataFolder::maxBankFileBytes);
    ASSERT_EQ (kept.status, WholeFile::ReadStatus::read);
    {
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.write ("short", 5);
    }
    EXPECT_EQ (testsupport::bytesOf (read.bytes), testsupport::bytesOf (original));
    EXPECT_EQ (bytesOf (kept.bytes), testsupport::bytesOf (original));

    LogLines log;
    // keepAside renames the file to its stem, the reason in parentheses and its extension; the
    // original name is then gone, and the log names both paths.
    const auto aside = SafeWrite::keepAside (f, "damaged");
    EXPECT_EQ (aside.getFileName(), "bank (damaged).dat");
    EXPECT_FALSE (f.exists());
    EXPECT_EQ (WholeFile::readToBlock (aside), juce::MemoryBlock ("short", 5));
    EXPECT_TRUE (log.all().contains (f.getFullPathName()) && log.all().contains (aside.getFullPathName())) << log.all();

    // A second one takes a free name beside the first.
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("again", 5), f));
    // The first aside name is taken, so the second keepAside must pick another and leave the first
    // file untouched.
    const auto second = SafeWrite::keepAside (f, "damaged");
    EXPECT_NE (second, aside);
    EXPECT_EQ (WholeFile::readToBlock (second), juce::MemoryBlock ("again", 5));
    EXPECT_EQ (WholeFile::readToBlock (aside), juce::MemoryBlock ("short", 5));
}

// Files written side by side into a folder that does not exist yet (a new profile's first stop): each
// writer creates the folder, and one that finds it made by another meanwhile still writes its file.
TEST (DataFolder, WritersCreatingTheSameNewFolderTogetherAllWriteTheirFiles)
{
    testsupport::TempFolder temp;
    const juce::MemoryBlock bytes ("0123456789", 10);
    // Each round uses a fresh three-level path that none of the writers has created.
    for (int round = 0; round < 20; ++round)
    {
        const auto folder = temp.dir().getChildFile ("round" + juce::String (round)).getChildFile ("a").getChildFile ("b");
        constexpr int writers = 8;
        std::atomic<int> ready { 0 };
        std::vector<int> ok (writers, 0);
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back ([&, w]
            {
                // Each thread counts itself in and spins until all eight have, so the writes start
                // together and race to create the same folders.
                ++ready;
                while (ready.load() < writers) {}
                ok[(size_t) w] = SafeWrite::writeBlockToFile (bytes, folder.getChildFile ("file" + juce::String (w))) ? 1 : 0;
            });
        for (auto& t : threads)
            t.join();
        for (int w = 0; w < writers; ++w)
        {
            EXPECT_EQ (ok[(size_t) w], 1) << "round " << round << ", writer " << w;
            EXPECT_EQ (folder.getChildFile ("file" + juce::String (w)).getSize(), 10) << "round " << round << ", writer " << w;
        }
    }
}

// A data file that is a symbolic link (the user keeps it elsewhere): a save goes to the file the link
// leads to, safely beside it, and the link stays a link.
TEST (DataFolder, ASymbolicLinkStaysALinkAndItsTargetGetsTheBytes)
{
    testsupport::TempFolder home;
    const auto elsewhere = home.dir().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (home.folder().folder().createDirectory());

    struct Case { const char* what; const char* linkText; const char* reaches; bool targetThere; };
    const Case cases[] = {
        { "absolute",           nullptr,                "sub/a.dat", true },
        { "relative",           "../elsewhere/sub/b.dat", "sub/b.dat", true },
        { "link to a link",     "chain.dat",            "sub/c.dat", true },
        { "target not there",   nullptr,                "sub/d.dat", false },
    };
    for (const auto& c : cases)
    {
        const auto target = elsewhere.getChildFile (c.reaches);
        if (c.targetThere)
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }
        const auto link = home.folder().file (juce::String (c.what).replaceCharacter (' ', '_') + ".dat");
        // chain.dat links to the target, and the case's link holds the relative text "chain.dat",
        // so the write follows two links.
        if (juce::String (c.what) == "link to a link")
        {
            const auto chain = home.folder().file ("chain.dat");
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), chain.getFullPathName().toRawUTF8()), 0);
        }
        const auto linkText = c.linkText != nullptr ? juce::String (c.linkText) : target.getFullPathName();
        ASSERT_EQ (::symlink (linkText.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << c.what;

        // After the write, lstat must show the link still a link, the target must hold the new
        // bytes, and no hidden .tmp file may remain beside the target.
        ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("new bytes", 9), link)) << c.what;
        struct stat st {};
        ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &st), 0) << c.what;
        EXPECT_TRUE (S_ISLNK (st.st_mode)) << c.what << ": the link stays";
        EXPECT_EQ (WholeFile::readToBlock (target), juce::MemoryBlock ("new bytes", 9)) << c.what;
        EXPECT_EQ (elsewhere.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFiles, ".*.tmp"), 0) << c.what;
    }

    // Links that lead round in a loop are not written through, nor over.
    const auto a = home.folder().file ("loop-a.dat"), b = home.folder().file ("loop-b.dat");
    ASSERT_EQ (::symlink (b.getFullPathName().toRawUTF8(), a.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (a.getFullPathName().toRawUTF8(), b.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("x", 1), a));
    EXPECT_TRUE (a.isSymbolicLink() && b.isSymbolicLink());
}

// Links resolved as the system resolves them: a relative link is read from the folder it really is
// in, so a data folder that is itself a link, or a link on the way, never sends the write anywhere
// but to the file a read of the same name finds. The data folder here is "config/Ombrel TZ5", a
// link to "store/ombrel".
TEST (DataFolder, ALinkInALinkedFolderIsWrittenWhereTheSystemReadsIt)
{
    struct Link { const char* at; const char* text; };
    struct Case
    {
        const char* what;
        const char* folderLink;             // the data folder's link text
        std::vector<Link> links;            // under the test's folder, made in order
        const char* reaches;                // the file a read of the data file finds
    };
    // In the third case, "up" in store/ombrel leads to store/deep/er. So "up/../shared/bank.dat"
    // resolves to store/deep/er/.. and then shared, giving store/deep/shared; reading the path as
    // text would give store/ombrel/shared.
    const Case cases[] = {
        { "relative file link, relative folder link", "../store/ombrel",
          { { "store/ombrel/bank.dat", "../shared/bank.dat" } }, "store/shared/bank.dat" },
        { "relative file link, absolute folder link", nullptr,
          { { "store/ombrel/bank.dat", "../shared/bank.dat" } }, "store/shared/bank.dat" },
        { "\"..\" after a linked folder on the way", "../store/ombrel",
          { { "store/ombrel/up", "../deep/er" }, { "store/ombrel/bank.dat", "up/../shared/bank.dat" } },
          "store/deep/shared/bank.dat" },
        { "a link that leads to a relative link", "../store/ombrel",
          { { "store/ombrel/bank.dat", "../shared/chain.dat" }, { "store/shared/chain.dat", "../final/bank.dat" } },
          "store/final/bank.dat" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder temp;
        const auto& dir = temp.dir();
        // Every folder any case needs is made up front; each case uses only some of them.
        for (const char* folder : { "config", "store/ombrel", "store/shared", "store/deep/er", "store/deep/shared", "store/final" })
            ASSERT_TRUE (dir.getChildFile (folder).createDirectory());
        const auto real = dir.getChildFile ("store/ombrel");
        const auto linked = dir.getChildFile ("config/Ombrel TZ5");
        // A null folderLink makes the data folder's link hold store/ombrel's absolute path.
        const auto folderText = c.folderLink != nullptr ? juce::String (c.folderLink) : real.getFullPathName();
        ASSERT_EQ (::symlink (folderText.toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0) << c.what;
        for (const auto& l : c.links)
            ASSERT_EQ (::symlink (l.text, dir.getChildFile (l.at).getFullPathName().toRawUTF8()), 0) << c.what;
        const auto target = dir.getChildFile (c.reaches);
        ASSERT_TRUE (target.replaceWithText ("old")) << c.what;

        // The data folder is addressed by its linked path, so every file path below passes through
        // that link before any file link.
        const DataFolder folder (linked);
        const auto named = folder.file ("bank.dat");
        const auto textIn = [] (const juce::File& f) { return WholeFile::readToBlock (f).toString(); };
        ASSERT_EQ (textIn (named), "old") << c.what;
        // follow must land on the same file the read just found.
        EXPECT_EQ (FileLinks::follow (named).getFullPathName(), target.getFullPathName()) << c.what;

        ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("new bytes", 9), named)) << c.what;
        EXPECT_EQ (textIn (named), "new bytes") << c.what << ": read back";
        EXPECT_EQ (textIn (target), "new bytes") << c.what;
        struct stat st {};
        ASSERT_EQ (::lstat (dir.getChildFile ("store/ombrel/bank.dat").getFullPathName().toRawUTF8(), &st), 0) << c.what;
        EXPECT_TRUE (S_ISLNK (st.st_mode)) << c.what << ": the link stays";
        // config must hold only the folder link, so the write left nothing beside it.
        EXPECT_EQ (namesIn (dir.getChildFile ("config")), juce::StringArray ("Ombrel TZ5")) << c.what << ": nothing beside the link";
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*.tmp"), 0) << c.what;

        // A file that could not be read is kept beside what the link leads to, and the link stays.
        const auto aside = SafeWrite::keepAside (named, "damaged");
        EXPECT_EQ (aside.getParentDirectory(), target.getParentDirectory()) << c.what;
        EXPECT_EQ (textIn (aside), "new bytes") << c.what;
        ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("after", 5), named)) << c.what;
        EXPECT_EQ (textIn (target), "after") << c.what;
        ASSERT_EQ (::lstat (dir.getChildFile ("store/ombrel/bank.dat").getFullPathName().toRawUTF8(), &st), 0) << c.what;
        EXPECT_TRUE (S_ISLNK (st.st_mode)) << c.what << ": the link stays after a file is kept aside";
    }
}

// A data file or the data folder linked onto a drive or share that is not connected: the system's
// own open refuses such a path, and so do a write and a lock, naming the folder that is not there.
// Nothing is made there (the mount would hide it later), and once the folder is there both go
// through. The data folder is "config/Ombrel TZ5"; "@" stands for the test's folder.
TEST (DataFolder, ALinkIntoAFolderThatIsNotThereIsRefusedUntilItIsThere)
{
    struct Case { const char* what; const char* folderLink; const char* fileLink; const char* missing; const char* mounted; };
    const Case cases[] = {
        { "file link, absolute",   nullptr,            "@/stick/lib/Lib.tz5arrlib",  "stick", "stick/lib" },
        { "file link, relative",   nullptr,            "../../stick/Lib.tz5arrlib",  "stick", "stick" },
        { "folder link, relative", "../share/ombrel",  nullptr,                      "share", "share/ombrel" },
        { "folder link, absolute", "@/share/ombrel",   nullptr,                      "share", "share/ombrel" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder temp;
        const auto& dir = temp.dir();
        // "@" in a link text stands for the test's directory and is replaced by its full path.
        const auto textOf = [&dir] (const char* text) { return juce::String (text).replace ("@", dir.getFullPathName()); };
        const auto linked = dir.getChildFile ("config/Ombrel TZ5");
        ASSERT_TRUE (linked.getParentDirectory().createDirectory());
        if (c.folderLink != nullptr)
        {
            ASSERT_EQ (::symlink (textOf (c.folderLink).toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0) << c.what;
        }
        else
        {
            ASSERT_TRUE (linked.createDirectory());
        }
        // The library file is where the file-link cases place their link.
        const DataFolder folder (linked);
        const auto file = folder.libraryFile();
        if (c.fileLink != nullptr)
        {
            ASSERT_EQ (::symlink (textOf (c.fileLink).toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << c.what;
        }
        // missing plays the part of the disconnected drive; it does not exist during the first
        // attempts.
        const auto missing = dir.getChildFile (c.missing);

        LogLines log;
        // The write and a lock on the file must both fail with messages quoting the missing
        // folder's full path, and the log must name the file.
        const auto written = SafeWrite::replaceFile ("new", 3, file);
        EXPECT_TRUE (written.failed()) << c.what;
        EXPECT_TRUE (written.getErrorMessage().contains ("\"" + missing.getFullPathName() + "\"")) << c.what << ": " << written.getErrorMessage();
        {
            const UpdateLock lock (file, 0);
            EXPECT_TRUE (lock.result().failed()) << c.what;
            EXPECT_TRUE (lock.result().getErrorMessage().contains ("\"" + missing.getFullPathName() + "\"")) << c.what << ": " << lock.result().getErrorMessage();
        }
        EXPECT_TRUE (log.all().contains (file.getFullPathName())) << c.what << ": " << log.all();
        EXPECT_FALSE (missing.exists()) << c.what << ": nothing made where the folder is missing";

        // Connected: written there, through the links.
        ASSERT_TRUE (dir.getChildFile (c.mounted).createDirectory()) << c.what;
        {
            const UpdateLock lock (file, 0);
            EXPECT_TRUE (lock.result().wasOk()) << c.what << ": " << lock.result().getErrorMessage();
            EXPECT_TRUE (SafeWrite::replaceFile ("new", 3, file).wasOk()) << c.what;
        }
        EXPECT_EQ (WholeFile::readToBlock (file), juce::MemoryBlock ("new", 3)) << c.what;
        EXPECT_EQ (FileLinks::follow (file).getParentDirectory(), dir.getChildFile (c.mounted)) << c.what;
    }
}

// A replaced file keeps its permissions, which the replacement has before it takes the name; a new
// file gets the usual ones.
TEST (DataFolder, AReplacedFileKeepsItsPermissions)
{
    testsupport::TempFolder home;
    ASSERT_TRUE (home.folder().folder().createDirectory());
    const auto modeOf = [] (const juce::File& f)
    {
        struct stat st {};
        // Keeps the permission bits, including set-id and sticky, or gives -1 when stat fails.
        return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 07777) : -1;
    };
    std::atomic<int> temporaryMode { -1 };
    testsupport::ScopedStoreFaults faults;
    // The hook runs just before the temporary is renamed onto the file, recording the temporary's
    // mode at that moment.
    faults.beforeRename ([&] (const juce::File& temp) { temporaryMode = modeOf (temp); });

    // Each mode is tried on the file directly and through a link; 0400, read-only for its owner,
    // must still be replaced.
    for (const int mode : { 0600, 0640, 0400, 0755, 0666 })
    {
        for (const bool throughLink : { false, true })
        {
            const auto file = home.folder().file ("mode" + juce::String (mode) + (throughLink ? "-target" : "") + ".dat");
            auto named = file;
            if (throughLink)
            {
                named = home.folder().file ("mode" + juce::String (mode) + "-link.dat");
                // The link text is only the file name, so it resolves in the link's own folder.
                ASSERT_EQ (::symlink (file.getFileName().toRawUTF8(), named.getFullPathName().toRawUTF8()), 0);
            }
            ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("old", 3), file));
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode), 0);

            temporaryMode = -1;
            // The mode must be on the temporary before the rename and on the file afterwards;
            // through a link, the target's mode is the one kept.
            ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("new", 3), named)) << std::oct << mode;
            EXPECT_EQ (modeOf (file), mode) << std::oct << mode << (throughLink ? ", through a link" : "");
            EXPECT_EQ (temporaryMode.load(), mode) << std::oct << mode << ": before the rename";
            EXPECT_EQ (WholeFile::readToBlock (file), juce::MemoryBlock ("new", 3));
        }
    }

    // umask can only be read by setting it, so it is set here and at once restored.
    const auto mask = ::umask (022);
    ::umask (mask);
    const auto fresh = home.folder().file ("fresh.dat");
    ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("new", 3), fresh));
    // A new file gets 0666 without the umask bits: with a umask of 022 that is 0644.
    EXPECT_EQ (modeOf (fresh), 0666 & ~(int) mask) << "a new file, as before";
}
