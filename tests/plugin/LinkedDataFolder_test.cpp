#include <gtest/gtest.h>

#include "plugin/OmbrelAudioProcessor.h"
#include "store/DataFolder.h"
#include "support/TestFolders.h"

#include <sys/stat.h>
#include <unistd.h>

// A data folder kept elsewhere through links, as a user who moves it sets it up: "config/Ombrel TZ5"
// links to "store/ombrel", whose bank state file links to "../shared/preset bank.tz5arrbank". A
// rename of slot 0 is what the next start shows, and nothing is written beside the links.
TEST (LinkedDataFolder, ARenameIsWhatTheNextStartShows)
{
    testsupport::TempFolder temp;
    const auto& dir = temp.dir();
    const auto real = dir.getChildFile ("store/ombrel"), shared = dir.getChildFile ("store/shared"),
               config = dir.getChildFile ("config");
    for (const auto& f : { real, shared, config })
        ASSERT_TRUE (f.createDirectory());
    { OmbrelAudioProcessor first { DataFolder (real) }; }
    const auto bankName = DataFolder (real).presetBankFile().getFileName();
    ASSERT_TRUE (real.getChildFile (bankName).moveFileTo (shared.getChildFile (bankName)));
    ASSERT_EQ (::symlink (("../shared/" + bankName).toRawUTF8(), real.getChildFile (bankName).getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../store/ombrel", config.getChildFile ("Ombrel TZ5").getFullPathName().toRawUTF8()), 0);
    const DataFolder linked (config.getChildFile ("Ombrel TZ5"));

    juce::String before;
    {
        OmbrelAudioProcessor p { linked };
        before = p.getProgramName (0);
        p.changeProgramName (0, "Renamed");
    }
    OmbrelAudioProcessor next { linked };
    EXPECT_NE (before.trimEnd(), "Renamed");
    EXPECT_EQ (next.getProgramName (0).trimEnd(), "Renamed");

    struct stat st {};
    ASSERT_EQ (::lstat (real.getChildFile (bankName).getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISLNK (st.st_mode)) << "the link stays";
    EXPECT_FALSE (config.getChildFile ("shared").exists()) << "the link's text read from the name, not the folder";
    EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "only the data folder's link";
}
