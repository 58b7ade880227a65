#include <gtest/gtest.h>
#include "store/UnsavedLibrary.h"

#include "store/ArrangementRecord.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/ProgramChunk.h"
#include "support/ChildTestProcess.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
    constexpr const char* keepJobVariable = "OMBREL_KEEP_JOB";

    // Another process of this test program, an instance whose library could not be saved as it
    // closes: once told to go, it keeps its one entry beside the library file and reports where.
    struct KeepingProcess : testsupport::ChildTestProcess
    {
        bool start (const juce::String& job)   { return ChildTestProcess::start ("UnsavedLibraryUser.DISABLED_KeepsItsEntriesBeside", keepJobVariable, job.toStdString()); }
    };

    ArrangementLibrary entriesOf (const juce::String& name)
    {
        ArrangementLibrary library;
        library.loadDefault();
        library.addItem (name, ProgramChunk::write (ArrangementRecord::makeDefault (1)));
        return library;
    }
}

// Run only by KeepingProcess. Job: "<library file>\t<entry name>".
TEST (UnsavedLibraryUser, DISABLED_KeepsItsEntriesBeside)
{
    const char* job = std::getenv (keepJobVariable);
    ASSERT_NE (job, nullptr);
    const auto words = juce::StringArray::fromTokens (job, "\t", "");
    ASSERT_EQ (words.size(), 2);
    const auto entries = entriesOf (words[1]);
    ASSERT_TRUE (testsupport::ChildTestProcess::report ("ready"));
    testsupport::ChildTestProcess::waitToGo();
    juce::String whyNot;
    const auto beside = UnsavedLibrary::keepBeside (entries, juce::File (words[0]), whyNot);
    ASSERT_NE (beside, juce::File()) << whyNot;
    ASSERT_TRUE (testsupport::ChildTestProcess::report (beside.getFullPathName().toStdString()));
}

// Instances closing at the same moment (a project closing on a full disk closes them all) each keep
// their entries in a file of their own, and tell their own; none writes over another's, nor over a
// file kept beside before.
TEST (UnsavedLibrary, InstancesKeepingTheirEntriesBesideAtOnceEachGetAFileOfTheirOwn)
{
    constexpr int processes = 6, rounds = 3;
    for (int round = 0; round < rounds; ++round)
    {
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        ASSERT_TRUE (home.folder().folder().createDirectory());
        const auto earlier = entriesOf ("Earlier").serialise();
        ASSERT_TRUE (SafeWrite::writeBlockToFile (earlier, file.getSiblingFile ("Lib (unsaved) (2).tz5arrlib")));

        std::vector<std::unique_ptr<KeepingProcess>> users;
        for (int p = 0; p < processes; ++p)
        {
            users.push_back (std::make_unique<KeepingProcess>());
            ASSERT_TRUE (users.back()->start (file.getFullPathName() + "\tFrom " + juce::String (p)));
        }
        for (auto& u : users)
            ASSERT_EQ (u->readLine (testsupport::waitBoundMs), "ready");
        for (auto& u : users)
            ASSERT_TRUE (u->go());
        std::set<std::string> told;
        for (int p = 0; p < processes; ++p)
        {
            const auto where = users[(size_t) p]->readLine (testsupport::waitBoundMs);
            EXPECT_EQ (users[(size_t) p]->finish (60000), 0);
            told.insert (where);
            ArrangementLibrary kept;
            ASSERT_EQ (kept.loadFile (juce::File (where)), ArrangementLibrary::LoadResult::loaded) << where;
            EXPECT_EQ (kept.getName (kept.size() - 1), "From " + juce::String (p)) << "round " << round << ": " << where;
            EXPECT_TRUE (UnsavedLibrary::isKeptBeside (juce::File (where), file)) << where;
        }
        EXPECT_EQ (told.size(), (size_t) processes) << "round " << round << ": each told its own file";
        EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (file.getSiblingFile ("Lib (unsaved) (2).tz5arrlib"))),
                   testsupport::bytesOf (earlier));
    }
}

// The holder of an instance's unsaved entries: a window takes them back only for their own file,
// and what is still held when the instance goes is saved, or else kept beside under a new name.
TEST (UnsavedLibrary, HeldEntriesGoBackToTheirWindowOrGetTheirLastChanceWhenTheInstanceGoes)
{
    testsupport::ScopedStoreFaults faults;
    testsupport::TempFolder home;
    const auto file = home.folder().libraryFile();
    const auto beside = file.getSiblingFile ("Lib (unsaved).tz5arrlib");
    LibraryFileSession session (file);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    library.addItem ("Mine", ProgramChunk::write (ArrangementRecord::makeDefault (0)));

    for (const bool diskFull : { false, true })
    {
        {
            UnsavedLibrary held;
            held.keep (library, session);
            ArrangementLibrary shown;
            LibraryFileSession other (file.getSiblingFile ("Other.tz5arrlib"));
            EXPECT_FALSE (held.handTo (other.getFile(), shown, other));
            EXPECT_TRUE (held.holdsEntries());
            LibraryFileSession back (file);
            ASSERT_TRUE (held.handTo (file, shown, back));
            EXPECT_EQ (shown.size(), 4);
            EXPECT_FALSE (held.holdsEntries());
            held.keep (shown, back);
            ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("x", 1), beside));   // taken by an earlier keep
            faults.limitWrites (diskFull ? 0 : -1);
            ASSERT_TRUE (file.getSiblingFile (".Lib.tz5arrlib.lock").createDirectory());        // the save is refused
        }
        faults.limitWrites (-1);
        ASSERT_TRUE (file.getSiblingFile (".Lib.tz5arrlib.lock").deleteRecursively());
        EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (beside)), testsupport::bytesOf (juce::MemoryBlock ("x", 1)));
        const auto second = file.getSiblingFile ("Lib (unsaved) (2).tz5arrlib");
        ArrangementLibrary kept;
        if (diskFull)
        {
            EXPECT_FALSE (second.exists()) << "no empty file left behind";
            continue;
        }
        ASSERT_EQ (kept.loadFile (second), ArrangementLibrary::LoadResult::loaded);
        EXPECT_EQ (kept.getName (3), "Mine");
        ASSERT_TRUE (second.deleteFile());
    }
}
