#include <gtest/gtest.h>
#include "store/ArrangementLibrary.h"

#include "store/ArrangementRecord.h"
#include "store/SafeWrite.h"
#include "store/UpdateLock.h"
#include "store/WholeFile.h"
#include "store/ProgramChunk.h"
#include "support/ChildTestProcess.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <map>
#include <optional>
#include <memory>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr const char* jobVariable = "OMBREL_LIBRARY_JOB";

    // Another process of this test program that runs one job on a library file (see LibraryUser):
    // it reports "ready" once it stands ready, and goes on when told to (or until it is killed).
    // job, its words apart by tabs: "save <file> <tag> <count> <each>" (adds that many entries,
    // saving after every <each> of them) or "hold <file>" (holds the file's lock until killed); a
    // last word "nolocks" has the system refuse it file locks, as some network folders do.
    struct LibraryUserProcess : testsupport::ChildTestProcess
    {
        bool start (const juce::String& job)    { return ChildTestProcess::start ("LibraryUser.DISABLED_RunsItsJob", jobVariable, job.toStdString()); }
        std::string readyLine()                 { return readLine (testsupport::waitBoundMs); }
    };

    // File locks as the folder keeps them: all there, or none (the system refuses every one).
    enum class FileLocks { kept, refused };

    juce::String jobFor (FileLocks locks)   { return locks == FileLocks::refused ? "\tnolocks" : ""; }
    const char* nameOf (FileLocks locks)    { return locks == FileLocks::refused ? "where the folder keeps no file locks" : "with file locks"; }

    void report (const char* line)
    {
        ASSERT_TRUE (testsupport::ChildTestProcess::report (line));
    }

    void waitToGo()     { testsupport::ChildTestProcess::waitToGo(); }

    juce::MemoryBlock chunk (int preset)  { return ProgramChunk::write (ArrangementRecord::makeDefault (preset)); }

    std::map<juce::String, int> namesInFile (const juce::File& file)
    {
        ArrangementLibrary library;
        std::map<juce::String, int> count;
        if (library.loadFile (file) == ArrangementLibrary::LoadResult::loaded)
            for (int i = 0; i < library.size(); ++i)
                ++count[library.getName (i)];
        return count;
    }
}

// Run only by LibraryUserProcess, in a process of its own.
TEST (LibraryUser, DISABLED_RunsItsJob)
{
    const char* job = std::getenv (jobVariable);
    ASSERT_NE (job, nullptr);
    auto words = juce::StringArray::fromTokens (job, "\t", "");
    ASSERT_GE (words.size(), 2);
    const juce::File file (words[1]);
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (words[words.size() - 1] == "nolocks");
    if (words[words.size() - 1] == "nolocks")
        words.remove (words.size() - 1);

    if (words[0] == "hold")
    {
        const UpdateLock lock (file, 0);
        ASSERT_TRUE (lock.result().wasOk()) << lock.result().getErrorMessage();
        report ("locked");
        waitToGo();
        return;
    }

    ASSERT_EQ (words.size(), 5);
    LibraryFileSession session (file, testsupport::waitBoundMs);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    ASSERT_TRUE (problem.isEmpty()) << problem;
    report ("ready");
    waitToGo();
    const int count = words[3].getIntValue(), each = juce::jmax (1, words[4].getIntValue());
    for (int i = 0; i < count; ++i)
    {
        library.addItem (words[2] + " " + juce::String (i), chunk (i % 3));
        if ((i + 1) % each != 0 && i + 1 != count)
            continue;
        const auto saved = session.save (library);
        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    }
}

namespace
{
    // Processes, each with the library window's session on one file, add entries and save after
    // every few of them, all at once: every entry is in the file at the end, once. (Each save syncs
    // the disk, which takes long on a busy machine: a few entries to a save keep the saves racing
    // without waiting minutes on the disk.)
    void savingAtOnceKeepsEveryEntry (FileLocks locks, const juce::StringArray& tags, int perProcess, int perSave)
    {
        SCOPED_TRACE (nameOf (locks));
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();

        std::vector<std::unique_ptr<LibraryUserProcess>> users;
        for (const auto& tag : tags)
        {
            users.push_back (std::make_unique<LibraryUserProcess>());
            ASSERT_TRUE (users.back()->start ("save\t" + file.getFullPathName() + "\t" + tag + "\t" + juce::String (perProcess)
                                              + "\t" + juce::String (perSave) + jobFor (locks)));
        }
        for (auto& u : users)
            ASSERT_EQ (u->readyLine(), "ready");
        for (auto& u : users)
            ASSERT_TRUE (u->go());
        for (size_t i = 0; i < users.size(); ++i)
            EXPECT_EQ (users[i]->finish (120000), 0) << "process " << tags[(int) i] << ": every save went through";

        const auto names = namesInFile (file);
        int kept = 0;
        for (const auto& tag : tags)
            for (int i = 0; i < perProcess; ++i)
                kept += names.count (tag + " " + juce::String (i)) == 1 && names.at (tag + " " + juce::String (i)) == 1 ? 1 : 0;
        EXPECT_EQ (kept, perProcess * tags.size()) << "entries kept once";
        for (const auto* builtIn : { "EDM", "Hip Hop", "Rock" })
            EXPECT_EQ (names.count (builtIn) == 1 ? names.at (builtIn) : 0, 1) << builtIn;
        EXPECT_EQ (names.size(), (size_t) (perProcess * tags.size() + 3));
        EXPECT_FALSE (file.getSiblingFile ("." + file.getFileName() + ".lock-holder").exists()) << "no holder left behind";
    }
}

TEST (LibraryFileSession, ThreeProcessesSavingAtOnceKeepEveryEntry)
{
    savingAtOnceKeepsEveryEntry (FileLocks::kept, { "A", "B", "C" }, 200, 10);
}

// Where the system refuses file locks (some network folders), saves are kept apart all the same.
TEST (LibraryFileSession, ProcessesSavingAtOnceWhereTheFolderKeepsNoFileLocksKeepEveryEntry)
{
    savingAtOnceKeepsEveryEntry (FileLocks::refused, { "A", "B", "C", "D" }, 60, 3);
}

// A save waits for another process that holds the file, a bounded time: past it, the save fails,
// nothing is written and the list stays. A holder that is killed holds nothing, also where the
// folder keeps no file locks and the lock is a holder file the killed process leaves behind.
TEST (LibraryFileSession, ASaveWaitsABoundedTimeForAnotherProcessAndAKilledOneHoldsNothing)
{
    for (const auto locks : { FileLocks::kept, FileLocks::refused })
    {
        SCOPED_TRACE (nameOf (locks));
        testsupport::ScopedStoreFaults faults;
        faults.refuseFileLocks (locks == FileLocks::refused);
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        ArrangementLibrary library;
        library.addItem ("Theirs", chunk (1));
        ASSERT_TRUE (library.saveFile (file));
        const auto before = WholeFile::readToBlock (file);

        LibraryFileSession session (file, 200);
        juce::String problem;
        session.open (library, problem);
        library.addItem ("Mine", chunk (0));

        LibraryUserProcess holder;
        ASSERT_TRUE (holder.start ("hold\t" + file.getFullPathName() + jobFor (locks)));
        ASSERT_EQ (holder.readyLine(), "locked");

        testsupport::LogLines log;
        const auto refusedSave = session.save (library);
        EXPECT_TRUE (refusedSave.failed());
        EXPECT_TRUE (refusedSave.getErrorMessage().contains ("locked")) << refusedSave.getErrorMessage();
        EXPECT_TRUE (log.all().contains (file.getFullPathName())) << log.all();
        EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (file)), testsupport::bytesOf (before));
        EXPECT_EQ (library.size(), 2);
        EXPECT_TRUE (session.hasChanges (library)) << "still to be saved";

        holder.kill();
        const auto saved = session.save (library);
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (namesInFile (file), (std::map<juce::String, int> { { "Theirs", 1 }, { "Mine", 1 } }));
    }
}

// The library linked onto a drive or share that is not connected: a save is refused, naming the
// folder that is not there, makes nothing there and keeps every entry the window shows; once the
// folder is there, the next save writes them all.
TEST (LibraryFileSession, ASaveThroughALinkIntoAFolderThatIsNotThereKeepsEveryEntryUntilItIsThere)
{
    testsupport::TempFolder home;
    const auto file = home.folder().libraryFile();
    const auto stick = home.dir().getChildFile ("stick");
    ASSERT_TRUE (home.folder().folder().createDirectory());
    ASSERT_EQ (::symlink (stick.getChildFile ("Lib.tz5arrlib").getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    LibraryFileSession session (file, 200);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    library.addItem ("Mine", chunk (0));
    const int shown = library.size();

    const auto refused = session.save (library);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("\"" + stick.getFullPathName() + "\"")) << refused.getErrorMessage();
    EXPECT_FALSE (stick.exists()) << "nothing made where the stick is not";
    EXPECT_EQ (library.size(), shown);
    EXPECT_TRUE (session.hasChanges (library)) << "still to be saved";

    ASSERT_TRUE (stick.createDirectory());
    const auto saved = session.save (library);
    EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    EXPECT_EQ (namesInFile (stick.getChildFile ("Lib.tz5arrlib")).count ("Mine"), 1u);
    EXPECT_EQ ((int) namesInFile (file).size(), shown);
}

// A library that does not add up (bytes after its last entry) is kept aside by the first save of a
// changed list; when the write then fails (a full disk), the file is aside and not there. The retry
// takes nothing for removed by another instance: the list and the file keep every entry.
TEST (LibraryFileSession, ARetryAfterTheFileWasKeptAsideAndTheWriteFailedKeepsEveryEntry)
{
    testsupport::ScopedStoreFaults faults;
    testsupport::TempFolder home;
    const auto file = home.folder().libraryFile();
    ArrangementLibrary three;
    for (const auto* name : { "One", "Two", "Three" })
        three.addItem (name, chunk (0));
    auto damaged = three.serialise();
    damaged.append ("\1\2\3", 3);
    ASSERT_TRUE (SafeWrite::writeBlockToFile (damaged, file));

    LibraryFileSession session (file);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    ASSERT_TRUE (problem.contains ("does not add up")) << problem;
    library.addItem ("Mine", chunk (1));

    faults.limitWrites (0);
    EXPECT_TRUE (session.save (library).failed());
    const auto keptAside = file.getSiblingFile ("Lib (damaged).tz5arrlib");
    EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (keptAside)), testsupport::bytesOf (damaged));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (library.size(), 4);
    EXPECT_TRUE (session.hasChanges (library));

    faults.limitWrites (-1);
    const auto saved = session.save (library);
    ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    const std::map<juce::String, int> all { { "One", 1 }, { "Two", 1 }, { "Three", 1 }, { "Mine", 1 } };
    EXPECT_EQ (library.size(), 4);
    EXPECT_EQ (namesInFile (file), all);
    EXPECT_TRUE (keptAside.existsAsFile()) << "kept aside once, never replaced";
    EXPECT_FALSE (file.getSiblingFile ("Lib (damaged) (2).tz5arrlib").exists()) << "kept aside only once";
}

// The list never holds more entries than the reader takes back: adding stops at the bound, and a
// save whose merge with another instance's entries would pass it writes nothing.
TEST (LibraryFileSession, NothingIsWrittenThatTheReaderWouldRefuse)
{
    testsupport::TempFolder home;
    const auto file = home.folder().libraryFile();
    constexpr int most = ArrangementLibrary::maxEntries;

    ArrangementLibrary full;
    for (int i = 0; i < most - 1; ++i)
        ASSERT_TRUE (full.addItem ("Entry " + juce::String (i), chunk (i % 3)));
    EXPECT_FALSE (full.isFull());
    EXPECT_TRUE (full.addItem ("Last", chunk (0)));
    EXPECT_TRUE (full.isFull());
    EXPECT_FALSE (full.addItem ("One too many", chunk (0)));
    EXPECT_EQ (full.size(), most);
    EXPECT_FALSE (ArrangementLibrary().addItem ("Too big", juce::MemoryBlock ((size_t) ArrangementLibrary::maxEntrySize)));

    // The fullest list saves and reads back whole.
    LibraryFileSession session (file);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    library = full;
    ASSERT_TRUE (session.save (library).wasOk());
    ArrangementLibrary back;
    ASSERT_EQ (back.loadFile (file), ArrangementLibrary::LoadResult::loaded);
    EXPECT_EQ (back.size(), most);
    EXPECT_EQ (back.getName (most - 1), "Last");

    // Both instances added to a list one short of the bound: the merge would pass it, so nothing
    // is written and the list stays.
    library.removeItem (most - 1);
    ASSERT_TRUE (session.save (library).wasOk());
    ArrangementLibrary theirs;
    ASSERT_EQ (theirs.loadFile (file), ArrangementLibrary::LoadResult::loaded);
    ASSERT_TRUE (theirs.addItem ("Theirs", chunk (1)));
    ASSERT_TRUE (theirs.saveFile (file));
    const auto before = WholeFile::readToBlock (file);
    ASSERT_TRUE (library.addItem ("Mine", chunk (2)));
    const auto refused = session.save (library);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains (juce::String (most))) << refused.getErrorMessage();
    EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (file)), testsupport::bytesOf (before));
    EXPECT_EQ (library.size(), most);
    EXPECT_EQ (library.getName (most - 1), "Mine");
}

// The library file damaged (or gone) between the window's opening and its save: nothing the window
// showed is taken for removed by another instance, no piece of an entry joins the list, and what is
// there is kept aside byte for byte before the list is written in its place.
TEST (LibraryFileSession, AFileDamagedSinceItWasOpenedTakesNoEntryTheWindowShowed)
{
    ArrangementLibrary abc;
    for (const auto* name : { "A", "B", "C" })
        abc.addItem (name, chunk (0));
    const auto whole = abc.serialise();
    const auto cut = [&whole] (size_t bytes) { return juce::MemoryBlock (whole.getData(), bytes); };
    const size_t entry = 10 + abc.getItem (0).getSize();
    juce::MemoryBlock foreign (64);
    juce::Random (57).fillBitsRandomly (foreign.getData(), foreign.getSize());

    const struct { const char* what; std::optional<juce::MemoryBlock> bytes; } cases[] = {
        { "cut inside the second entry", cut (10 + entry + 10 + 290) },
        { "cut after the first entry",   cut (10 + entry) },
        { "cut inside a length",         cut (10 + entry + 4) },
        { "64 foreign bytes",            foreign },
        { "an empty file",               juce::MemoryBlock() },
        { "gone",                        std::nullopt },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        ASSERT_TRUE (SafeWrite::writeBlockToFile (whole, file));
        LibraryFileSession session (file);
        ArrangementLibrary library;
        juce::String problem;
        session.open (library, problem);
        library.addItem ("Mine", chunk (1));

        if (c.bytes)
            ASSERT_TRUE (SafeWrite::writeBlockToFile (*c.bytes, file)) << c.what;
        else
            ASSERT_TRUE (file.deleteFile()) << c.what;
        const auto saved = session.save (library);
        ASSERT_TRUE (saved.wasOk()) << c.what << ": " << saved.getErrorMessage();

        ArrangementLibrary back;
        ASSERT_EQ (back.loadFile (file), ArrangementLibrary::LoadResult::loaded) << c.what;
        std::vector<juce::String> names;
        for (int i = 0; i < back.size(); ++i)
            names.push_back (back.getName (i));
        EXPECT_EQ (names, (std::vector<juce::String> { "A", "B", "C", "Mine" })) << c.what;
        EXPECT_EQ (library.size(), 4) << c.what;
        auto aside = file.getSiblingFile ("Lib (damaged).tz5arrlib");
        if (! aside.exists())
            aside = file.getSiblingFile ("Lib (unreadable).tz5arrlib");
        if (c.bytes)
        {
            EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (aside)), testsupport::bytesOf (*c.bytes)) << c.what;
        }
        else
        {
            EXPECT_FALSE (aside.exists()) << c.what;
        }
    }
}
